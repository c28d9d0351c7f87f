// The HTTP control as a host sees it: its properties and their rules, the
// errors it raises, its events against real servers, its persistence and
// what the framework answers for embedding.
#include "control_container.h"
#include "control_settings.h"
#include "inplace_container.h"
#include "http_peers.h"
#include "local_port.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTimer>

using namespace morvel::test;
using namespace morvel::com;

namespace {

TEST(HttpControl, NewControlHasTheEngineDefaults)
{
    ControlContainer c;
    EXPECT_EQ(c.text(u"UserAgent"), "Ostrin's HTTP Control");
    EXPECT_EQ(c.text(u"HTTPVersion"), "HTTP/1.0");
    EXPECT_EQ(c.number(u"SocketHandle"), -1);
    EXPECT_EQ(c.number(u"Action"), 0);
    EXPECT_EQ(c.number(u"ProxyPort"), 80);
    // Names are found without regard to case; ports keep 16 bits.
    EXPECT_EQ(c.put(u"urlport", std::int32_t(65536)).result, S_OK);
    EXPECT_EQ(c.number(u"URLPort"), 0);
}

TEST(HttpControl, PropertyRulesRaiseTheirErrors)
{
    struct Case {
        std::u16string name;
        Variant value;
        int number;
        const char *description;
    } cases[] = {
        {u"Action", std::int32_t(6), 380, "Bad property value."},
        {u"Action", std::int32_t(-1), 380, "Bad property value."},
        {u"StatusLine", std::u16string(u"HTTP/1.0 200 OK"), 383, "Property is read-only"},
        {u"SocketHandle", std::int32_t(3), 383, "Property is read-only"},
        {u"WinsockInfo", std::u16string(u"x"), 383, "Property is read-only"},
    };
    ControlContainer c;
    for (const Case &k : cases) {
        const Call call = c.put(k.name, k.value);
        EXPECT_EQ(call.result, DISP_E_EXCEPTION) << toUtf8(k.name);
        EXPECT_EQ(call.number, k.number) << toUtf8(k.name);
        EXPECT_EQ(call.description, k.description) << toUtf8(k.name);
    }
    // An engine failure with a text of its own keeps its number.
    ASSERT_EQ(c.put(u"URL", std::u16string(u"http:///nothing")).result, S_OK);
    const Call noServer = c.put(u"Action", std::int32_t(1));
    EXPECT_EQ(noServer.number, 20153);
    EXPECT_EQ(noServer.description, "No server specified in URL");
    // The error information names the interface's source.
    ComPtr<ISupportErrorInfo> support = c.as<ISupportErrorInfo>(IID_ISupportErrorInfo);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(morvel::webpull::IID_IHTTP), S_OK);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IOleObject), S_FALSE);
}

TEST(HttpControl, ResetHeadersKeepsTheFourSettings)
{
    ControlContainer c;
    for (auto [name, value] : std::vector<std::pair<std::u16string, std::u16string>>{
             {u"UserAgent", u"Agent 7"}, {u"HTTPVersion", u"HTTP/1.1"}, {u"ProxyServer", u"proxy.example"},
             {u"PostData", u"a=1"}, {u"Referer", u"http://r/"}, {u"Accept", u"text/plain"}})
        ASSERT_EQ(c.put(name, value).result, S_OK);
    ASSERT_EQ(c.put(u"ProxyPort", std::int32_t(3128)).result, S_OK);
    ASSERT_EQ(c.put(u"Action", std::int32_t(4)).result, S_OK);
    EXPECT_EQ(c.text(u"UserAgent"), "Agent 7");
    EXPECT_EQ(c.text(u"HTTPVersion"), "HTTP/1.1");
    EXPECT_EQ(c.text(u"ProxyServer"), "proxy.example");
    EXPECT_EQ(c.number(u"ProxyPort"), 3128);
    EXPECT_EQ(c.text(u"PostData"), "");
    EXPECT_EQ(c.text(u"Referer"), "");
    EXPECT_EQ(c.text(u"Accept"), "");
}

TEST(HttpControl, DesignModeHidesTheWriteOnlyReads)
{
    ControlContainer c(ControlLibrary::built(), /*userMode=*/false);
    ASSERT_EQ(c.put(u"URL", std::u16string(u"http://example.org:8080/a")).result, S_OK);
    const Call server = c.get(u"URLServer");
    EXPECT_EQ(server.number, 394);
    EXPECT_EQ(server.description, "Property is write-only");
    EXPECT_EQ(c.get(u"WinsockPath").number, 394);
    EXPECT_EQ(c.text(u"URL"), "http://example.org:8080/a");
    EXPECT_EQ(c.text(u"UserAgent"), "Ostrin's HTTP Control");
    // The answer is kept until the container says the mode changed.
    c.userMode_ = true;
    EXPECT_EQ(c.get(u"URLServer").number, 394);
    c.as<IOleControl>(IID_IOleControl)->OnAmbientPropertyChange(DISPID_AMBIENT_USERMODE);
    EXPECT_EQ(c.text(u"URLServer"), "example.org");
}

TEST(HttpControl, RefusedConnectionRaisesTheShiftedWinsockError)
{
    ControlContainer c;
    const quint16 port = freeLocalPort();
    ASSERT_EQ(c.put(u"WinsockLoaded", true).result, S_OK);
    ASSERT_EQ(c.put(u"URL", toWide("http://127.0.0.1:" + std::to_string(port) + "/x")).result, S_OK);
    const Call call = c.put(u"Action", std::int32_t(1));
    EXPECT_EQ(call.result, DISP_E_EXCEPTION);
    EXPECT_EQ(call.number, 25062);
    EXPECT_EQ(call.description, "[10061] Connection refused.");
    ASSERT_FALSE(c.events.empty());
    EXPECT_EQ(c.events.front(), "Connected 10061 [10061] Connection refused.");
}

TEST(HttpControl, FetchesAPageFromPythonsServerWithItsEvents)
{
    PythonHttpServer server;
    ASSERT_TRUE(server.start()) << server.error().toStdString();
    QByteArray page;
    for (int i = 0; page.size() < 9000; ++i)
        page += "remailer " + QByteArray::number(i) + " \xe9\n";
    server.serve(QStringLiteral("list.txt"), page);
    ControlContainer c;
    ASSERT_EQ(c.put(u"WinsockLoaded", true).result, S_OK);
    ASSERT_EQ(c.put(u"URL", toWide("http://127.0.0.1:" + std::to_string(server.port()) + "/list.txt")).result, S_OK);
    ASSERT_EQ(c.put(u"Action", std::int32_t(1)).result, S_OK);
    EXPECT_EQ(c.body, page.toStdString());
    EXPECT_EQ(c.events.front(), "Connected 0 OK");
    EXPECT_NE(std::find(c.events.begin(), c.events.end(), "StartTransfer"), c.events.end());
    EXPECT_NE(std::find(c.events.begin(), c.events.end(), "EndTransfer"), c.events.end());
    EXPECT_EQ(c.text(u"StatusLine").substr(0, 12), "HTTP/1.0 200");
}

TEST(HttpControl, ActionIdleFromAnEventHandlerEndsAStalledExchange)
{
    QTcpServer stalled; // takes connections and never answers
    ASSERT_TRUE(stalled.listen(QHostAddress::LocalHost, 0));
    ControlContainer c;
    ASSERT_EQ(c.put(u"WinsockLoaded", true).result, S_OK);
    ASSERT_EQ(c.put(u"URL", toWide("http://127.0.0.1:" + std::to_string(stalled.serverPort()) + "/")).result, S_OK);
    QTimer::singleShot(300, [&] { EXPECT_EQ(c.put(u"Action", std::int32_t(0)).result, S_OK); });
    QElapsedTimer took;
    took.start();
    const Call call = c.put(u"Action", std::int32_t(1));
    EXPECT_LT(took.elapsed(), 5000);
    EXPECT_EQ(call.result, S_OK) << call.description;
}

TEST(HttpControl, ControlReleasedDuringAnActionEndsItsWaitInterrupted)
{
    // A server that accepts and never answers.
    QTcpServer stalled;
    ASSERT_TRUE(stalled.listen(QHostAddress::LocalHost, 0));
    auto *c = new ControlContainer;
    ASSERT_EQ(c->put(u"WinsockLoaded", true).result, S_OK);
    ASSERT_EQ(c->put(u"URL", toWide("http://127.0.0.1:" + std::to_string(stalled.serverPort()) + "/")).result, S_OK);
    // On connection the container lets go of its only reference.
    IDispatch *raw = c->control.detach();
    c->onEvent = [&](DISPID id) {
        if (id == morvel::webpull::DISPID_Connected && raw) {
            c->sink->setHandler({});
            c->eventPoint->Unadvise(c->cookie);
            c->eventPoint.reset();
            IDispatch *last = std::exchange(raw, nullptr);
            last->Release();
        }
    };
    const std::u16string name = u"Action";
    DISPID id = 0;
    ASSERT_EQ(raw->GetIDsOfNames(GUID_NULL, &name, 1, 0, &id), S_OK);
    DispParams params{{std::int32_t(1)}};
    ExcepInfo excep;
    c->site.reset();
    IDispatch *calling = raw;
    const HRESULT h = calling->Invoke(id, GUID_NULL, 0, DISPATCH_PROPERTYPUT, params, nullptr, &excep, nullptr);
    EXPECT_EQ(raw, nullptr);
    EXPECT_EQ(h, DISP_E_EXCEPTION);
    EXPECT_EQ(std::uint32_t(excep.scode), 0x800A0000u + 20302);
    EXPECT_EQ(toUtf8(excep.description), "Interrupted.");
    delete c;
}

// Persistence ---------------------------------------------------------------

std::string le32(std::uint32_t v)
{
    return std::string(reinterpret_cast<const char *>(&v), 4);
}

TEST(HttpControlPersistence, StreamRoundTripIsByteExact)
{
    ControlContainer first;
    setSettings(first);
    const std::string bytes = saved(first);
    // Header, extent, then the control's own layout.
    EXPECT_EQ(bytes.substr(0, 8), le32(0x12344321) + le32(8));
    EXPECT_EQ(bytes.substr(16, 12), le32(32) + le32(1) + le32(26));
    ControlContainer second;
    ASSERT_EQ(load(second, bytes), S_OK);
    expectSettings(second);
    EXPECT_EQ(saved(second), bytes);
}

TEST(HttpControlPersistence, ForgedStreamsAreRefusedAndTheSettingsStay)
{
    ControlContainer source;
    ASSERT_EQ(source.put(u"ProxyServer", std::u16string(u"p")).result, S_OK);
    const std::string good = saved(source);
    const std::string head = good.substr(0, 16) + le32(32) + le32(0); // up to the first count
    struct Case {
        const char *what;
        std::string bytes;
    } cases[] = {
        {"wrong magic", le32(0x12344322) + good.substr(4)},
        {"wrong header length", le32(0x12344321) + le32(12) + good.substr(8)},
        {"short header", good.substr(0, 6)},
        {"odd count", head + le32(3) + "abc"},
        {"count past the end", head + le32(4000) + "ab"},
        {"count of gigabytes", head + le32(0xFFFFFFF0) + std::string(64, 'x')},
        {"cut in the middle", good.substr(0, good.size() - 3)},
    };
    for (const Case &k : cases) {
        ControlContainer c;
        ASSERT_EQ(c.put(u"UserAgent", std::u16string(u"kept")).result, S_OK);
        EXPECT_EQ(load(c, k.bytes), E_UNEXPECTED) << k.what;
        EXPECT_EQ(c.text(u"UserAgent"), "kept") << k.what;
        EXPECT_EQ(c.text(u"ProxyServer"), "") << k.what;
    }
}

TEST(HttpControlPersistence, PropertyBagRoundTripAndDefaults)
{
    ControlContainer first;
    setSettings(first);
    ComPtr<IPropertyBag> bag;
    CreateMemoryPropertyBag(bag.put());
    ASSERT_EQ(first.as<IPersistPropertyBag>(IID_IPersistPropertyBag)->Save(bag.get(), true, false), S_OK);
    Variant port = std::int32_t(0);
    EXPECT_EQ(bag->Read(u"ProxyPort", port, nullptr), S_OK);
    EXPECT_EQ(port, Variant(std::int32_t(8080)));
    ControlContainer second;
    ASSERT_EQ(second.as<IPersistPropertyBag>(IID_IPersistPropertyBag)->Load(bag.get(), nullptr), S_OK);
    expectSettings(second);

    // A bag with no extent and no settings: 100 x 50 and empty values.
    ComPtr<IPropertyBag> empty;
    CreateMemoryPropertyBag(empty.put());
    ControlContainer third;
    ASSERT_EQ(third.as<IPersistPropertyBag>(IID_IPersistPropertyBag)->Load(empty.get(), nullptr), S_OK);
    Size extent;
    EXPECT_EQ(third.as<IOleObject>(IID_IOleObject)->GetExtent(DVASPECT_CONTENT, &extent), S_OK);
    EXPECT_EQ(extent.cx, 100);
    EXPECT_EQ(extent.cy, 50);
    EXPECT_EQ(third.text(u"UserAgent"), "");
    EXPECT_EQ(third.number(u"ProxyPort"), 0);
    // Unset flags and ports are left out unless every property is asked for.
    ComPtr<IPropertyBag> some, all;
    CreateMemoryPropertyBag(some.put());
    CreateMemoryPropertyBag(all.put());
    auto persist = third.as<IPersistPropertyBag>(IID_IPersistPropertyBag);
    ASSERT_EQ(persist->Save(some.get(), false, false), S_OK);
    ASSERT_EQ(persist->Save(all.get(), false, true), S_OK);
    Variant v;
    EXPECT_EQ(some->Read(u"WinsockLoaded", v, nullptr), E_INVALIDARG);
    EXPECT_EQ(some->Read(u"ProxyPort", v, nullptr), E_INVALIDARG);
    EXPECT_EQ(all->Read(u"WinsockLoaded", v, nullptr), S_OK);
    EXPECT_EQ(all->Read(u"ProxyPort", v, nullptr), S_OK);
}

// Embedding -----------------------------------------------------------------

TEST(HttpControlFramework, VerbsStatusHitTestingAndConnections)
{
    ControlContainer c;
    auto ole = c.as<IOleObject>(IID_IOleObject);
    std::vector<std::int32_t> verbs;
    EXPECT_EQ(ole->EnumVerbs(verbs), S_OK);
    EXPECT_EQ(verbs, (std::vector<std::int32_t>{-1, -3, -5, 0, -4}));
    std::uint32_t misc = 0;
    EXPECT_EQ(ole->GetMiscStatus(DVASPECT_CONTENT, &misc), S_OK);
    EXPECT_EQ(misc, 0x20591u);
    EXPECT_EQ(ole->GetMiscStatus(DVASPECT_OPAQUE, &misc), DV_E_DVASPECT);

    auto view = c.as<IViewObjectEx>(IID_IViewObjectEx);
    const Rect bounds{10, 10, 50, 40};
    std::uint32_t hit = 99;
    EXPECT_EQ(view->QueryHitPoint(DVASPECT_CONTENT, bounds, 20, 20, &hit), S_OK);
    EXPECT_EQ(hit, HITRESULT_HIT);
    EXPECT_EQ(view->QueryHitPoint(DVASPECT_CONTENT, bounds, 60, 20, &hit), S_OK);
    EXPECT_EQ(hit, HITRESULT_OUTSIDE);
    EXPECT_EQ(view->QueryHitPoint(DVASPECT_OPAQUE, bounds, 20, 20, &hit), DV_E_DVASPECT);

    EXPECT_EQ(c.eventPoint->Unadvise(c.cookie + 1000), CONNECT_E_NOCONNECTION);
    auto points = c.as<IConnectionPointContainer>(IID_IConnectionPointContainer);
    ComPtr<IConnectionPoint> viaDispatch, none;
    EXPECT_EQ(points->FindConnectionPoint(IID_IDispatch, viaDispatch.put()), S_OK);
    EXPECT_EQ(viaDispatch.get(), c.eventPoint.get());
    EXPECT_EQ(points->FindConnectionPoint(IID_IStream, none.put()), E_NOINTERFACE);

    // Dispatch type information: one, index 0 only.
    unsigned count = 0;
    EXPECT_EQ(c.control->GetTypeInfoCount(&count), S_OK);
    EXPECT_EQ(count, 1u);
    ComPtr<ITypeInfo> info;
    EXPECT_EQ(c.control->GetTypeInfo(1, 0, info.put()), DISP_E_BADINDEX);
    ASSERT_EQ(c.control->GetTypeInfo(0, 0, info.put()), S_OK);
    EXPECT_EQ(info->Describe().members.size(), 32u);
    std::u16string help;
    EXPECT_EQ(info->GetDocumentation(32, nullptr, &help), S_OK);
    EXPECT_EQ(toUtf8(help), "The handle of the main socket used by the control.");
    DISPID id = 0;
    const std::u16string name = u"Action";
    EXPECT_EQ(c.control->GetIDsOfNames(IID_IStream, &name, 1, 0, &id), E_INVALIDARG);
}

TEST(HttpControlFramework, VerbsInAContainer)
{
    namespace msgwin = morvel::msgwin;
    std::vector<PropertyFrameRequest> frames;
    SetPropertyFrameHook([&](const PropertyFrameRequest &r) {
        frames.push_back(r);
        return S_OK;
    });
    ControlContainer c;
    InPlaceOptions options;
    options.messageReflect = false;
    auto container = InPlaceContainer::create(options);
    container->embed(c.control.get());
    auto ole = c.as<IOleObject>(IID_IOleObject);
    auto verb = [&](std::int32_t v) { return ole->DoVerb(v, nullptr, nullptr, 0, nullptr, nullptr); };

    // -5: its window under the container's, with no reflector between.
    ASSERT_EQ(verb(OLEIVERB_INPLACEACTIVATE), S_OK);
    msgwin::HWND window = nullptr;
    ASSERT_EQ(c.as<IOleWindow>(IID_IOleWindow)->GetWindow(&window), S_OK);
    EXPECT_EQ(msgwin::ClassName(window), "HTTPWndClass");
    EXPECT_EQ(msgwin::GetParent(window), container->window);
    EXPECT_EQ(msgwin::ChildWindows(container->window), std::vector<msgwin::HWND>{window});
    EXPECT_TRUE(msgwin::IsWindowVisible(window));
    EXPECT_EQ(container->log, (std::vector<std::string>{"CanInPlaceActivate", "OnInPlaceActivateEx 0"}));
    // -1 and -4: UI-active.
    container->log.clear();
    ASSERT_EQ(verb(OLEIVERB_SHOW), S_OK);
    ASSERT_EQ(verb(OLEIVERB_UIACTIVATE), S_OK);
    EXPECT_EQ(container->log, (std::vector<std::string>{"OnUIActivate", "frame SetActiveObject HTTP",
                                                        "document SetActiveObject HTTP"}));
    // -3: hidden, the UI gone.
    container->log.clear();
    ASSERT_EQ(verb(OLEIVERB_HIDE), S_OK);
    EXPECT_FALSE(msgwin::IsWindowVisible(window));
    EXPECT_EQ(container->log.back(), "OnUIDeactivate");
    // 0: the class has no pages; the frame opens for the one object.
    ASSERT_EQ(verb(OLEIVERB_PRIMARY), S_OK);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(toUtf8(frames[0].caption), "HTTP");
    EXPECT_EQ(frames[0].objects.size(), 1u);
    EXPECT_TRUE(frames[0].pages.empty());
    EXPECT_EQ(verb(OLEIVERB_PROPERTIES), S_OK);
    EXPECT_EQ(frames.size(), 2u);
    SetPropertyFrameHook({});
    EXPECT_EQ(ole->Close(), S_OK);
    ole->SetClientSite(nullptr);

    // A container that offers windowless activation gets no window at all.
    options.offerWindowless = true;
    auto windowless = InPlaceContainer::create(options);
    windowless->embed(c.control.get());
    ASSERT_EQ(verb(OLEIVERB_UIACTIVATE), S_OK);
    EXPECT_EQ(windowless->log.at(1), "OnInPlaceActivateEx 1");
    EXPECT_TRUE(msgwin::ChildWindows(windowless->window).empty());
    EXPECT_EQ(c.as<IOleWindow>(IID_IOleWindow)->GetWindow(&window), E_FAIL);
    ole->Close();
    ole->SetClientSite(nullptr);
}

} // namespace
