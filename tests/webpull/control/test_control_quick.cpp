// Quick activation (the records' sizes, the site, sinks and answers it
// sets up), the pointer activation policy, the class's type information and
// its property pages.
#include "control_container.h"
#include "recording_sinks.h"

using namespace morvel::test;
using namespace morvel::com;

namespace {

// A control as the factory makes it: no site, no sinks.
ComPtr<IUnknown> bareControl()
{
    ComPtr<IClassFactory> factory;
    EXPECT_EQ(ControlLibrary::built().getClassObject(morvel::webpull::CLSID_HTTP, IID_IClassFactory, factory.putVoid()),
              S_OK);
    ComPtr<IUnknown> control;
    if (factory) {
        EXPECT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, control.putVoid()), S_OK);
    }
    return control;
}

template <class T>
ComPtr<T> as(const ComPtr<IUnknown> &object, const IID &iid)
{
    ComPtr<T> out;
    EXPECT_EQ(queryInterface(object.get(), iid, out), S_OK);
    return out;
}

std::vector<std::pair<IUnknown *, std::uint32_t>> connections(const ComPtr<IUnknown> &control, const IID &iid)
{
    ComPtr<IConnectionPoint> point;
    EXPECT_EQ(as<IConnectionPointContainer>(control, IID_IConnectionPointContainer)->FindConnectionPoint(iid, point.put()),
              S_OK);
    std::vector<std::pair<IUnknown *, std::uint32_t>> out;
    point->EnumConnections(out);
    for (auto &entry : out)
        entry.first->Release();
    return out;
}

// What a container hands over, with its own site and sinks.
struct QuickContainer {
    ComPtr<IOleClientSite> site;
    ComPtr<IEventSink> events;
    ComPtr<RecordingNotifySink> notify = made(new RecordingNotifySink);
    ComPtr<RecordingAdviseSink> view = made(new RecordingAdviseSink);
    QAContainer record;

    QuickContainer()
    {
        CreateClientSite(
            [](DISPID id, Variant &value) {
                if (id != DISPID_AMBIENT_USERMODE)
                    return false;
                value = false; // design mode
                return true;
            },
            site.put());
        CreateEventSink(morvel::webpull::DIID_DHTTPEvents, {}, events.put());
        record.clientSite = site.get();
        record.eventSink = static_cast<IDispatch *>(events.get());
        record.propertyNotifySink = notify.get();
        record.adviseSink = view.get();
        record.ambientFlags = QACONTAINER_MESSAGEREFLECT | QACONTAINER_USERMODE;
        record.lcid = 1033;
    }
};

TEST(ControlQuickActivate, SetsUpSiteSinksAndAnswers)
{
    ComPtr<IUnknown> control = bareControl();
    QuickContainer container;
    QAControl answer;
    answer.miscStatus = answer.viewStatus = 77;
    ASSERT_EQ(as<IQuickActivate>(control, IID_IQuickActivate)->QuickActivate(&container.record, &answer), S_OK);
    EXPECT_EQ(answer.miscStatus, 0x20591u);
    EXPECT_EQ(answer.viewStatus, 0u);
    EXPECT_EQ(answer.pointerActivationPolicy, 0u);

    // The site is the control's, and its ambient design mode holds.
    ComPtr<IOleClientSite> site;
    ASSERT_EQ(as<IOleObject>(control, IID_IOleObject)->GetClientSite(site.put()), S_OK);
    EXPECT_EQ(site.get(), container.site.get());
    const std::u16string name = u"URLServer";
    DISPID id = 0;
    auto dispatch = as<IDispatch>(control, IID_IDispatch);
    ASSERT_EQ(dispatch->GetIDsOfNames(GUID_NULL, &name, 1, 0, &id), S_OK);
    DispParams none;
    Variant value;
    ExcepInfo excep;
    EXPECT_EQ(dispatch->Invoke(id, GUID_NULL, 0, DISPATCH_PROPERTYGET, none, &value, &excep, nullptr),
              DISP_E_EXCEPTION);
    EXPECT_EQ(excep.scode & 0xFFFF, 394);

    // Both sinks are connected under the cookies handed back.
    const auto events = connections(control, morvel::webpull::DIID_DHTTPEvents);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].second, answer.eventCookie);
    EXPECT_NE(answer.eventCookie, 0u);
    const auto notifications = connections(control, IID_IPropertyNotifySink);
    ASSERT_EQ(notifications.size(), 1u);
    EXPECT_EQ(notifications[0].first, static_cast<IUnknown *>(container.notify.get()));
    EXPECT_EQ(notifications[0].second, answer.propertyNotifyCookie);
    // The view sink is set, with no flags.
    ComPtr<IAdviseSink> viewSink;
    std::uint32_t flags = 99;
    ASSERT_EQ(as<IViewObject>(control, IID_IViewObject)->GetAdvise(nullptr, &flags, viewSink.put()), S_OK);
    EXPECT_EQ(viewSink.get(), container.view.get());
    EXPECT_EQ(flags, 0u);
}

TEST(ControlQuickActivate, ShortRecordsAndRefusingSinksLeaveNothingBehind)
{
    struct Case {
        std::uint32_t containerSize, controlSize;
        HRESULT expected;
    } cases[] = {
        {55, 24, E_UNEXPECTED},
        {56, 23, E_UNEXPECTED},
        {0, 0, E_UNEXPECTED},
        {56, 24, S_OK},
        {QAContainerFullSize, QAControlSize, S_OK},
    };
    for (const Case &k : cases) {
        ComPtr<IUnknown> control = bareControl();
        QuickContainer container;
        container.record.size = k.containerSize;
        QAControl answer;
        answer.size = k.controlSize;
        EXPECT_EQ(as<IQuickActivate>(control, IID_IQuickActivate)->QuickActivate(&container.record, &answer),
                  k.expected)
            << k.containerSize << " " << k.controlSize;
        const std::size_t connected = k.expected == S_OK ? 1 : 0;
        EXPECT_EQ(connections(control, morvel::webpull::DIID_DHTTPEvents).size(), connected) << k.containerSize;
        EXPECT_EQ(connections(control, IID_IPropertyNotifySink).size(), connected) << k.containerSize;
        ComPtr<IOleClientSite> site;
        as<IOleObject>(control, IID_IOleObject)->GetClientSite(site.put());
        EXPECT_EQ(bool(site), k.expected == S_OK) << k.containerSize;
    }

    ComPtr<IUnknown> control = bareControl();
    auto quick = as<IQuickActivate>(control, IID_IQuickActivate);
    QAControl answer;
    QuickContainer container;
    EXPECT_EQ(quick->QuickActivate(nullptr, &answer), E_POINTER);
    EXPECT_EQ(quick->QuickActivate(&container.record, nullptr), E_POINTER);
    // A notification sink that is not one: refused, and the event sink that
    // was connected first is let go again.
    container.notify->answers = false;
    EXPECT_NE(quick->QuickActivate(&container.record, &answer), S_OK);
    EXPECT_EQ(answer.eventCookie, 0u);
    EXPECT_TRUE(connections(control, morvel::webpull::DIID_DHTTPEvents).empty());
    EXPECT_TRUE(connections(control, IID_IPropertyNotifySink).empty());
}

TEST(ControlClassInfo, PolicyClassInformationAndPages)
{
    ComPtr<IUnknown> control = bareControl();
    auto pointer = as<IPointerInactive>(control, IID_IPointerInactive);
    std::uint32_t policy = 99;
    EXPECT_EQ(pointer->GetActivationPolicy(&policy), S_OK);
    EXPECT_EQ(policy, 0u);
    EXPECT_EQ(pointer->OnInactiveMouseMove(Rect{0, 0, 10, 10}, 3, 4, 0), S_OK);
    EXPECT_EQ(pointer->OnInactiveSetCursor(Rect{0, 0, 10, 10}, 3, 4, 0x200, true), S_OK);

    ComPtr<ITypeInfo> info;
    ASSERT_EQ(as<IProvideClassInfo>(control, IID_IProvideClassInfo)->GetClassInfo(info.put()), S_OK);
    EXPECT_EQ(info->Describe().iid, morvel::webpull::CLSID_HTTP);
    std::u16string name, help;
    ASSERT_EQ(info->GetDocumentation(DISPID_UNKNOWN, &name, &help), S_OK);
    EXPECT_EQ(toUtf8(name), "HTTP");
    EXPECT_EQ(toUtf8(help), "HTTP Control");
    std::vector<std::pair<std::uint32_t, ComPtr<ITypeInfo>>> implemented;
    ASSERT_EQ(info->GetImplementedTypes(implemented), S_OK);
    ASSERT_EQ(implemented.size(), 2u);
    EXPECT_EQ(implemented[0].first, std::uint32_t(IMPLTYPEFLAG_FDEFAULT));
    EXPECT_EQ(implemented[0].second->Describe().iid, morvel::webpull::IID_IHTTP);
    EXPECT_EQ(implemented[0].second->Describe().members.size(), 32u);
    EXPECT_EQ(implemented[1].first, std::uint32_t(IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE));
    EXPECT_EQ(implemented[1].second->Describe().iid, morvel::webpull::DIID_DHTTPEvents);
    EXPECT_EQ(implemented[1].second->Describe().members.size(), 7u);
    ASSERT_EQ(implemented[1].second->GetDocumentation(DISPID_UNKNOWN, &name, nullptr), S_OK);
    EXPECT_EQ(toUtf8(name), "DHTTPEvents");

    std::vector<CLSID> pages{morvel::webpull::CLSID_HTTP};
    EXPECT_EQ(as<ISpecifyPropertyPages>(control, IID_ISpecifyPropertyPages)->GetPages(pages), S_OK);
    EXPECT_TRUE(pages.empty());
}

} // namespace
