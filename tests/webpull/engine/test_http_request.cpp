// The request engine's properties and the request it writes: URL parsing,
// credentials, basic authorization, ResetHeaders, InlineString, and the
// wire form (request line, header blocks, bodies) as a scripted server
// receives it.
#include "engine_fixture.h"
#include "scripted_http_server.h"
#include "temp_folder.h"

using namespace morvel::test;

namespace {

// Content-Length 2 matches the two-byte body, so the exchange ends normally and DoAction can be
// expected to return 0.
const std::string ok = "HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nhi";

// The server waits for one request, then sends the reply, by default ok.
HttpServerScript answer(const std::string &response = ok)
{
    return {HttpStep::request(), HttpStep::send(response)};
}

} // namespace

// Text of 100 bytes stays inline, 101 bytes move it to the heap, and short text assigned later is
// inline again.
TEST(InlineString, KeepsShortTextInlineAndEveryByteThroughWideText)
{
    InlineString s(std::string(100, 'a'));
    EXPECT_FALSE(s.onHeap());
    s = std::string(101, 'b');
    EXPECT_TRUE(s.onHeap());
    EXPECT_EQ(s.str(), std::string(101, 'b'));
    s = "short";
    EXPECT_FALSE(s.onHeap());
    EXPECT_EQ(s.str(), "short");

    // all holds the byte values 0 to 255 in order, so each index equals its byte: wide[0xe9] is
    // the unit made from byte 0xe9.
    std::string all;
    for (int i = 0; i < 256; ++i)
        all += char(i);
    const std::u16string wide = InlineString::toWide(all);
    EXPECT_EQ(wide[0xe9], u'\u00e9');
    EXPECT_EQ(InlineString::fromWide(wide).str(), all);
    // U+20AC has no one-byte form and becomes '?', while the a and b around it pass through.
    EXPECT_EQ(InlineString::fromWide(u"a\u20acb").str(), "a?b");
}

// A previous URL is set first, so the cases without '//' show what the engine keeps from it.
TEST_F(EngineTest, UrlParsing)
{
    struct Case {
        std::string url, scheme, server;
        std::uint16_t port;
        std::string path;
    };
    // Without a port, http gives 80 and https 443; ':' with no digits gives 0; digits stop at a
    // non-digit, so 81x gives 81; 65537 - 65536 = 1. Without '//' the path becomes '/' and the
    // port 80, and a URL without a scheme gets http.
    const Case cases[] = {
        {"http://stats.example:8080/echolot/rlist.txt", "http", "stats.example", 8080, "/echolot/rlist.txt"},
        {"http://stats.example", "http", "stats.example", 80, "/"},
        {"http://stats.example:/x", "http", "stats.example", 0, "/x"},
        {"http://stats.example:81x/p", "http", "stats.example", 81, "/p"},
        {"http://stats.example:65537/", "http", "stats.example", 1, "/"}, // kept in 16 bits
        {"https://stats.example/keys", "https", "stats.example", 443, "/keys"},
        {"https://stats.example:8443", "https", "stats.example", 8443, "/"},
        // No "//": the server stays as it was.
        {"ftp:stats.example/x", "ftp", "previous.example", 80, "/"},
        {"stats.example/x", "http", "previous.example", 80, "/"},
    };
    for (const Case &c : cases) {
        RecordingSink sink;
        sink.url("http://previous.example/");
        sink.url(c.url);
        HTTPEngine &e = *sink.engine;
        // URL keeps the text exactly as set, whatever the parser makes of it.
        EXPECT_EQ(e.URL.str(), c.url);
        EXPECT_EQ(e.URLScheme.str(), c.scheme) << c.url;
        EXPECT_EQ(e.URLServer.str(), c.server) << c.url;
        EXPECT_EQ(e.URLPort, c.port) << c.url;
        EXPECT_EQ(e.URLPath.str(), c.path) << c.url;
    }
}

// The credentials survive a new URL only while its server name matches the old one exactly; port
// and path may change. A first URL, or one that leaves the server unchanged, keeps them.
TEST_F(EngineTest, CredentialsBelongToOneServer)
{
    struct Case {
        std::string first, second;
        bool kept;
    };
    const Case cases[] = {
        {"http://a.example/x", "http://a.example:8080/y", true},
        {"http://a.example/x", "http://b.example/x", false},
        {"http://a.example/x", "http://A.example/x", false}, // case counts
        {"", "http://b.example/", true},                    // no server before
        {"http://a.example/", "relative/path", true},       // server unchanged
    };
    for (const Case &c : cases) {
        RecordingSink sink;
        HTTPEngine &e = *sink.engine;
        if (!c.first.empty())
            sink.url(c.first);
        e.User = "alice";
        e.Password = "pw";
        // Authorization is built before the URL changes, so the checks show whether the change
        // also cleared it.
        e.UpdateAuthorization();
        sink.url(c.second);
        EXPECT_EQ(e.User.empty(), !c.kept) << c.second;
        EXPECT_EQ(e.Password.empty(), !c.kept) << c.second;
        EXPECT_EQ(e.Authorization.empty(), !c.kept) << c.second;
    }
}

// UpdateAuthorization fills Authorization only when both User and Password are set, and empties it
// otherwise instead of keeping the old value.
TEST_F(EngineTest, BasicAuthorizationAndResetHeaders)
{
    RecordingSink sink;
    HTTPEngine &e = *sink.engine;
    e.User = "Aladdin";
    e.UpdateAuthorization();
    EXPECT_TRUE(e.Authorization.empty()); // User without Password
    e.Password = "open sesame";
    e.UpdateAuthorization();
    // The Basic scheme: User and Password joined by a colon, then base64-encoded.
    EXPECT_EQ(e.Authorization.str(), "Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==");
    e.Password.clear();
    e.UpdateAuthorization();
    EXPECT_TRUE(e.Authorization.empty());

    sink.url("http://stats.example:8080/x");
    e.UserAgent = "Agent";
    e.HTTPVersion = "HTTP/1.1";
    e.ProxyServer = "proxy.example";
    e.ProxyPort = 3128;
    // Every listed field is made non-empty, so an empty field afterwards comes from the reset.
    for (InlineString *f : {&e.PostData, &e.ContentType, &e.User, &e.Accept, &e.From, &e.IfModifiedSince, &e.Referer,
                            &e.Pragma, &e.OtherHeaders, &e.AttachedFile, &e.LocalFile})
        *f = "set";
    EXPECT_EQ(e.DoAction(int(TAction::a_ResetHeaders)), 0);
    // The reset empties the URL parts, body, credentials, request headers and both file names, and
    // puts the port back to 80; UserAgent, HTTPVersion and the proxy settings stay as they were.
    for (InlineString *f : {&e.URL, &e.URLScheme, &e.URLServer, &e.URLPath, &e.PostData, &e.ContentType, &e.User,
                            &e.Accept, &e.From, &e.IfModifiedSince, &e.Referer, &e.Pragma, &e.OtherHeaders,
                            &e.AttachedFile, &e.LocalFile})
        EXPECT_TRUE(f->empty());
    EXPECT_EQ(e.URLPort, 80);
    EXPECT_EQ(e.UserAgent.str(), "Agent");
    EXPECT_EQ(e.HTTPVersion.str(), "HTTP/1.1");
    EXPECT_EQ(e.ProxyServer.str(), "proxy.example");
    EXPECT_EQ(e.ProxyPort, 3128);
}

// These are refused before any connection: no URL means no server, and the uppercase HTTP is
// refused like ftp, so the scheme comparison counts case.
TEST_F(EngineTest, RequestsThatCannotStart)
{
    struct Case {
        std::string url;
        Status code;
        std::string message;
    };
    const Case cases[] = {
        {"", ErrNoServer, "No server specified in URL"},
        {"ftp://127.0.0.1/x", ErrBadScheme, "Specified URLScheme is invalid."},
        {"HTTP://127.0.0.1/x", ErrBadScheme, "Specified URLScheme is invalid."},
    };
    for (const Case &c : cases) {
        RecordingSink sink;
        sink.url(c.url);
        EXPECT_EQ(sink.engine->DoAction(int(TAction::a_GetDocument)), c.code) << c.url;
        EXPECT_EQ(sink.message(), c.message);
        EXPECT_TRUE(sink.events.empty());
    }
}

// A direct GET uses HTTP/1.0 by default and writes its headers in a fixed order, with OtherHeaders
// last before the blank line. User-Agent appears though never set: the engine starts with a
// default.
TEST_F(EngineTest, GetWritesTheRequestLineAndHeaderBlocksInOrder)
{
    ScriptedHttpServer server({answer()});
    RecordingSink sink;
    HTTPEngine &e = *sink.engine;
    const std::string port = std::to_string(server.port());
    // A port other than 80 puts host:port into the Host line.
    sink.url("http://127.0.0.1:" + port + "/stats/mlist.txt");
    e.User = "alice";
    e.Password = "pw";
    e.UpdateAuthorization();
    e.Accept = "text/plain";
    e.From = "me@example.org";
    e.IfModifiedSince = "Sat, 12 Dec 2026 10:00:00 GMT";
    e.Referer = "http://ref.example/";
    e.Pragma = "no-cache";
    e.OtherHeaders = "X-One: 1\r\n";
    EXPECT_EQ(e.DoAction(int(TAction::a_GetDocument)), 0) << sink.message();
    const std::string expected = "GET /stats/mlist.txt HTTP/1.0\r\n"
                                 "Host: 127.0.0.1:" + port + "\r\n"
                                 "Authorization: Basic YWxpY2U6cHc=\r\n"
                                 "Accept: text/plain\r\n"
                                 "From: me@example.org\r\n"
                                 "User-Agent: Ostrin's HTTP Control\r\n"
                                 "If-Modified-Since: Sat, 12 Dec 2026 10:00:00 GMT\r\n"
                                 "Referer: http://ref.example/\r\n"
                                 "Pragma: no-cache\r\n"
                                 "X-One: 1\r\n"
                                 "\r\n";
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0], expected);
    // The request line in one block; each header line as name, value, end.
    const std::vector<std::string> firstBlocks(sink.engine->sent.begin(), sink.engine->sent.begin() + 7);
    EXPECT_EQ(firstBlocks, (std::vector<std::string>{"GET /stats/mlist.txt HTTP/1.0\r\n", "Host: ",
                                                     "127.0.0.1:" + port, "\r\n", "Authorization: ",
                                                     "Basic YWxpY2U6cHc=", "\r\n"}));
    EXPECT_EQ(e.StatusLine.str(), "HTTP/1.0 200 OK");
}

// Through a proxy the request line carries the whole URL, while Host names the URL's server, with
// the port only when it is not 80. In the third case OtherHeaders brings a lowercase host line,
// and the engine adds no Host line before User-Agent.
TEST_F(EngineTest, ProxyRequestLineAndHostLine)
{
    struct Case {
        std::string url, otherHeaders, head;
    };
    const Case cases[] = {
        {"http://stats.example:8080/x", "", "GET http://stats.example:8080/x HTTP/1.0\r\nHost: stats.example:8080\r\n"},
        {"http://stats.example/x", "", "GET http://stats.example/x HTTP/1.0\r\nHost: stats.example\r\n"},
        // The host names the server itself: no second Host line.
        {"http://10.1.2.3/x", "host: stats.example\r\n", "GET http://10.1.2.3/x HTTP/1.0\r\nUser-Agent: "},
    };
    for (const Case &c : cases) {
        ScriptedHttpServer proxy({answer()});
        RecordingSink sink;
        HTTPEngine &e = *sink.engine;
        sink.url(c.url);
        // The connection goes to the scripted proxy, so the URL's server need not exist.
        e.ProxyServer = "127.0.0.1";
        e.ProxyPort = proxy.port();
        e.OtherHeaders = c.otherHeaders;
        EXPECT_EQ(e.DoAction(int(TAction::a_GetDocument)), 0) << sink.message();
        ASSERT_EQ(proxy.requests().size(), 1u);
        EXPECT_EQ(proxy.requests()[0].substr(0, c.head.size()), c.head);
    }
}

// For GET, the engine's closing line end finishes the X-B line and no blank line follows; for
// POST, Content-Length runs onto it. Only the POST sends PostData, though both cases set it.
TEST_F(EngineTest, OtherHeadersGoOutAsGiven)
{
    struct Case {
        TAction action;
        std::string request;
    };
    // Without a final line end, the next line runs on: the caller's lines
    // are sent as they stand.
    const Case cases[] = {
        {TAction::a_GetDocument, "GET / HTTP/1.0\r\nHost: 127.0.0.1:PORT\r\nX-A: 1\r\nX-B: 2\r\n"},
        {TAction::a_PostData, "POST / HTTP/1.0\r\nHost: 127.0.0.1:PORT\r\nX-A: 1\r\nX-B: 2Content-Length: 3\r\n\r\nabc"},
    };
    for (const Case &c : cases) {
        ScriptedHttpServer server({answer()});
        RecordingSink sink;
        HTTPEngine &e = *sink.engine;
        sink.url("http://127.0.0.1:" + std::to_string(server.port()));
        // An empty UserAgent leaves the User-Agent line out.
        e.UserAgent.clear();
        e.OtherHeaders = "X-A: 1\r\nX-B: 2";
        e.PostData = "abc";
        EXPECT_EQ(e.DoAction(int(c.action)), 0) << sink.message();
        std::string expected = c.request;
        // The port is known only at run time, so it replaces PORT here.
        expected.replace(expected.find("PORT"), 4, std::to_string(server.port()));
        ASSERT_EQ(server.requests().size(), 1u);
        EXPECT_EQ(server.requests()[0], expected);
    }
}

// POST and PUT send PostData and then the attached file as one body, and Content-Length counts
// both: 10 + 5000 = 5010.
TEST_F(EngineTest, PostAndPutSendDataAndTheFileInChunks)
{
    TempFolder folder;
    // Byte i is i*7 cut to 8 bits; as 7 and 256 share no factor, each run of 256 bytes holds every
    // value once, zero included.
    std::string file(5000, '\0');
    for (std::size_t i = 0; i < file.size(); ++i)
        file[i] = char(i * 7);
    const QString path = folder.write(QStringLiteral("attached.bin"), QByteArray(file.data(), qsizetype(file.size())));
    for (TAction action : {TAction::a_PostData, TAction::a_PutData}) {
        ScriptedHttpServer server({answer()});
        RecordingSink sink;
        HTTPEngine &e = *sink.engine;
        sink.url("http://127.0.0.1:" + std::to_string(server.port()) + "/in");
        e.UserAgent.clear();
        e.PostData = "0123456789";
        e.ContentType = "application/octet-stream";
        e.AttachedFile = path.toStdString();
        EXPECT_EQ(e.DoAction(int(action)), 0) << sink.message();
        const std::string method = action == TAction::a_PostData ? "POST" : "PUT";
        const std::string expected = method + " /in HTTP/1.0\r\nHost: 127.0.0.1:" + std::to_string(server.port()) +
                                     "\r\nContent-Type: application/octet-stream\r\n"
                                     "Content-Length: 5010\r\n\r\n0123456789" + file;
        ASSERT_EQ(server.requests().size(), 1u);
        EXPECT_EQ(server.requests()[0], expected);
        const auto &sent = sink.engine->sent;
        ASSERT_GE(sent.size(), 3u);
        // The file goes out in blocks of at most 2048 bytes: 5000 = 2048 + 2048 + 904.
        EXPECT_EQ((std::vector<std::size_t>{sent[sent.size() - 3].size(), sent[sent.size() - 2].size(), sent.back().size()}),
                  (std::vector<std::size_t>{2048, 2048, 904}));
    }
}

// A 65536-byte PostData or OtherHeaders stops the request with WSAEMSGSIZE and no message; an
// attached file that can't be opened gives ErrFileOpen.
TEST_F(EngineTest, BodiesThatCannotGoOut)
{
    TempFolder folder;
    struct Case {
        std::string postData, otherHeaders, attached;
        Status code;
        std::string message;
    };
    const Case cases[] = {
        {std::string(65536, 'p'), "", "", winsock::WSAEMSGSIZE, ""},
        {"", std::string(65536, 'h'), "", winsock::WSAEMSGSIZE, ""},
        {"", "", folder.file(QStringLiteral("missing")).toStdString(), ErrFileOpen,
         "Can't open attached file for reading."},
    };
    for (const Case &c : cases) {
        // The server takes a request and never answers, so only the sending side decides the
        // result.
        ScriptedHttpServer server({{HttpStep::request()}});
        RecordingSink sink;
        HTTPEngine &e = *sink.engine;
        sink.url("http://127.0.0.1:" + std::to_string(server.port()) + "/in");
        e.PostData = c.postData;
        e.OtherHeaders = c.otherHeaders;
        e.AttachedFile = c.attached;
        EXPECT_EQ(e.DoAction(int(TAction::a_PostData)), c.code);
        EXPECT_EQ(sink.message(), c.message);
        // Idle follows every case, whatever its outcome; its result is not checked.
        e.DoAction(int(TAction::a_Idle));
    }
}
