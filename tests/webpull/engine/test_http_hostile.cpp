// The engine against servers that never end: header lines without end, one
// header line without end, a body without end and a server that drips a
// byte now and then. Each exchange ends by itself (an error past the header
// limits, the exchange's deadline otherwise), an abort from a timer ends it
// at once, and what the socket layer holds stays bounded meanwhile.
#include "engine_fixture.h"
#include "msgwin.h"
#include "scripted_http_server.h"

#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <thread>

using namespace morvel::test;

namespace {

const std::string okHead = "HTTP/1.0 200 OK\r\n";
const std::string bodyHead = "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n";

struct Outcome {
    Status code;
    std::string message;
    qint64 ms;
    std::size_t mostQueued; // messages queued, at the most, while blocks came
};

// One GET; while it runs, notes how many messages wait in the queue. The
// sink takes its time over each block, as a host that stores the page does,
// so that a fast server always has more waiting.
Outcome fetch(RecordingSink &sink, std::uint16_t port)
{
    Outcome run{};
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] { run.mostQueued = std::max(run.mostQueued, morvel::msgwin::QueuedMessages()); });
    watch.start(5);
    sink.onTransfer = [&, previous = sink.onTransfer] {
        run.mostQueued = std::max(run.mostQueued, morvel::msgwin::QueuedMessages());
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        if (previous)
            previous();
    };
    sink.url("http://127.0.0.1:" + std::to_string(port) + "/page");
    QElapsedTimer took;
    took.start();
    run.code = sink.engine->DoAction(int(TAction::a_GetDocument));
    run.ms = took.elapsed();
    run.message = sink.message();
    return run;
}

} // namespace

TEST_F(EngineTest, AHeaderPastItsLimitsIsRefusedAndTheConnectionClosed)
{
    struct Case {
        const char *name;
        HttpServerScript script;
        const char *message;
    };
    const Case cases[] = {
        {"header lines without end",
         {HttpStep::request(), HttpStep::send(okHead), HttpStep::repeat("X-Flood: more and more\r\n")},
         "Response header too long."},
        {"one header line without end",
         {HttpStep::request(), HttpStep::send(okHead + "X-Long: "), HttpStep::repeat("a")},
         "Response header line too long."},
        {"a status line without end", {HttpStep::request(), HttpStep::repeat("HTTP/1.0 200 OK")},
         "Response header line too long."},
        {"a header of continuation lines", {HttpStep::request(), HttpStep::send(okHead), HttpStep::repeat("\tmore\r\n")},
         "Response header too long."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedHttpServer server({c.script});
        RecordingSink sink;
        Outcome run = fetch(sink, server.port());
        EXPECT_EQ(run.code, ErrHeaderTooLong);
        EXPECT_EQ(run.message, c.message);
        EXPECT_EQ(sink.engine->Socket(), winsock::INVALID_SOCKET) << "nothing more is read";
        EXPECT_EQ(std::count(sink.events.begin(), sink.events.end(), "StartTransfer"), 0);
        // The refusal came once the limit was passed, not at a time-out.
        EXPECT_LT(server.repeatedBytes(), 4u * 1024 * 1024);
        EXPECT_LE(run.mostQueued, 3u);
    }
}

TEST_F(EngineTest, ALongHeaderLineWithinTheLimitIsPassedOverWhole)
{
    const std::string response = okHead + "X-Policy: " + std::string(5000, 'p') + "\r\nX-Next: 2\r\n\r\nbody";
    ScriptedHttpServer server({{HttpStep::request(), HttpStep::send(response)}});
    RecordingSink sink;
    Outcome run = fetch(sink, server.port());
    EXPECT_EQ(run.code, 0) << run.message;
    EXPECT_EQ(sink.body, "body");
    // The long line is one Header event (its first piece); the line after it
    // is read as its own.
    std::vector<std::string> headers;
    for (const std::string &e : sink.events)
        if (e.rfind("Header ", 0) == 0)
            headers.push_back(e.substr(0, 20));
    EXPECT_EQ(headers, (std::vector<std::string>{"Header X-Policy=pppp", "Header X-Next=2"}));
}

TEST_F(EngineTest, AnExchangeEndsAtItsDeadlineHoweverTheServerTrickles)
{
    // 120 "seconds" for the exchange = 1.2 s; 60 of silence = 0.6 s, which
    // a byte every 100 ms never reaches.
    cwsock::setSecondLengthMs(10);
    struct Case {
        const char *name;
        HttpServerScript script;
        bool bodyStarted;
    };
    const Case cases[] = {
        {"a body without end", {HttpStep::request(), HttpStep::send(bodyHead), HttpStep::repeat(std::string(4096, 'b'))},
         true},
        {"a body dripped a byte at a time", {HttpStep::request(), HttpStep::send(bodyHead), HttpStep::repeat("b", 100)},
         true},
        {"a header dripped a byte at a time", {HttpStep::request(), HttpStep::repeat("H", 100)}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedHttpServer server({c.script});
        RecordingSink sink;
        Outcome run = fetch(sink, server.port());
        EXPECT_EQ(run.code, winsock::WSAETIMEDOUT) << run.message;
        EXPECT_GE(run.ms, 1100);
        EXPECT_LT(run.ms, 10000);
        EXPECT_EQ(sink.engine->Socket(), winsock::INVALID_SOCKET);
        EXPECT_EQ(std::count(sink.events.begin(), sink.events.end(), "StartTransfer"), c.bodyStarted ? 1 : 0);
        // One fixed receive buffer, and no pile of read notices behind it.
        EXPECT_EQ(sink.engine->Buffer().Size(), 2048);
        EXPECT_LE(run.mostQueued, 3u);
    }
}

TEST_F(EngineTest, AnAbortFromATimerEndsAnEndlessExchangeAtOnce)
{
    cwsock::setSecondLengthMs(100); // the exchange's deadline is 12 s away
    struct Case {
        HttpServerScript script;
        bool body;
    };
    const Case cases[] = {
        {{HttpStep::request(), HttpStep::send(bodyHead), HttpStep::repeat(std::string(4096, 'b'))}, true},
        {{HttpStep::request(), HttpStep::send(bodyHead), HttpStep::repeat("b", 100)}, true},
        // A status line still coming is no answer: the abort is no failure.
        {{HttpStep::request(), HttpStep::repeat("H", 100)}, false},
    };
    for (const Case &c : cases) {
        ScriptedHttpServer server({c.script});
        RecordingSink sink;
        // A timer stands for the click: it runs only if the flood lets the
        // event loop run.
        QTimer::singleShot(300, [&] { sink.engine->DoAction(int(TAction::a_Idle)); });
        Outcome run = fetch(sink, server.port());
        EXPECT_EQ(run.code, 0) << run.message; // an abort by the host is no failure
        EXPECT_LT(run.ms, 3000);
        EXPECT_EQ(sink.body.empty(), !c.body);
        EXPECT_EQ(sink.engine->Socket(), winsock::INVALID_SOCKET);
    }
}
