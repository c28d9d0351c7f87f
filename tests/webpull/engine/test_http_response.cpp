// The response side against the scripted server: header lines, the status
// check, responses that end early, bytes however they arrive, an abort from
// inside Transfer, an interrupted connect, LocalFile, a silent server.
#include "engine_fixture.h"
#include "raw_server.h"
#include "scripted_http_server.h"
#include "temp_folder.h"
#include "processor_time.h"

#include <QTimer>

using namespace morvel::test;

namespace {

// A complete 200 reply: two headers and a body of exactly its Content-Length.
const std::string page = "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 10\r\n\r\n0123456789";

// Holds what one request left behind: DoAction's result, the recorded events, the sink's message
// and the engine's final status line.
struct Exchange {
    Status code;
    std::vector<std::string> events;
    std::string message;
    std::string statusLine;
};

// Points the sink at /page on the given port and runs one action, GetDocument unless another is
// named.
Exchange get(RecordingSink &sink, std::uint16_t port, TAction action = TAction::a_GetDocument)
{
    sink.url("http://127.0.0.1:" + std::to_string(port) + "/page");
    Status code = sink.engine->DoAction(int(action));
    return {code, sink.events, sink.message(), sink.engine->StatusLine.str()};
}

} // namespace

// There is one Header event per reply header, as name=value, and none for the status line; then
// StartTransfer, a Transfer per block, EndTransfer and Disconnected. totals holds the count given
// with each Transfer, 10 after this single block.
TEST_F(EngineTest, AGoodExchangeRaisesItsEventsInOrder)
{
    ScriptedHttpServer server({{HttpStep::request(), HttpStep::send(page)}});
    RecordingSink sink;
    Exchange x = get(sink, server.port());
    EXPECT_EQ(x.code, 0) << x.message;
    EXPECT_EQ(x.events, (std::vector<std::string>{"Connected 0 OK", "Header Content-Type=text/plain",
                                                  "Header Content-Length=10", "StartTransfer", "Transfer",
                                                  "EndTransfer", "Disconnected 0 OK"}));
    EXPECT_EQ(sink.body, "0123456789");
    EXPECT_EQ(sink.totals, std::vector<std::uint32_t>{10});
    EXPECT_EQ(x.statusLine, "HTTP/1.0 200 OK");
}

// A name ends at the first colon, and one leading blank is dropped from the value, so TwoBlanks
// keeps one. A line opening with a tab or space gives an empty name, a line with no colon gives an
// empty value, and Url keeps the colon of its port.
TEST_F(EngineTest, HeaderLinesAreSplitAtTheFirstColon)
{
    const std::string response = "HTTP/1.0 200 OK\r\n"
                                 "NoBlank:1\r\n"
                                 "TwoBlanks:  2\r\n"
                                 "\tcontinued value\r\n"
                                 " spaced\r\n"
                                 "NoColonAtAll\r\n"
                                 "Empty:\r\n"
                                 "Url: http://x:80/\r\n"
                                 "\r\n";
    ScriptedHttpServer server({{HttpStep::request(), HttpStep::send(response)}});
    RecordingSink sink;
    Exchange x = get(sink, server.port());
    EXPECT_EQ(x.code, 0) << x.message;
    // events[0] is Connected, so the seven header events sit at positions 1 to 7.
    const std::vector<std::string> headers(x.events.begin() + 1, x.events.begin() + 8);
    EXPECT_EQ(headers, (std::vector<std::string>{"Header NoBlank=1", "Header TwoBlanks= 2", "Header =continued value",
                                                 "Header =spaced", "Header NoColonAtAll=", "Header Empty=",
                                                 "Header Url=http://x:80/"}));
}

// 302 and 404 give ErrBadStatus with the line minus its version as the message, while garbage,
// lacking a version, comes back whole. The 204 is not held to its Content-Length of 5, a 200
// without one reads until the close, and a close before the status line or before the full body
// reads as incomplete.
TEST_F(EngineTest, StatusCheck)
{
    struct Case {
        std::string response;
        Status code;
        std::string message, statusLine;
    };
    const Case cases[] = {
        {"HTTP/1.0 302 Found\r\nLocation: /elsewhere\r\n\r\n", ErrBadStatus, "302 Found", "HTTP/1.0 302 Found"},
        {"HTTP/1.0 404 Not Found\r\n\r\nnothing here", ErrBadStatus, "404 Not Found", "HTTP/1.0 404 Not Found"},
        {"HTTP/1.0 204 No Content\r\nContent-Length: 5\r\n\r\n", 0, "", "HTTP/1.0 204 No Content"},
        {"HTTP/1.0 200 OK\r\n\r\nno length named", 0, "", "HTTP/1.0 200 OK"},
        // Closed without a word, and a body cut short of its length.
        {"", ErrBadStatus, "Incomplete response.", ""},
        {"HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\nonly part", ErrBadStatus, "Incomplete response.",
         "HTTP/1.0 200 OK"},
        {"garbage", ErrBadStatus, "garbage", "garbage"},
    };
    for (const Case &c : cases) {
        ScriptedHttpServer server({{HttpStep::request(), HttpStep::send(c.response)}});
        RecordingSink sink;
        Exchange x = get(sink, server.port());
        EXPECT_EQ(x.code, c.code) << c.response;
        EXPECT_EQ(x.message, c.message) << c.response;
        EXPECT_EQ(x.statusLine, c.statusLine) << c.response;
    }
}

// The second exchange gets no reply at all; its result and empty StatusLine show that the first
// exchange's 200 line was not carried over.
TEST_F(EngineTest, ADeadExchangeIsNotJudgedByThePreviousOne)
{
    ScriptedHttpServer server({{HttpStep::request(), HttpStep::send(page)}, {HttpStep::request()}});
    RecordingSink sink;
    EXPECT_EQ(get(sink, server.port()).code, 0);
    Exchange x = get(sink, server.port());
    EXPECT_EQ(x.code, ErrBadStatus);
    EXPECT_EQ(x.message, "Incomplete response.");
    EXPECT_EQ(x.statusLine, "");
}

// The reply names 30000 bytes, yet for a HEAD no block reaches the sink and the result is still 0.
TEST_F(EngineTest, HeadAnswersCarryNoBody)
{
    ScriptedHttpServer server({{HttpStep::request(), HttpStep::send("HTTP/1.0 200 OK\r\nContent-Length: 30000\r\n\r\n")}});
    RecordingSink sink;
    Exchange x = get(sink, server.port(), TAction::a_GetHeader);
    EXPECT_EQ(x.code, 0) << x.message;
    EXPECT_EQ(server.requests().at(0).substr(0, 16), "HEAD /page HTTP/");
    EXPECT_TRUE(sink.blocks.empty());
}

TEST_F(EngineTest, OneBytePerSendGivesTheSameEvents)
{
    // Header A ends in a bare line feed; equal first four events show that both deliveries split
    // the headers alike.
    const std::string response = "HTTP/1.0 200 OK\r\nA: 1\nB: 2\r\n\r\n" + std::string(300, 'x');
    ScriptedHttpServer whole({{HttpStep::request(), HttpStep::send(response)}});
    ScriptedHttpServer bytes({{HttpStep::request(), HttpStep::sendByBytes(response)}});
    RecordingSink a, b;
    Exchange x = get(a, whole.port());
    Exchange y = get(b, bytes.port());
    EXPECT_EQ(x.code, 0);
    EXPECT_EQ(y.code, 0);
    EXPECT_EQ(a.shape(), b.shape());
    EXPECT_EQ(a.body, b.body);
    EXPECT_EQ(b.totals.back(), 300u);
    const std::vector<std::string> headersA(a.events.begin(), a.events.begin() + 4);
    const std::vector<std::string> headersB(b.events.begin(), b.events.begin() + 4);
    EXPECT_EQ(headersA, headersB);
}

TEST_F(EngineTest, IdleFromInsideTransferEndsTheExchange)
{
    ScriptedHttpServer server({{HttpStep::request(),
                                HttpStep::send("HTTP/1.0 200 OK\r\nContent-Length: 100000\r\n\r\nfirst"),
                                HttpStep::pause(5000), HttpStep::send("late")}});
    RecordingSink sink;
    // The handler calls Idle while GetDocument is still running, and Idle itself returns 0.
    sink.onTransfer = [&] { EXPECT_EQ(sink.engine->DoAction(int(TAction::a_Idle)), 0); };
    const auto start = std::chrono::steady_clock::now();
    Exchange x = get(sink, server.port());
    // Under 3 s shows the engine did not wait out the server's 5 s pause before late.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    // The close counts as the normal end: the status line decides.
    EXPECT_EQ(x.code, 0) << x.message;
    EXPECT_EQ(sink.body, "first");
    // EndTransfer and Disconnected are still raised after the abort.
    EXPECT_EQ(sink.shape(), (std::vector<std::string>{"Connected 0 OK", "Header...", "StartTransfer", "Transfer...",
                                                      "EndTransfer", "Disconnected 0 OK"}));
}

// A listener that never accepts holds four connections, and a one-shot timer calls Idle 100 ms
// into the connect; the timer can fire only because DoAction handles events while it waits.
TEST_F(EngineTest, AnInterruptDuringTheConnectGives20302)
{
    RawServer full = RawServer::neverAccepting();
    std::vector<int> fillers;
    for (int i = 0; i < 4; ++i)
        fillers.push_back(RawServer::connectTo(full.port()));
    RawServer::sleepMs(100);
    RecordingSink sink;
    QTimer::singleShot(100, [&] { sink.engine->DoAction(int(TAction::a_Idle)); });
    Exchange x = get(sink, full.port());
    EXPECT_EQ(x.code, ErrInterrupted);
    for (int fd : fillers)
        RawServer::closeFd(fd);
}

// The body reaches the sink in every case. A writable path gets the body; a path in a missing
// folder raises no StartTransfer; /dev/full fails its writes and raises the write error once. The
// result is 0 each time.
TEST_F(EngineTest, LocalFile)
{
    TempFolder folder;
    const std::string body(5000, 'd');
    const std::string response = "HTTP/1.0 200 OK\r\nContent-Length: 5000\r\n\r\n" + body;
    struct Case {
        std::string localFile;
        bool startTransfer;
        int writeErrors;
        std::string written;
    };
    const Case cases[] = {
        {folder.file(QStringLiteral("page.txt")).toStdString(), true, 0, body},
        {folder.file(QStringLiteral("no/such/folder/page.txt")).toStdString(), false, 0, ""},
        {"/dev/full", true, 1, ""},
    };
    for (const Case &c : cases) {
        // page.txt holds other text before each case, so its content afterwards shows what the
        // engine wrote.
        folder.write(QStringLiteral("page.txt"), "old contents that are longer than nothing");
        // The reply comes in two parts: 2000 bytes, then the rest after a 50 ms pause.
        ScriptedHttpServer server({{HttpStep::request(), HttpStep::send(response.substr(0, 2000)), HttpStep::pause(50),
                                    HttpStep::send(response.substr(2000))}});
        RecordingSink sink;
        sink.engine->LocalFile = c.localFile;
        Exchange x = get(sink, server.port());
        EXPECT_EQ(x.code, 0) << c.localFile << " " << x.message;
        EXPECT_EQ(std::count(x.events.begin(), x.events.end(), "StartTransfer"), c.startTransfer ? 1 : 0);
        EXPECT_EQ(std::count(x.events.begin(), x.events.end(), "Error 7 Error writing to LocalFile"), c.writeErrors);
        EXPECT_EQ(sink.body, body) << "the blocks are delivered all the same";
        if (!c.written.empty()) {
            EXPECT_EQ(folder.read(QStringLiteral("page.txt")).toStdString(), c.written);
        }
    }
}

// The server reads the request and stays silent for 10 s, far past the shortened timeout.
TEST_F(EngineTest, ASilentServerTimesOutAsleep)
{
    cwsock::setSecondLengthMs(20); // 60 "seconds" = 1.2 s
    ScriptedHttpServer server({{HttpStep::request(), HttpStep::pause(10000)}});
    RecordingSink sink;
    const double cpu = processorSeconds();
    const auto start = std::chrono::steady_clock::now();
    Exchange x = get(sink, server.port());
    EXPECT_EQ(x.code, winsock::WSAETIMEDOUT);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1100));
    // Under 0.3 s of processor time across at least 1.1 s of waiting shows the engine sleeps
    // rather than spinning.
    EXPECT_LT(processorSeconds() - cpu, 0.3);
}
