// In-place activation of the control framework with a control class of the
// tests' own that wants message reflection: the reflector window or none,
// what the reflector hands on, the verbs, the parking window and the
// module's object count, a failing after-create hook, window regions, the
// key state passed with accelerators, windowless activation, re-parenting
// and the windows' end with the object.
#include "control_base.h"
#include "inplace_container.h"
#include "recording_sinks.h"

#include <climits>
#include <gtest/gtest.h>

using namespace morvel::test;
using namespace morvel::com;
namespace webpull = morvel::webpull;
namespace msgwin = morvel::msgwin;

namespace {

constexpr IID IID_IReflecting{0x4B1E7A20, 0x36C5, 0x4F0D, {0x9A, 0x12, 0x5E, 0x80, 0x2C, 0x7B, 0x61, 0xD3}};
constexpr IID DIID_ReflectingEvents{0x4B1E7A21, 0x36C5, 0x4F0D, {0x9A, 0x12, 0x5E, 0x80, 0x2C, 0x7B, 0x61, 0xD3}};
constexpr CLSID CLSID_Reflecting{0x4B1E7A22, 0x36C5, 0x4F0D, {0x9A, 0x12, 0x5E, 0x80, 0x2C, 0x7B, 0x61, 0xD3}};

webpull::ObjectEntry reflectingEntry{
    .kind = webpull::KindControl,
    .clsid = CLSID_Reflecting,
    .name = "Reflecting",
    .create = nullptr,
    .version = 1,
    .defaultIid = IID_IReflecting,
    .helpFile = "",
    .typeInfo = nullptr,
    .typeInfoUsers = 0,
    .eventIid = DIID_ReflectingEvents,
    .miscStatus = 0,
    .activationPolicy = 0,
    .opaque = false,
    .windowless = true,
    .toolboxBitmap = 0,
    .windowClass = "ReflectingWndClass",
    .windowClassRegistered = false,
    .propertyPages = 0,
    .customVerbs = 0,
    .wantsReflection = true,
};

struct Message {
    msgwin::UINT message;
    msgwin::WPARAM wParam;
    msgwin::LPARAM lParam;
};

// A control that wants reflected messages; it records what reaches its
// window and answers each message with a number of its own.
class Reflecting final : public webpull::ControlBase {
public:
    static ComPtr<IOleObject> create(Reflecting **self = nullptr, bool failAfterCreate = false)
    {
        auto *control = new Reflecting;
        control->failAfterCreate_ = failAfterCreate;
        ComPtr<IOleObject> ole;
        control->InnerUnknown()->QueryInterface(IID_IOleObject, ole.putVoid());
        control->InnerUnknown()->Release();
        if (self)
            *self = control;
        return ole;
    }
    static msgwin::LRESULT answerFor(msgwin::UINT message) { return msgwin::LRESULT(message) * 3 + 7; }

    HRESULT GetProperty(DISPID, Variant &) override { return DISP_E_MEMBERNOTFOUND; }
    HRESULT PutProperty(DISPID, const Variant &) override { return DISP_E_MEMBERNOTFOUND; }

    msgwin::HWND window() const { return ControlWindow(); }
    msgwin::HWND reflector() const { return ReflectorWindow(); }
    bool inPlaceActive() const { return InPlaceActive(); }
    bool uiActive() const { return UIActive(); }

    std::vector<Message> messages;
    std::vector<std::int32_t> customVerbs;

protected:
    bool InitializeNewState() override { return true; }
    HRESULT LoadBinaryState(IStream *) override { return S_OK; }
    HRESULT SaveBinaryState(IStream *) override { return S_OK; }
    HRESULT LoadTextState(IPropertyBag *, IErrorLog *) override { return S_OK; }
    HRESULT SaveTextState(IPropertyBag *, bool) override { return S_OK; }
    const InterfaceDesc &Description() const override
    {
        static const InterfaceDesc desc{IID_IReflecting, "IReflecting", "", {}};
        return desc;
    }
    void WindowStyle(std::uint32_t &, std::uint32_t &style, std::string &title) override
    {
        style = msgwin::WS_CLIPCHILDREN;
        title = "Reflecting";
    }
    bool AfterCreateWindow() override { return !failAfterCreate_; }
    msgwin::LRESULT WindowProc(msgwin::UINT message, msgwin::WPARAM wParam, msgwin::LPARAM lParam) override
    {
        if (message == msgwin::WM_CREATE)
            return 0;
        messages.push_back({message, wParam, lParam});
        return answerFor(message);
    }
    bool TranslateKey(const msgwin::MSG &msg) override { return msg.wParam == 'A'; }
    HRESULT DoCustomVerb(std::int32_t verb) override
    {
        customVerbs.push_back(verb);
        return verb == 2 ? S_OK : OLEOBJ_S_INVALIDVERB;
    }

private:
    Reflecting() : ControlBase(nullptr, &reflectingEntry) {}
    bool failAfterCreate_ = false;
};

// A control embedded in a container, activated in place by the test.
struct Embedded {
    explicit Embedded(const InPlaceOptions &options = {}, bool failAfterCreate = false)
        : container(InPlaceContainer::create(options)), ole(Reflecting::create(&control, failAfterCreate))
    {
        container->embed(ole.get());
    }
    // As a container lets go: close, then no site.
    ~Embedded()
    {
        if (ole) {
            ole->Close();
            ole->SetClientSite(nullptr);
        }
    }
    template <class T>
    ComPtr<T> as(const IID &iid)
    {
        ComPtr<T> out;
        EXPECT_EQ(queryInterface(ole.get(), iid, out), S_OK);
        return out;
    }
    HRESULT verb(std::int32_t v) { return ole->DoVerb(v, nullptr, nullptr, 0, nullptr, nullptr); }

    ComPtr<InPlaceContainer> container;
    Reflecting *control = nullptr;
    ComPtr<IOleObject> ole;
};

msgwin::RECT rectOf(msgwin::HWND hwnd)
{
    msgwin::RECT r;
    EXPECT_TRUE(msgwin::GetWindowRect(hwnd, &r));
    return r;
}

TEST(ControlInPlace, ReflectorStandsBetweenOnlyWhenTheContainerDoesNotReflect)
{
    struct Case {
        std::optional<bool> reflect;
        bool containerVisible;
        bool reflector;
    } cases[] = {
        {true, true, false},
        {false, true, true},
        {std::nullopt, true, true},
        {false, false, true},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.reflect ? (*k.reflect ? "reflects" : "does not reflect") : "cannot say");
        InPlaceOptions options;
        options.messageReflect = k.reflect;
        options.containerVisible = k.containerVisible;
        Embedded e(options);
        ASSERT_EQ(e.verb(OLEIVERB_INPLACEACTIVATE), S_OK);
        const msgwin::HWND container = e.container->window;
        const msgwin::HWND window = e.control->window();
        ASSERT_TRUE(msgwin::IsWindow(window));
        EXPECT_EQ(msgwin::ClassName(window), "ReflectingWndClass");
        EXPECT_EQ(msgwin::WindowTitle(window), "Reflecting");
        const auto style = std::uint32_t(msgwin::GetWindowLongPtr(window, msgwin::GWL_STYLE));
        EXPECT_EQ(style & (msgwin::WS_CHILD | msgwin::WS_CLIPSIBLINGS | msgwin::WS_CLIPCHILDREN | msgwin::WS_VISIBLE),
                  msgwin::WS_CHILD | msgwin::WS_CLIPSIBLINGS | msgwin::WS_CLIPCHILDREN | msgwin::WS_VISIBLE);
        const std::vector<msgwin::HWND> underContainer = msgwin::ChildWindows(container);
        ASSERT_EQ(underContainer.size(), 1u);
        if (!k.reflector) {
            EXPECT_EQ(underContainer[0], window);
            EXPECT_EQ(e.control->reflector(), nullptr);
            EXPECT_EQ(rectOf(window), (msgwin::RECT{10, 20, 110, 70}));
            continue;
        }
        const msgwin::HWND reflector = underContainer[0];
        EXPECT_EQ(msgwin::ClassName(reflector), "CtlFrameWork_ReflectWindow");
        EXPECT_EQ(msgwin::GetParent(window), reflector);
        EXPECT_EQ(rectOf(reflector), (msgwin::RECT{10, 20, 110, 70}));
        EXPECT_EQ(rectOf(window), (msgwin::RECT{0, 0, 100, 50}));
        const auto reflectorStyle = std::uint32_t(msgwin::GetWindowLongPtr(reflector, msgwin::GWL_STYLE));
        EXPECT_TRUE(reflectorStyle & msgwin::WS_CHILD);
        EXPECT_TRUE(reflectorStyle & msgwin::WS_CLIPSIBLINGS);
        EXPECT_EQ(bool(reflectorStyle & msgwin::WS_VISIBLE), k.containerVisible);
    }
}

TEST(ControlInPlace, QuickActivationNotesTheMessageReflectFlag)
{
    // The flag the container passes stands for the ambient, which then is
    // not asked again.
    for (bool reflects : {true, false}) {
        InPlaceOptions options;
        options.messageReflect = !reflects;
        Embedded e(options);
        auto quick = e.as<IQuickActivate>(IID_IQuickActivate);
        QAContainer container;
        container.clientSite = static_cast<IOleClientSite *>(e.container.get());
        container.ambientFlags = reflects ? std::uint32_t(QACONTAINER_MESSAGEREFLECT) : 0u;
        QAControl control;
        ASSERT_EQ(quick->QuickActivate(&container, &control), S_OK);
        ASSERT_EQ(e.verb(OLEIVERB_INPLACEACTIVATE), S_OK);
        EXPECT_EQ(e.control->reflector() != nullptr, !reflects);
    }
}

TEST(ControlInPlace, ReflectorHandsOnExactlyTheListedMessages)
{
    InPlaceOptions options;
    options.messageReflect = false;
    Embedded e(options);
    ASSERT_EQ(e.verb(OLEIVERB_INPLACEACTIVATE), S_OK);
    const msgwin::HWND reflector = e.control->reflector();
    ASSERT_TRUE(reflector);
    std::vector<msgwin::UINT> listed = {0x05, 0x07, 0x39, 0x4E, 0x111, 0x114, 0x115, 0x210};
    for (msgwin::UINT m = 0x2B; m <= 0x2F; ++m)
        listed.push_back(m);
    for (msgwin::UINT m = 0x132; m <= 0x138; ++m)
        listed.push_back(m);
    for (msgwin::UINT m : listed) {
        e.control->messages.clear();
        EXPECT_EQ(msgwin::SendMessage(reflector, m, 11, 22), Reflecting::answerFor(m + 0x2000)) << m;
        ASSERT_EQ(e.control->messages.size(), 1u) << m;
        EXPECT_EQ(e.control->messages[0].message, m + 0x2000);
        EXPECT_EQ(e.control->messages[0].wParam, 11u);
        EXPECT_EQ(e.control->messages[0].lParam, 22);
    }
    // The neighbours of each listed range, and common messages, stay with
    // the reflector.
    e.control->messages.clear();
    for (msgwin::UINT m : {0x04u, 0x06u, 0x08u, 0x2Au, 0x30u, 0x38u, 0x3Au, 0x4Du, 0x4Fu, 0x100u, 0x110u, 0x112u,
                           0x113u, 0x116u, 0x131u, 0x139u, 0x20Fu, 0x211u, 0x2005u})
        EXPECT_EQ(msgwin::SendMessage(reflector, m, 11, 22), 0) << m;
    EXPECT_TRUE(e.control->messages.empty());
}

TEST(ControlInPlace, VerbsActivateHideAndReachTheCustomVerbHook)
{
    Embedded e;
    // -5: in place, not UI-active.
    ASSERT_EQ(e.verb(OLEIVERB_INPLACEACTIVATE), S_OK);
    EXPECT_TRUE(e.control->inPlaceActive());
    EXPECT_FALSE(e.control->uiActive());
    EXPECT_TRUE(msgwin::IsWindowVisible(e.control->window()));
    EXPECT_EQ(e.container->log,
              (std::vector<std::string>{"CanInPlaceActivate", "OnInPlaceActivateEx 0"}));
    // -4: UI-active, the frame and the document know the active object.
    e.container->log.clear();
    ASSERT_EQ(e.verb(OLEIVERB_UIACTIVATE), S_OK);
    EXPECT_TRUE(e.control->uiActive());
    EXPECT_EQ(e.container->log, (std::vector<std::string>{"OnUIActivate", "frame SetActiveObject Reflecting",
                                                          "document SetActiveObject Reflecting"}));
    // -3: the UI goes and the window hides; the object stays in place.
    e.container->log.clear();
    ASSERT_EQ(e.verb(OLEIVERB_HIDE), S_OK);
    EXPECT_FALSE(e.control->uiActive());
    EXPECT_TRUE(e.control->inPlaceActive());
    EXPECT_FALSE(msgwin::IsWindowVisible(e.control->window()));
    EXPECT_EQ(e.container->log, (std::vector<std::string>{"frame SetActiveObject -", "document SetActiveObject -",
                                                          "OnUIDeactivate"}));
    // -1 shows it again, UI-active.
    ASSERT_EQ(e.verb(OLEIVERB_SHOW), S_OK);
    EXPECT_TRUE(e.control->uiActive());
    EXPECT_TRUE(msgwin::IsWindowVisible(e.control->window()));

    // Positive verbs go to the hook; one it does not know still activates.
    e.ole->DoVerb(OLEIVERB_HIDE, nullptr, nullptr, 0, nullptr, nullptr);
    EXPECT_EQ(e.verb(2), S_OK);
    EXPECT_FALSE(msgwin::IsWindowVisible(e.control->window()));
    EXPECT_EQ(e.verb(7), OLEOBJ_S_INVALIDVERB);
    EXPECT_TRUE(msgwin::IsWindowVisible(e.control->window()));
    EXPECT_EQ(e.control->customVerbs, (std::vector<std::int32_t>{2, 7}));
    // Other negative verbs are not done.
    EXPECT_EQ(e.verb(OLEIVERB_OPEN), E_NOTIMPL);
    EXPECT_EQ(e.verb(OLEIVERB_DISCARDUNDOSTATE), E_NOTIMPL);
    EXPECT_EQ(e.verb(-100), E_NOTIMPL);

    // Deactivation: the UI first, then the site is told; the window hides.
    ASSERT_EQ(e.verb(OLEIVERB_UIACTIVATE), S_OK);
    e.container->log.clear();
    auto inPlace = e.as<IOleInPlaceObject>(IID_IOleInPlaceObject);
    EXPECT_EQ(inPlace->InPlaceDeactivate(), S_OK);
    EXPECT_FALSE(e.control->inPlaceActive());
    EXPECT_FALSE(msgwin::IsWindowVisible(e.control->window()));
    EXPECT_EQ(e.container->log, (std::vector<std::string>{"frame SetActiveObject -", "document SetActiveObject -",
                                                          "OnUIDeactivate", "OnInPlaceDeactivateEx"}));
    // Mnemonics and frame activation bring the UI back.
    auto control = e.as<IOleControl>(IID_IOleControl);
    ControlInfo info{5, 5};
    EXPECT_EQ(control->GetControlInfo(&info), S_OK);
    EXPECT_EQ(info.accelerators, 0u);
    EXPECT_EQ(control->OnMnemonic(nullptr), S_OK);
    EXPECT_TRUE(e.control->uiActive());
    inPlace->UIDeactivate();
    auto active = e.as<IOleInPlaceActiveObject>(IID_IOleInPlaceActiveObject);
    EXPECT_EQ(active->OnFrameWindowActivate(true), S_OK);
    EXPECT_TRUE(e.control->uiActive());
    EXPECT_EQ(active->ResizeBorder({}, nullptr, true), S_OK);
    EXPECT_EQ(active->EnableModeless(false), S_OK);
    EXPECT_EQ(inPlace->ReactivateAndUndo(), E_NOTIMPL);
}

TEST(ControlInPlace, PropertyVerbsOfferTheSiteFrameFirst)
{
    std::vector<PropertyFrameRequest> requests;
    SetPropertyFrameHook([&](const PropertyFrameRequest &r) {
        requests.push_back(r);
        return S_OK;
    });
    Embedded e;
    ASSERT_EQ(e.verb(OLEIVERB_INPLACEACTIVATE), S_OK);
    for (std::int32_t verb : {0, 1, -7}) {
        SCOPED_TRACE(verb);
        requests.clear();
        e.container->log.clear();
        // The site shows its own frame.
        e.container->options.propertyFrame = S_OK;
        EXPECT_EQ(e.verb(verb), S_OK);
        EXPECT_TRUE(requests.empty());
        // The site cannot: the framework's frame, with the frame's
        // modeless windows off around it.
        e.container->options.propertyFrame = E_NOTIMPL;
        e.container->log.clear();
        EXPECT_EQ(e.verb(verb), S_OK);
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(toUtf8(requests[0].caption), "Reflecting");
        ASSERT_EQ(requests[0].objects.size(), 1u);
        ComPtr<IOleObject> same;
        requests[0].objects[0]->QueryInterface(IID_IOleObject, same.putVoid());
        EXPECT_EQ(same.get(), e.ole.get());
        EXPECT_TRUE(requests[0].pages.empty());
        EXPECT_EQ(requests[0].locale, 0x0407u);
        EXPECT_EQ(requests[0].owner, e.container->window);
        EXPECT_EQ(e.container->log, (std::vector<std::string>{"ShowPropertyFrame", "frame EnableModeless 0",
                                                              "frame EnableModeless 1"}));
    }
    // Another failure of the site's frame is the answer.
    e.container->options.propertyFrame = E_FAIL;
    requests.clear();
    EXPECT_EQ(e.verb(0), E_FAIL);
    EXPECT_TRUE(requests.empty());
    SetPropertyFrameHook({});
}

TEST(ControlInPlace, ParkingWindowHoldsWindowsWithoutAContainerWindowAndCountsInTheModule)
{
    ASSERT_EQ(webpull::ModuleObjectCount(), 0);
    InPlaceOptions noWindow;
    noWindow.containerWindow = false;
    noWindow.messageReflect = false;
    msgwin::HWND parking = nullptr;
    {
        Embedded first(noWindow), second(noWindow);
        ASSERT_EQ(first.verb(OLEIVERB_INPLACEACTIVATE), S_OK);
        parking = msgwin::GetParent(first.control->window());
        ASSERT_TRUE(parking);
        EXPECT_EQ(msgwin::ClassName(parking), "CtlFrameWork_Parking");
        // A zero-size pop-up; no reflector under it, whatever the ambient.
        EXPECT_EQ(rectOf(parking), (msgwin::RECT{0, 0, 0, 0}));
        EXPECT_TRUE(std::uint32_t(msgwin::GetWindowLongPtr(parking, msgwin::GWL_STYLE)) & msgwin::WS_POPUP);
        EXPECT_EQ(msgwin::GetParent(parking), nullptr);
        EXPECT_EQ(first.control->reflector(), nullptr);
        // Made once: the second control parks under the same window.
        ASSERT_EQ(second.verb(OLEIVERB_INPLACEACTIVATE), S_OK);
        EXPECT_EQ(msgwin::GetParent(second.control->window()), parking);
        EXPECT_EQ(webpull::ModuleObjectCount(), 3);
    }
    // The objects are gone, the parking window stays and keeps the module.
    EXPECT_TRUE(msgwin::IsWindow(parking));
    EXPECT_TRUE(msgwin::ChildWindows(parking).empty());
    EXPECT_EQ(webpull::ModuleObjectCount(), 1);
    // Unloading the module destroys it.
    webpull::DestroyFrameworkWindows();
    EXPECT_FALSE(msgwin::IsWindow(parking));
    EXPECT_FALSE(msgwin::IsClassRegistered("CtlFrameWork_Parking"));
    EXPECT_FALSE(msgwin::IsClassRegistered("CtlFrameWork_ReflectWindow"));
    EXPECT_EQ(webpull::ModuleObjectCount(), 0);
}

TEST(ControlInPlace, FailedActivationLeavesNoWindow)
{
    for (std::optional<bool> reflect : {std::optional<bool>(true), std::optional<bool>(false)}) {
        InPlaceOptions options;
        options.messageReflect = reflect;
        Embedded e(options, /*failAfterCreate=*/true);
        EXPECT_EQ(e.verb(OLEIVERB_SHOW), E_FAIL);
        EXPECT_TRUE(msgwin::ChildWindows(e.container->window).empty());
        EXPECT_EQ(e.control->window(), nullptr);
        EXPECT_EQ(e.control->reflector(), nullptr);
        EXPECT_FALSE(e.control->inPlaceActive());
        EXPECT_FALSE(e.control->uiActive());
        EXPECT_EQ(e.container->log, (std::vector<std::string>{"CanInPlaceActivate", "OnInPlaceActivateEx 0",
                                                              "OnInPlaceDeactivateEx"}));
        msgwin::HWND none = reinterpret_cast<msgwin::HWND>(1);
        EXPECT_EQ(e.as<IOleWindow>(IID_IOleWindow)->GetWindow(&none), E_FAIL);
    }
    // A site that cannot activate the object is told nothing more.
    InPlaceOptions refusing;
    refusing.canInPlaceActivate = S_FALSE;
    Embedded e(refusing);
    EXPECT_EQ(e.verb(OLEIVERB_INPLACEACTIVATE), E_FAIL);
    EXPECT_EQ(e.container->log, std::vector<std::string>{"CanInPlaceActivate"});
    EXPECT_TRUE(msgwin::ChildWindows(e.container->window).empty());
    EXPECT_FALSE(e.control->inPlaceActive());
}

TEST(ControlInPlace, ObjectRectsSetARegionOnlyWhenTheClipCutsThePosition)
{
    struct Case {
        const char *what;
        Rect pos, clip;
        std::optional<msgwin::RECT> region;
    } cases[] = {
        {"clip is the position", {10, 20, 110, 70}, {10, 20, 110, 70}, std::nullopt},
        {"clip holds the position", {10, 20, 110, 70}, {0, 0, 400, 300}, std::nullopt},
        {"clip cuts right and bottom", {10, 20, 110, 70}, {0, 0, 60, 50}, msgwin::RECT{0, 0, 50, 30}},
        {"clip cuts left and top", {10, 20, 110, 70}, {40, 30, 400, 300}, msgwin::RECT{30, 10, 100, 50}},
        {"clip misses it", {10, 20, 110, 70}, {200, 200, 300, 300}, msgwin::RECT{0, 0, 0, 0}},
    };
    for (bool reflect : {true, false}) {
        InPlaceOptions options;
        options.messageReflect = reflect;
        Embedded e(options);
        ASSERT_EQ(e.verb(OLEIVERB_INPLACEACTIVATE), S_OK);
        auto inPlace = e.as<IOleInPlaceObject>(IID_IOleInPlaceObject);
        // The window under the container carries the position and the region.
        const msgwin::HWND outer = reflect ? e.control->window() : e.control->reflector();
        for (const Case &k : cases) {
            SCOPED_TRACE(k.what);
            ASSERT_EQ(inPlace->SetObjectRects(k.pos, k.clip), S_OK);
            EXPECT_EQ(rectOf(outer), (msgwin::RECT{k.pos.left, k.pos.top, k.pos.right, k.pos.bottom}));
            msgwin::RECT region;
            EXPECT_EQ(msgwin::GetWindowRgn(outer, &region), k.region.has_value());
            if (k.region) {
                EXPECT_EQ(region, *k.region);
            }
        }
        // A new size reaches the control's window inside the reflector.
        ASSERT_EQ(inPlace->SetObjectRects({5, 5, 45, 35}, {0, 0, 400, 300}), S_OK);
        const msgwin::RECT inner = reflect ? msgwin::RECT{5, 5, 45, 35} : msgwin::RECT{0, 0, 40, 30};
        EXPECT_EQ(rectOf(e.control->window()), inner);
        EXPECT_FALSE(msgwin::GetWindowRgn(outer, nullptr));
    }
}

TEST(ControlInPlace, AcceleratorsCarryTheKeyState)
{
    Embedded e;
    ASSERT_EQ(e.verb(OLEIVERB_UIACTIVATE), S_OK);
    auto active = e.as<IOleInPlaceActiveObject>(IID_IOleInPlaceActiveObject);
    struct Case {
        std::vector<int> down;
        unsigned keyState;
    } cases[] = {
        {{}, 0},
        {{msgwin::VK_SHIFT}, 1},
        {{msgwin::VK_CONTROL}, 2},
        {{msgwin::VK_MENU}, 4},
        {{msgwin::VK_SHIFT, msgwin::VK_CONTROL, msgwin::VK_MENU}, 7},
        {{msgwin::VK_CONTROL, msgwin::VK_MENU, 'X'}, 6},
    };
    for (const Case &k : cases) {
        unsigned char keys[256] = {};
        for (int vk : k.down)
            keys[vk] = 0x80;
        keys[msgwin::VK_SHIFT] |= 0x01; // a toggled, released key counts as up
        msgwin::SetKeyboardState(keys);
        e.container->log.clear();
        const msgwin::MSG key{e.control->window(), msgwin::WM_KEYDOWN, 'B', 0};
        EXPECT_EQ(active->TranslateAccelerator(&key), S_FALSE);
        EXPECT_EQ(e.container->log, (std::vector<std::string>{"TranslateAccelerator 66 " + std::to_string(k.keyState)}));
    }
    // The site's answer is the answer; a key the control takes never gets there.
    e.container->options.translateAccelerator = S_OK;
    const msgwin::MSG b{e.control->window(), msgwin::WM_KEYDOWN, 'B', 0};
    EXPECT_EQ(active->TranslateAccelerator(&b), S_OK);
    e.container->log.clear();
    const msgwin::MSG a{e.control->window(), msgwin::WM_KEYDOWN, 'A', 0};
    EXPECT_EQ(active->TranslateAccelerator(&a), S_OK);
    EXPECT_TRUE(e.container->log.empty());
    const unsigned char none[256] = {};
    msgwin::SetKeyboardState(none);
}

TEST(ControlInPlace, WindowlessActivationRoutesMessagesThroughTheSite)
{
    InPlaceOptions options;
    options.offerWindowless = true;
    options.messageReflect = false;
    Embedded e(options);
    ASSERT_EQ(e.verb(OLEIVERB_UIACTIVATE), S_OK);
    EXPECT_EQ(e.control->window(), nullptr);
    EXPECT_EQ(e.control->reflector(), nullptr);
    EXPECT_TRUE(msgwin::ChildWindows(e.container->window).empty());
    EXPECT_EQ(e.container->log.at(1), "OnInPlaceActivateEx 1");
    msgwin::HWND hwnd = nullptr;
    EXPECT_EQ(e.as<IOleWindow>(IID_IOleWindow)->GetWindow(&hwnd), E_FAIL);

    auto windowless = e.as<IOleInPlaceObjectWindowless>(IID_IOleInPlaceObjectWindowless);
    e.container->log.clear();
    msgwin::LRESULT result = -1;
    EXPECT_EQ(windowless->OnWindowMessage(msgwin::WM_SETFOCUS, 0, 0, &result), S_OK);
    EXPECT_EQ(windowless->OnWindowMessage(msgwin::WM_KILLFOCUS, 0, 0, &result), S_OK);
    EXPECT_EQ(e.container->log, (std::vector<std::string>{"OnFocus 1", "OnFocus 0"}));
    EXPECT_TRUE(e.control->messages.empty());
    EXPECT_EQ(windowless->OnWindowMessage(msgwin::WM_COMMAND, 3, 4, &result), S_OK);
    EXPECT_EQ(result, Reflecting::answerFor(msgwin::WM_COMMAND));
    ASSERT_EQ(e.control->messages.size(), 1u);
    EXPECT_EQ(e.control->messages[0].message, msgwin::WM_COMMAND);
    EXPECT_EQ(windowless->GetDropTarget(nullptr), E_NOTIMPL);
    // The object rectangles are kept; there is no window to move.
    EXPECT_EQ(windowless->SetObjectRects({0, 0, 30, 30}, {0, 0, 10, 10}), S_OK);
}

TEST(ControlInPlace, AnotherContainerWindowReparentsTheWindows)
{
    for (bool reflect : {true, false}) {
        InPlaceOptions options;
        options.messageReflect = reflect;
        Embedded e(options);
        ASSERT_EQ(e.verb(OLEIVERB_SHOW), S_OK);
        const msgwin::HWND window = e.control->window();
        const msgwin::HWND outer = reflect ? window : e.control->reflector();
        ASSERT_EQ(msgwin::GetParent(outer), e.container->window);
        e.ole->Close();
        EXPECT_FALSE(e.control->inPlaceActive());

        InPlaceOptions elsewhere = options;
        elsewhere.pos = {50, 60, 150, 110};
        auto other = InPlaceContainer::create(elsewhere);
        other->embed(e.ole.get());
        ASSERT_EQ(e.verb(OLEIVERB_INPLACEACTIVATE), S_OK);
        EXPECT_EQ(e.control->window(), window);
        EXPECT_EQ(msgwin::GetParent(outer), other->window);
        EXPECT_TRUE(msgwin::ChildWindows(e.container->window).empty());
        EXPECT_EQ(rectOf(outer), (msgwin::RECT{50, 60, 150, 110}));
        EXPECT_TRUE(msgwin::IsWindowVisible(window));
        e.ole->SetClientSite(nullptr);
    }
}

TEST(ControlInPlace, ExtentCloseAndTheAdviseSinks)
{
    Embedded e;
    auto sink = made(new RecordingAdviseSink);
    std::uint32_t cookie = 0;
    EXPECT_EQ(e.ole->Unadvise(1), OLE_E_NOCONNECTION);
    ASSERT_EQ(e.ole->Advise(sink.get(), &cookie), S_OK);
    ASSERT_EQ(e.verb(OLEIVERB_UIACTIVATE), S_OK);

    // Active: the site is asked to move the object.
    e.container->log.clear();
    ASSERT_EQ(e.ole->SetExtent(DVASPECT_CONTENT, {webpull::PixelsToHimetric(40), webpull::PixelsToHimetric(30)}), S_OK);
    EXPECT_EQ(e.container->log, (std::vector<std::string>{"OnPosRectChange 10 20 50 50"}));

    // Saving is announced; closing deactivates and is announced.
    ComPtr<IStream> stream;
    ASSERT_EQ(CreateMemoryStream({}, stream.put()), S_OK);
    ASSERT_EQ(e.as<IPersistStreamInit>(IID_IPersistStreamInit)->Save(stream.get(), true), S_OK);
    e.container->log.clear();
    ASSERT_EQ(e.ole->Close(), S_OK);
    EXPECT_FALSE(e.control->inPlaceActive());
    EXPECT_FALSE(e.control->uiActive());
    EXPECT_EQ(sink->heard, (std::vector<std::string>{"save", "close"}));
    EXPECT_EQ(e.container->log.back(), "OnInPlaceDeactivateEx");

    // Inactive with a window: the window itself is resized, where it stands.
    e.container->log.clear();
    ASSERT_EQ(e.ole->SetExtent(DVASPECT_CONTENT, {webpull::PixelsToHimetric(70), webpull::PixelsToHimetric(20)}), S_OK);
    EXPECT_TRUE(e.container->log.empty());
    EXPECT_EQ(rectOf(e.control->reflector()), (msgwin::RECT{10, 20, 80, 40}));
    EXPECT_EQ(rectOf(e.control->window()), (msgwin::RECT{0, 0, 70, 20}));

    std::vector<std::pair<IAdviseSink *, std::uint32_t>> sinks;
    ASSERT_EQ(e.ole->EnumAdvise(sinks), S_OK);
    ASSERT_EQ(sinks.size(), 1u);
    EXPECT_EQ(sinks[0].first, sink.get());
    sinks[0].first->Release();
    EXPECT_EQ(e.ole->Unadvise(cookie), S_OK);
    EXPECT_EQ(e.ole->Unadvise(cookie), OLE_E_NOCONNECTION);
}

// A saved extent is any 32-bit value: the conversions round as the screen
// resolution says and never overflow.
TEST(ControlInPlace, ExtentConversionsHoldAtThe32BitLimits)
{
    struct Case {
        std::int32_t himetric, pixels;
    };
    const Case toPixels[] = {{0, 0}, {26, 1}, {2540, 96}, {INT32_MAX, 81164736}, {INT32_MIN, -81164735}};
    for (const Case &c : toPixels)
        EXPECT_EQ(webpull::HimetricToPixels(c.himetric), c.pixels) << c.himetric;
    const Case toHimetric[] = {{0, 0}, {2540, 96}, {INT32_MAX, INT32_MAX}, {INT32_MIN, INT32_MIN}};
    for (const Case &c : toHimetric)
        EXPECT_EQ(webpull::PixelsToHimetric(c.pixels), c.himetric) << c.pixels;
}

TEST(ControlInPlace, WindowsGoWithTheObject)
{
    InPlaceOptions options;
    options.messageReflect = false;
    msgwin::HWND window = nullptr, reflector = nullptr;
    {
        Embedded e(options);
        ASSERT_EQ(e.verb(OLEIVERB_UIACTIVATE), S_OK);
        window = e.control->window();
        reflector = e.control->reflector();
        ASSERT_TRUE(msgwin::IsWindow(window) && msgwin::IsWindow(reflector));
        // The container lets go of everything without closing first.
        e.ole->SetClientSite(nullptr);
        e.container->frame->active.reset();
        e.container->document->active.reset();
        auto *control = e.control;
        EXPECT_EQ(msgwin::GetWindowLongPtr(window, msgwin::GWLP_USERDATA), reinterpret_cast<msgwin::LPARAM>(control));
        e.ole.reset();
    }
    EXPECT_FALSE(msgwin::IsWindow(window));
    EXPECT_FALSE(msgwin::IsWindow(reflector));

    // The container's window destroyed first: the control forgets its windows.
    Embedded e(options);
    ASSERT_EQ(e.verb(OLEIVERB_INPLACEACTIVATE), S_OK);
    window = e.control->window();
    msgwin::DestroyWindow(std::exchange(e.container->window, nullptr));
    EXPECT_EQ(e.control->window(), nullptr);
    EXPECT_EQ(e.control->reflector(), nullptr);
    EXPECT_FALSE(msgwin::IsWindow(window));
}

} // namespace
