// In-place activation of a control: the verbs, activation with a window
// (under the container's window, or the parking window when there is none)
// or windowless in the container's, UI activation, the in-place object's
// and active object's members, the control's part of the keyboard
// interface, and closing.
#include "control_base.h"

#include <QString>
#include <algorithm>

namespace morvel::webpull {

using namespace com;

namespace {

// The user's default locale, for a container that does not name one.
constexpr LCID DefaultLocale = 0x0400;

Rect intersection(const Rect &a, const Rect &b)
{
    Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    if (r.right <= r.left || r.bottom <= r.top)
        return {};
    return r;
}

bool sameRect(const Rect &a, const Rect &b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

} // namespace

// Verbs --------------------------------------------------------------------

HRESULT ControlBase::DoVerb(std::int32_t verb, const msgwin::MSG *, IOleClientSite *, std::int32_t, msgwin::HWND,
                            const Rect *)
{
    switch (verb) {
    case OLEIVERB_SHOW:
    case OLEIVERB_UIACTIVATE:
        return InPlaceActivate(true);
    case OLEIVERB_INPLACEACTIVATE:
        return InPlaceActivate(false);
    case OLEIVERB_HIDE:
        UIDeactivate();
        SetVisible(false);
        return S_OK;
    case OLEIVERB_PRIMARY:
    case 1:
    case OLEIVERB_PROPERTIES:
        return ShowProperties();
    default:
        break;
    }
    if (verb < 0)
        return E_NOTIMPL;
    const HRESULT h = DoCustomVerb(verb);
    if (h == OLEOBJ_S_INVALIDVERB)
        InPlaceActivate(false);
    return h;
}

HRESULT ControlBase::ShowProperties()
{
    // The container's own property frame comes first.
    if (controlSite_) {
        const HRESULT h = controlSite_->ShowPropertyFrame();
        if (h != E_NOTIMPL)
            return h;
    }
    PropertyFrameRequest request;
    request.owner = containerWindow_;
    request.caption = QString::fromLatin1(entry_->name).toStdU16String();
    request.objects = {static_cast<IOleObject *>(this)};
    GetPages(request.pages);
    // The locale a quick activation noted, else the container's ambient one.
    Variant locale = std::int32_t(0);
    if (locale_)
        request.locale = locale_;
    else
        request.locale = Ambient(DISPID_AMBIENT_LOCALEID, locale) ? LCID(std::get<std::int32_t>(locale)) : DefaultLocale;
    // The frame is modal: the in-place frame's modeless windows wait.
    ComPtr<IOleInPlaceFrame> frame = frame_;
    if (frame)
        frame->EnableModeless(false);
    const HRESULT h = CreatePropertyFrame(request);
    if (frame)
        frame->EnableModeless(true);
    return h;
}

// Activation ----------------------------------------------------------------

HRESULT ControlBase::InPlaceActivate(bool ui)
{
    if (!inPlaceActive_) {
        const HRESULT h = ActivateInPlace();
        if (Failed(h))
            return h;
    }
    SetVisible(true);
    if (ui && !uiActive_) {
        uiActive_ = true;
        inPlaceSite_->OnUIActivate();
        const std::u16string name = QString::fromLatin1(entry_->name).toStdU16String();
        if (frame_)
            frame_->SetActiveObject(this, name);
        if (document_)
            document_->SetActiveObject(this, name);
    }
    return S_OK;
}

HRESULT ControlBase::ActivateInPlace()
{
    if (!site_)
        return E_UNEXPECTED;
    // A windowless site when the class can do without a window and the
    // container offers it, else the ordinary one.
    windowless_ = false;
    ComPtr<IOleInPlaceSiteWindowless> windowless;
    if (entry_->windowless && Succeeded(queryInterface(site_.get(), IID_IOleInPlaceSiteWindowless, windowless)) &&
        windowless->CanWindowlessActivate() == S_OK) {
        windowless_ = true;
        inPlaceSite_ = ComPtr<IOleInPlaceSite>(windowless.get());
        inPlaceSiteEx_ = ComPtr<IOleInPlaceSiteEx>(windowless.get());
    } else {
        if (Failed(queryInterface(site_.get(), IID_IOleInPlaceSite, inPlaceSite_)))
            return E_FAIL;
        queryInterface(site_.get(), IID_IOleInPlaceSiteEx, inPlaceSiteEx_);
    }
    if (inPlaceSite_->CanInPlaceActivate() != S_OK) {
        inPlaceSite_.reset();
        inPlaceSiteEx_.reset();
        return E_FAIL;
    }
    bool noRedraw = false;
    if (inPlaceSiteEx_)
        inPlaceSiteEx_->OnInPlaceActivateEx(&noRedraw, windowless_ ? std::uint32_t(ACTIVATE_WINDOWLESS) : 0u);
    else
        inPlaceSite_->OnInPlaceActivate();

    // From here on the site knows: a failure tells it the activation ended.
    containerWindow_ = nullptr;
    if (Failed(inPlaceSite_->GetWindow(&containerWindow_)))
        containerWindow_ = nullptr;
    frame_.reset();
    document_.reset();
    Rect pos, clip;
    if (Failed(inPlaceSite_->GetWindowContext(frame_.put(), document_.put(), &pos, &clip)))
        return AbandonActivation();
    const Size size{pos.right - pos.left, pos.bottom - pos.top};
    if (!OnSetExtent(size))
        return AbandonActivation();
    if (size.cx != pixels_.cx || size.cy != pixels_.cy) {
        pixels_ = size;
        himetric_ = {PixelsToHimetric(size.cx), PixelsToHimetric(size.cy)};
    }
    position_ = pos;
    clip_ = clip;
    if (!windowless_ && !CreateInPlaceWindow(containerWindow_, pos))
        return AbandonActivation();
    inPlaceActive_ = true;
    return S_OK;
}

HRESULT ControlBase::AbandonActivation()
{
    if (inPlaceSiteEx_)
        inPlaceSiteEx_->OnInPlaceDeactivateEx(true);
    else if (inPlaceSite_)
        inPlaceSite_->OnInPlaceDeactivate();
    inPlaceSite_.reset();
    inPlaceSiteEx_.reset();
    frame_.reset();
    document_.reset();
    windowless_ = false;
    return E_FAIL;
}

void ControlBase::SetVisible(bool visible)
{
    visible_ = visible;
    if (hwnd_)
        msgwin::ShowWindow(hwnd_, visible);
}

HRESULT ControlBase::UIDeactivate()
{
    if (!uiActive_)
        return S_OK;
    uiActive_ = false;
    if (frame_)
        frame_->SetActiveObject(nullptr, u"");
    if (document_)
        document_->SetActiveObject(nullptr, u"");
    if (inPlaceSite_)
        inPlaceSite_->OnUIDeactivate(false);
    return S_OK;
}

HRESULT ControlBase::InPlaceDeactivate()
{
    if (!inPlaceActive_)
        return S_OK;
    UIDeactivate();
    inPlaceActive_ = false;
    // The window stays (hidden) for the next activation.
    SetVisible(false);
    AbandonActivation();
    return S_OK;
}

HRESULT ControlBase::Close()
{
    InPlaceDeactivate();
    if (adviseHolder_)
        adviseHolder_->SendOnClose();
    return S_OK;
}

// The in-place object --------------------------------------------------------

HRESULT ControlBase::GetWindow(msgwin::HWND *hwnd)
{
    if (!hwnd)
        return E_POINTER;
    *hwnd = windowless_ ? nullptr : hwnd_;
    return *hwnd ? S_OK : E_FAIL;
}

HRESULT ControlBase::SetObjectRects(const Rect &pos, const Rect &clip)
{
    position_ = pos;
    clip_ = clip;
    const Size size{pos.right - pos.left, pos.bottom - pos.top};
    if (size.cx != pixels_.cx || size.cy != pixels_.cy) {
        pixels_ = size;
        himetric_ = {PixelsToHimetric(size.cx), PixelsToHimetric(size.cy)};
    }
    if (windowless_ || !hwnd_)
        return S_OK;
    PlaceWindows(pos);
    // A clip rectangle that cuts the position leaves a region of the part
    // that shows (in the window's own coordinates).
    const Rect shown = intersection(pos, clip);
    if (sameRect(shown, pos)) {
        msgwin::SetWindowRgn(OuterWindow(), nullptr);
    } else {
        msgwin::RECT region{};
        if (shown.right > shown.left)
            region = {shown.left - pos.left, shown.top - pos.top, shown.right - pos.left, shown.bottom - pos.top};
        msgwin::SetWindowRgn(OuterWindow(), &region);
    }
    return S_OK;
}

HRESULT ControlBase::OnWindowMessage(msgwin::UINT message, msgwin::WPARAM wParam, msgwin::LPARAM lParam,
                                     msgwin::LRESULT *result)
{
    msgwin::LRESULT answer = 0;
    if (message == msgwin::WM_SETFOCUS || message == msgwin::WM_KILLFOCUS) {
        if (controlSite_)
            controlSite_->OnFocus(message == msgwin::WM_SETFOCUS);
    } else {
        answer = WindowProc(message, wParam, lParam);
    }
    if (result)
        *result = answer;
    return S_OK;
}

// The active object -----------------------------------------------------------

HRESULT ControlBase::TranslateAccelerator(const msgwin::MSG *msg)
{
    if (!msg)
        return E_INVALIDARG;
    if (TranslateKey(*msg))
        return S_OK;
    if (!controlSite_)
        return S_FALSE;
    std::uint32_t keyState = 0;
    if (msgwin::GetKeyState(msgwin::VK_SHIFT) < 0)
        keyState |= KEYMOD_SHIFT;
    if (msgwin::GetKeyState(msgwin::VK_CONTROL) < 0)
        keyState |= KEYMOD_CONTROL;
    if (msgwin::GetKeyState(msgwin::VK_MENU) < 0)
        keyState |= KEYMOD_ALT;
    return controlSite_->TranslateAccelerator(msg, keyState);
}

HRESULT ControlBase::OnFrameWindowActivate(bool activate)
{
    return activate ? InPlaceActivate(true) : S_OK;
}

HRESULT ControlBase::OnDocWindowActivate(bool activate)
{
    return activate ? InPlaceActivate(true) : S_OK;
}

// The control's keyboard interface -------------------------------------------

HRESULT ControlBase::GetControlInfo(ControlInfo *info)
{
    if (!info)
        return E_POINTER;
    *info = {};
    return S_OK;
}

HRESULT ControlBase::OnMnemonic(const msgwin::MSG *)
{
    return InPlaceActivate(true);
}

} // namespace morvel::webpull
