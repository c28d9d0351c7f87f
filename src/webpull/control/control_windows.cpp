// The windows of the control framework: the control's own window (its
// class registered once per process), the parking window that holds
// windows of controls without a container window, and the reflector that
// hands a container's notifications back to a control that wants them.
#include "control_base.h"

namespace morvel::webpull {

using namespace com;

const char *const ParkingClassName = "CtlFrameWork_Parking";
const char *const ReflectClassName = "CtlFrameWork_ReflectWindow";

namespace {

// Offset added to a message the reflector hands on.
constexpr msgwin::UINT ReflectOffset = 0x2000;

// Guarded by the module lock.
msgwin::HWND parking = nullptr;
bool parkingRegistered = false;
bool reflectRegistered = false;

msgwin::LRESULT parkingProc(msgwin::HWND hwnd, msgwin::UINT message, msgwin::WPARAM wParam, msgwin::LPARAM lParam)
{
    return msgwin::DefWindowProc(hwnd, message, wParam, lParam);
}

// The reflector's user data is the control's window (0 while none is
// attached).
msgwin::LRESULT reflectProc(msgwin::HWND hwnd, msgwin::UINT message, msgwin::WPARAM wParam, msgwin::LPARAM lParam)
{
    const auto control = reinterpret_cast<msgwin::HWND>(msgwin::GetWindowLongPtr(hwnd, msgwin::GWLP_USERDATA));
    if (control && IsReflectedMessage(message))
        return msgwin::SendMessage(control, message + ReflectOffset, wParam, lParam);
    return msgwin::DefWindowProc(hwnd, message, wParam, lParam);
}

// The control's window: its user data is the control object, set from the
// create parameter and cleared before the object goes.
msgwin::LRESULT controlProc(msgwin::HWND hwnd, msgwin::UINT message, msgwin::WPARAM wParam, msgwin::LPARAM lParam)
{
    if (message == msgwin::WM_CREATE)
        msgwin::SetWindowLongPtr(hwnd, msgwin::GWLP_USERDATA, lParam);
    auto *control = reinterpret_cast<ControlBase *>(msgwin::GetWindowLongPtr(hwnd, msgwin::GWLP_USERDATA));
    if (!control)
        return msgwin::DefWindowProc(hwnd, message, wParam, lParam);
    return control->ControlWindowMessage(hwnd, message, wParam, lParam);
}

bool registerControlClass(ObjectEntry &entry)
{
    std::lock_guard guard(ModuleLock());
    if (!entry.windowClassRegistered)
        entry.windowClassRegistered = msgwin::RegisterClass(entry.windowClass, &controlProc, 0);
    return entry.windowClassRegistered;
}

msgwin::HWND createReflector(msgwin::HWND parent, const Rect &pos)
{
    {
        std::lock_guard guard(ModuleLock());
        if (!reflectRegistered)
            reflectRegistered = msgwin::RegisterClass(ReflectClassName, &reflectProc, 0);
        if (!reflectRegistered)
            return nullptr;
    }
    std::uint32_t style = msgwin::WS_CHILD | msgwin::WS_CLIPSIBLINGS;
    if (msgwin::IsWindowVisible(parent))
        style |= msgwin::WS_VISIBLE;
    return msgwin::CreateWindowEx(0, ReflectClassName, "", style, pos.left, pos.top, pos.right - pos.left,
                                  pos.bottom - pos.top, parent, nullptr);
}

} // namespace

bool IsReflectedMessage(msgwin::UINT m)
{
    return m == 0x05 || m == 0x07 || (m >= 0x2B && m <= 0x2F) || m == 0x39 || m == 0x4E || m == 0x111 ||
           m == 0x114 || m == 0x115 || (m >= 0x132 && m <= 0x138) || m == 0x210;
}

msgwin::HWND ParkingWindow()
{
    std::lock_guard guard(ModuleLock());
    if (parking && msgwin::IsWindow(parking))
        return parking;
    if (!parkingRegistered)
        parkingRegistered = msgwin::RegisterClass(ParkingClassName, &parkingProc, 0);
    if (!parkingRegistered)
        return nullptr;
    parking = msgwin::CreateWindowEx(0, ParkingClassName, "", msgwin::WS_POPUP, 0, 0, 0, 0, nullptr, nullptr);
    // The module stays loaded while the parking window exists.
    if (parking)
        ModuleAddRef();
    return parking;
}

void DestroyFrameworkWindows()
{
    std::lock_guard guard(ModuleLock());
    if (parking) {
        msgwin::DestroyWindow(std::exchange(parking, nullptr));
        ModuleRelease();
    }
    if (parkingRegistered)
        parkingRegistered = !msgwin::UnregisterClass(ParkingClassName);
    if (reflectRegistered)
        reflectRegistered = !msgwin::UnregisterClass(ReflectClassName);
}

bool ControlBase::MessageReflect()
{
    if (!messageReflectFetched_) {
        Variant reflect = false;
        messageReflect_ = Ambient(DISPID_AMBIENT_MESSAGEREFLECT, reflect) && std::get<bool>(reflect);
        messageReflectFetched_ = true;
    }
    return messageReflect_;
}

void ControlBase::PlaceWindows(const Rect &pos)
{
    const int width = pos.right - pos.left, height = pos.bottom - pos.top;
    if (reflector_) {
        msgwin::MoveWindow(reflector_, pos.left, pos.top, width, height);
        msgwin::MoveWindow(hwnd_, 0, 0, width, height);
    } else if (hwnd_) {
        msgwin::MoveWindow(hwnd_, pos.left, pos.top, width, height);
    }
}

bool ControlBase::CreateInPlaceWindow(msgwin::HWND container, const Rect &pos)
{
    msgwin::HWND parent = container ? container : ParkingWindow();
    if (!parent)
        return false;
    if (hwnd_) {
        // Moving to another container window re-parents what stands under it.
        if (msgwin::GetParent(OuterWindow()) != parent)
            msgwin::SetParent(OuterWindow(), parent);
        PlaceWindows(pos);
        return true;
    }
    if (creatingWindow_ || !registerControlClass(*entry_))
        return false;
    creatingWindow_ = true;
    Rect inside = pos;
    if (entry_->wantsReflection && container && !MessageReflect()) {
        reflector_ = createReflector(parent, pos);
        if (!reflector_) {
            creatingWindow_ = false;
            return false;
        }
        parent = reflector_;
        inside = {0, 0, pos.right - pos.left, pos.bottom - pos.top};
    }
    std::uint32_t exStyle = 0, style = 0;
    std::string title;
    WindowStyle(exStyle, style, title);
    style |= msgwin::WS_CHILD | msgwin::WS_CLIPSIBLINGS;
    hwnd_ = msgwin::CreateWindowEx(exStyle, entry_->windowClass, title.c_str(), style, inside.left, inside.top,
                                   inside.right - inside.left, inside.bottom - inside.top, parent, this);
    creatingWindow_ = false;
    if (!hwnd_) {
        DestroyWindows();
        return false;
    }
    if (reflector_)
        msgwin::SetWindowLongPtr(reflector_, msgwin::GWLP_USERDATA, reinterpret_cast<msgwin::LPARAM>(hwnd_));
    if (!AfterCreateWindow()) {
        DestroyWindows();
        return false;
    }
    return true;
}

void ControlBase::DestroyWindows()
{
    // User data first, so that no message of the teardown reaches the object.
    if (msgwin::HWND hwnd = std::exchange(hwnd_, nullptr)) {
        msgwin::SetWindowLongPtr(hwnd, msgwin::GWLP_USERDATA, 0);
        msgwin::DestroyWindow(hwnd);
    }
    if (msgwin::HWND reflector = std::exchange(reflector_, nullptr)) {
        msgwin::SetWindowLongPtr(reflector, msgwin::GWLP_USERDATA, 0);
        msgwin::DestroyWindow(reflector);
    }
}

msgwin::LRESULT ControlBase::ControlWindowMessage(msgwin::HWND hwnd, msgwin::UINT message, msgwin::WPARAM wParam,
                                                 msgwin::LPARAM lParam)
{
    if (message == msgwin::WM_DESTROY && hwnd == hwnd_) {
        // Destroyed from outside (with the container's window): forget it
        // and the reflector around it.
        msgwin::SetWindowLongPtr(hwnd, msgwin::GWLP_USERDATA, 0);
        hwnd_ = nullptr;
        if (msgwin::HWND reflector = std::exchange(reflector_, nullptr)) {
            msgwin::SetWindowLongPtr(reflector, msgwin::GWLP_USERDATA, 0);
            msgwin::DestroyWindow(reflector);
        }
        return msgwin::DefWindowProc(hwnd, message, wParam, lParam);
    }
    return WindowProc(message, wParam, lParam);
}

msgwin::LRESULT ControlBase::WindowProc(msgwin::UINT message, msgwin::WPARAM wParam, msgwin::LPARAM lParam)
{
    return msgwin::DefWindowProc(hwnd_, message, wParam, lParam);
}

} // namespace morvel::webpull
