// The socket layer against real loopback peers: lines however the data
// arrives, a full buffer, closes from inside callbacks and from the peer,
// refusals, resets, time-outs, interrupts, and objects destroyed while
// their waits run.
#include "line_reader.h"
#include "msg_window.h"
#include "winsock_table.h"

#include "raw_server.h"
#include "processor_time.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace morvel;
using namespace morvel::webpull;
using Clock = std::chrono::steady_clock;

using morvel::test::processorSeconds;

namespace {

// The socket as the HTTP engine will hold it: its own hidden window, the
// events recorded as text.
class TestSocket : public LineReader, public SocketOwner, public MessageWindowClient {
public:
    TestSocket() : LineReader(this) { hwnd_ = CreateMsgWindow(this); }
    ~TestSocket() override { msgwin::DestroyWindow(hwnd_); }

    msgwin::HWND MessageWindow() const override { return hwnd_; }
    msgwin::LRESULT OnWindowMessage(msgwin::HWND hwnd, msgwin::UINT message, msgwin::WPARAM w, msgwin::LPARAM l) override
    {
        if (message == WM_SOCKET_NOTIFY) {
            HandleSocketMessage(w, l);
            return 0;
        }
        return msgwin::DefWindowProc(hwnd, message, w, l);
    }

    void FireError(std::int16_t code, const std::string &text) override
    {
        events.push_back("Error " + std::to_string(code) + " " + text);
    }
    void FireConnected(std::int16_t code, const std::string &text) override
    {
        events.push_back("Connected " + std::to_string(code) + " " + text);
    }
    void FireDisconnected(std::int16_t code, const std::string &text) override
    {
        events.push_back("Disconnected " + std::to_string(code) + " " + text);
        disconnectedInDataIn = disconnectedInDataIn || depth > 0;
    }
    void FireReadyToSend() override {}
    bool FireDataIn(const char *, std::size_t, bool) override { return true; }

    void Connected(Status code) override
    {
        LineReader::Connected(code);
        cwsock::Connected(code);
    }
    void Disconnected(Status code) override
    {
        LineReader::Disconnected(code);
        cwsock::Disconnected(code);
    }
    Status DataIn(const char *bytes, std::uint16_t length, bool eol) override
    {
        LineReader::DataIn(bytes, length, eol);
        std::string line(bytes, length);
        events.push_back(std::string(eol ? "Line " : "Block ") + line);
        lines.push_back(line);
        if (onDataIn) {
            Life alive = life();
            ++depth;
            onDataIn(line);
            if (!*alive)
                return 0;
            --depth;
        }
        return 0;
    }

    std::function<void(const std::string &)> onDataIn;
    std::vector<std::string> events;
    std::vector<std::string> lines;
    int depth = 0;
    bool disconnectedInDataIn = false;

private:
    msgwin::HWND hwnd_;
};

std::unique_ptr<TestSocket> makeSocket(bool load = true)
{
    auto sock = std::make_unique<TestSocket>();
    EXPECT_EQ(sock->InitSocket(), 0);
    sock->SetEOL("\r\n", 2);
    sock->SetEOLAsSet(true);
    if (load) {
        sock->SetWinsockLoaded(true);
        EXPECT_TRUE(sock->WinsockLoaded()) << sock->WinsockInfo();
    }
    return sock;
}

Status connect(TestSocket &sock, std::uint16_t port)
{
    EXPECT_EQ(sock.SetRemoteHost("127.0.0.1"), 0);
    EXPECT_EQ(sock.SetRemotePort(port), 0);
    Status code = sock.ConnectAndWait();
    if (code == 0)
        sock.SetAcceptData(true); // as the engine resumes delivery
    return code;
}

// A server that writes pieces gap milliseconds apart, then closes (or not).
struct ScriptServer {
    QTcpServer server;
    ScriptServer(std::vector<std::string> pieces, int gapMs, bool close = true)
    {
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this, pieces, gapMs, close] {
            QTcpSocket *peer = server.nextPendingConnection();
            int at = 0;
            for (const std::string &piece : pieces) {
                QTimer::singleShot(at, peer, [peer, piece] {
                    peer->write(piece.data(), qint64(piece.size()));
                    peer->flush();
                });
                at += gapMs;
            }
            if (close)
                QTimer::singleShot(at, peer, [peer] { peer->disconnectFromHost(); });
        });
    }
    std::uint16_t port() const { return server.serverPort(); }
};

class SocketLayer : public testing::Test {
protected:
    void SetUp() override
    {
        SetWinsockFolder(MORVEL_PROGRAM_DIR);
        SetWinsockPath("");
    }
    void TearDown() override
    {
        cwsock::setSecondLengthMs(1000);
        // Leftover interrupts and notifications go to the default procedure.
        QCoreApplication::processEvents();
        EXPECT_EQ(SharedWinsock().references, 0);
    }
};

} // namespace

TEST_F(SocketLayer, WithoutWinsockANameGivesNoAddressAndTheConnectFails)
{
    auto sock = makeSocket(false);
    EXPECT_EQ(sock->SetRemoteHost("localhost"), 0);
    EXPECT_EQ(sock->RemoteAddress(), 0u);
    sock->SetRemotePort(80);
    EXPECT_EQ(sock->ConnectAndWait(), ErrInvalidAddress);
    EXPECT_STREQ(sock->Message(), "The RemoteHost address is invalid (0.0.0.0).");

    auto loaded = makeSocket();
    EXPECT_EQ(loaded->SetRemoteHost("localhost"), 0);
    EXPECT_NE(loaded->RemoteAddress(), 0u);
    EXPECT_EQ(loaded->ConnectAndWait(), ErrZeroPort);
    EXPECT_STREQ(loaded->Message(), "RemotePort can't be zero. Please specify a valid service port number.");
}

TEST_F(SocketLayer, LinesDoNotDependOnHowTheDataArrives)
{
    const std::string response = "HTTP/1.0 200 OK\r\nA: 1\r\n\r\nbody\rtwo\nend";
    std::vector<std::string> bytes;
    for (char ch : response)
        bytes.emplace_back(1, ch);
    struct Case {
        std::vector<std::string> pieces;
        int gapMs;
        std::vector<std::string> lines;
    };
    const std::vector<std::string> whole = {"HTTP/1.0 200 OK", "A: 1", "", "body", "two", "end"};
    const Case cases[] = {
        {{response}, 0, whole},
        {bytes, 3, whole},
        // The line end split over two receives ends one line.
        {{"abc\r", "\ndef\r\n"}, 60, {"abc", "def"}},
        // A complete line end, then the empty line in the next receive.
        {{"HTTP/1.0 200 OK\r\n", "\r\nbody"}, 60, {"HTTP/1.0 200 OK", "", "body"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pieces.front());
        ScriptServer server(c.pieces, c.gapMs);
        auto sock = makeSocket();
        ASSERT_EQ(connect(*sock, server.port()), 0);
        EXPECT_EQ(sock->WaitForDisconnect(), 0);
        EXPECT_EQ(sock->lines, c.lines);
        EXPECT_EQ(sock->events.back(), "Disconnected 0 OK");
        EXPECT_EQ(sock->Socket(), winsock::INVALID_SOCKET);
    }
}

TEST_F(SocketLayer, AFullBufferWithoutALineEndComesAsOneBlock)
{
    ScriptServer server({std::string(2500, 'x')}, 0);
    auto sock = makeSocket();
    ASSERT_EQ(connect(*sock, server.port()), 0);
    EXPECT_EQ(sock->WaitForDisconnect(), 0);
    const std::vector<std::string> expected = {"Connected 0 OK", "Block " + std::string(2048, 'x'),
                                               "Block " + std::string(452, 'x'), "Disconnected 0 OK"};
    EXPECT_EQ(sock->events, expected);
}

TEST_F(SocketLayer, ClosingInsideDataInWaitsForTheLoop)
{
    ScriptServer server({"a\r\nb\r\nc\r\n"}, 0, false);
    auto sock = makeSocket();
    ASSERT_EQ(connect(*sock, server.port()), 0);
    sock->onDataIn = [&](const std::string &line) {
        if (line == "a") {
            EXPECT_EQ(sock->SetConnected(false), 0);
            EXPECT_TRUE(sock->IsConnected()); // deferred
        }
    };
    EXPECT_EQ(sock->WaitForDisconnect(), 0);
    const std::vector<std::string> expected = {"Connected 0 OK", "Line a", "Line b", "Line c", "Disconnected 0 OK"};
    EXPECT_EQ(sock->events, expected);
    EXPECT_FALSE(sock->disconnectedInDataIn);
}

TEST_F(SocketLayer, PeerCloseDeliversEveryBufferedLineBeforeDisconnected)
{
    RawServer peer([](int fd) {
        RawServer::send(fd, "l1\r\nl2\r\nl3");
        RawServer::closeFd(fd);
    });
    auto sock = makeSocket();
    ASSERT_EQ(connect(*sock, peer.port()), 0);
    // Let the data and the close arrive unseen, then hand over FD_CLOSE.
    RawServer::sleepMs(300);
    sock->HandleSocketMessage(sock->Socket(), winsock::WSAMAKESELECTREPLY(winsock::FD_CLOSE, 0));
    const std::vector<std::string> expected = {"Connected 0 OK", "Line l1", "Line l2", "Block l3", "Disconnected 0 OK"};
    EXPECT_EQ(sock->events, expected);
    EXPECT_EQ(sock->Socket(), winsock::INVALID_SOCKET);
    // The notifications still queued for the closed socket change nothing.
    msgwin::WaitMessage(100);
    QCoreApplication::processEvents();
    EXPECT_EQ(sock->events, expected);
}

TEST_F(SocketLayer, ARefusedConnectionGives10061)
{
    std::uint16_t port;
    {
        QTcpServer closed;
        closed.listen(QHostAddress::LocalHost, 0);
        port = closed.serverPort();
    }
    auto sock = makeSocket();
    EXPECT_EQ(connect(*sock, port), winsock::WSAECONNREFUSED);
    EXPECT_EQ(sock->events, std::vector<std::string>{"Connected 10061 [10061] Connection refused."});
    EXPECT_EQ(sock->Socket(), winsock::INVALID_SOCKET);
    EXPECT_FALSE(sock->IsConnected());
}

TEST_F(SocketLayer, InterruptEndsTheWaitAndTheEnclosingOne)
{
    ScriptServer silentA({}, 0, false), silentB({}, 0, false);
    auto a = makeSocket(), b = makeSocket();
    ASSERT_EQ(connect(*a, silentA.port()), 0);
    ASSERT_EQ(connect(*b, silentB.port()), 0);
    Status inner = 0;
    QTimer::singleShot(50, [&] { inner = b->WaitForDisconnect(); });
    QTimer::singleShot(150, [&] { b->Interrupt(); });
    EXPECT_EQ(a->WaitForDisconnect(), ErrInterrupted);
    EXPECT_EQ(inner, ErrInterrupted);
    EXPECT_STREQ(b->Message(), "Interrupted.");
    EXPECT_TRUE(a->IsConnected());
}

TEST_F(SocketLayer, AnInterruptEndsOnlyTheWaitsAlreadyRunning)
{
    cwsock::setSecondLengthMs(50); // 60 "seconds" = 3 s
    ScriptServer silent({}, 0, false);
    auto sock = makeSocket();
    // No wait runs (a host's abort that comes before its exchange): four of
    // the five markers stay queued, and they end none of the waits after it.
    EXPECT_EQ(sock->Interrupt(), 0);
    EXPECT_TRUE(msgwin::HasMessage());
    ASSERT_EQ(connect(*sock, silent.port()), 0);
    EXPECT_EQ(sock->WaitForDisconnect(), winsock::WSAETIMEDOUT);

    // Inside a running wait the same holds for a wait that starts after the
    // interrupt: the running one ends, the later one runs its course.
    ScriptServer late({"late\r\n"}, 300);
    auto other = makeSocket();
    ASSERT_EQ(connect(*other, silent.port()), 0);
    auto latecomer = makeSocket();
    ASSERT_EQ(connect(*latecomer, late.port()), 0);
    Status inner = -1;
    QTimer::singleShot(50, [&] {
        other->Interrupt();
        inner = latecomer->WaitForDisconnect();
    });
    EXPECT_EQ(other->WaitForDisconnect(), ErrInterrupted);
    EXPECT_EQ(inner, 0);
    EXPECT_EQ(latecomer->lines, std::vector<std::string>{"late"});
}

TEST_F(SocketLayer, TheProgramEndingItsEventLoopsEndsTheWaits)
{
    cwsock::setSecondLengthMs(50); // 60 "seconds" = 3 s
    ScriptServer silent({}, 0, false);
    auto sock = makeSocket();
    ASSERT_EQ(connect(*sock, silent.port()), 0);
    Status first = 0, second = 0;
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(20, [] { QCoreApplication::exit(0); });
        first = sock->WaitForDisconnect();
        // A wait that starts while the program ends does not sleep either.
        second = sock->WaitForDisconnect();
    });
    QCoreApplication::exec();
    EXPECT_EQ(first, ErrInterrupted);
    EXPECT_EQ(second, ErrInterrupted);
}

TEST_F(SocketLayer, APeerResettingDuringSendAllGivesAnError)
{
    RawServer peer(
        [](int fd) {
            RawServer::sleepMs(200);
            RawServer::reset(fd);
        },
        2048);
    auto sock = makeSocket();
    ASSERT_EQ(connect(*sock, peer.port()), 0);
    const std::string block(65535, 'p');
    Status code = sock->SendAll(block.data(), block.size());
    EXPECT_NE(code, 0);
    EXPECT_NE(code, ErrInterrupted);
    // Sending again on the dead connection fails too, and the process lives.
    EXPECT_NE(sock->SendAll(block.data(), 10), 0);
}

TEST_F(SocketLayer, SendAllDeliversABlockToAPeerThatReads)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    QByteArray got;
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&] {
        QTcpSocket *peer = server.nextPendingConnection();
        QObject::connect(peer, &QTcpSocket::readyRead, peer, [peer, &got] { got += peer->readAll(); });
    });
    auto sock = makeSocket();
    ASSERT_EQ(connect(*sock, server.serverPort()), 0);
    std::string block(65535, 'a');
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = char('a' + i % 26);
    EXPECT_EQ(sock->SendAll(block.data(), block.size()), 0);
    for (int i = 0; i < 100 && got.size() < qsizetype(block.size()); ++i) {
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }
    EXPECT_EQ(got.toStdString(), block);
}

TEST_F(SocketLayer, ABlockOver65535BytesIsRefused)
{
    ScriptServer server({}, 0, false);
    auto sock = makeSocket();
    ASSERT_EQ(connect(*sock, server.port()), 0);
    const std::string block(65536, 'p');
    EXPECT_EQ(sock->SendAll(block.data(), block.size()), winsock::WSAEMSGSIZE);
    EXPECT_EQ(sock->BytesSent(), 0);
    char text[120];
    LoadErrorText(winsock::WSAEMSGSIZE, text, sizeof text);
    EXPECT_STREQ(text, "[10040] Message too long.");
}

TEST_F(SocketLayer, WaitingForASilentPeerSleeps)
{
    ScriptServer server({"late\r\n"}, 3000);
    auto sock = makeSocket();
    ASSERT_EQ(connect(*sock, server.port()), 0);
    auto start = Clock::now();
    double cpu = processorSeconds();
    EXPECT_EQ(sock->WaitForDisconnect(), 0);
    double spent = processorSeconds() - cpu;
    double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    EXPECT_GE(elapsed, 2.5);
    EXPECT_LT(spent, 0.1 * elapsed) << spent << " s of processor in " << elapsed << " s";
    EXPECT_EQ(sock->lines, std::vector<std::string>{"late"});
}

TEST_F(SocketLayer, APeerSilentPastTheLimitTimesOut)
{
    cwsock::setSecondLengthMs(20); // 60 "seconds" = 1.2 s
    ScriptServer server({}, 0, false);
    auto sock = makeSocket();
    ASSERT_EQ(connect(*sock, server.port()), 0);
    EXPECT_EQ(sock->WaitForDisconnect(), winsock::WSAETIMEDOUT);
    EXPECT_EQ(sock->events.back(), "Disconnected 10060 [10060] Connection timed out.");
    EXPECT_FALSE(sock->IsConnected());
}

TEST_F(SocketLayer, ASendThatMakesNoProgressTimesOutAsleep)
{
    cwsock::setSecondLengthMs(20); // 60 "seconds" = 1.2 s
    RawServer peer(
        [](int fd) {
            RawServer::sleepMs(2000); // reads nothing
            RawServer::closeFd(fd);
        },
        2048);
    auto sock = makeSocket();
    ASSERT_EQ(connect(*sock, peer.port()), 0);
    const std::string block(65535, 'p');
    double cpu = processorSeconds();
    EXPECT_EQ(sock->SendAll(block.data(), block.size()), winsock::WSAETIMEDOUT);
    EXPECT_LT(processorSeconds() - cpu, 0.3);
    EXPECT_EQ(sock->events.back(), "Disconnected 10060 [10060] Connection timed out.");
}

TEST_F(SocketLayer, AConnectionThatIsNotMadeTimesOut)
{
    cwsock::setSecondLengthMs(10); // 30 "seconds" = 0.3 s
    RawServer full = RawServer::neverAccepting();
    // Fill the listening queue; further connections wait unanswered.
    std::vector<int> fillers;
    for (int i = 0; i < 4; ++i)
        fillers.push_back(RawServer::connectTo(full.port()));
    RawServer::sleepMs(100);
    auto sock = makeSocket();
    EXPECT_EQ(connect(*sock, full.port()), winsock::WSAETIMEDOUT);
    EXPECT_EQ(sock->events, std::vector<std::string>{"Connected 10060 [10060] Connection timed out."});
    EXPECT_EQ(sock->Socket(), winsock::INVALID_SOCKET);
    for (int fd : fillers)
        RawServer::closeFd(fd);
}

TEST_F(SocketLayer, DestroyingTheObjectInsideACallbackOrAWaitEndsTheWait)
{
    {
        ScriptServer server({"a\r\nb\r\n"}, 0, false);
        auto sock = makeSocket();
        ASSERT_EQ(connect(*sock, server.port()), 0);
        sock->onDataIn = [&](const std::string &) { sock.reset(); };
        LineReader *reader = sock.get();
        EXPECT_EQ(reader->WaitForDisconnect(), ErrInterrupted);
        EXPECT_EQ(sock, nullptr);
    }
    {
        ScriptServer server({}, 0, false);
        auto sock = makeSocket();
        ASSERT_EQ(connect(*sock, server.port()), 0);
        QTimer::singleShot(50, [&] { sock.reset(); });
        LineReader *reader = sock.get();
        EXPECT_EQ(reader->WaitForDisconnect(), ErrInterrupted);
    }
}

TEST_F(SocketLayer, LocalHostReadsTheLocalEndWhileConnected)
{
    ScriptServer server({}, 0, false);
    auto sock = makeSocket();
    EXPECT_STRNE(sock->LocalHost(), ""); // the machine's name
    EXPECT_EQ(sock->SetLocalHost("127.0.0.1"), 0);
    EXPECT_STREQ(sock->LocalHost(), "127.0.0.1");
    ASSERT_EQ(connect(*sock, server.port()), 0);
    EXPECT_STREQ(sock->LocalHost(), "127.0.0.1");
    EXPECT_EQ(sock->SetRemoteHost("localhost"), ErrHostWhileConnected);
    EXPECT_EQ(sock->SetRemotePort(1), ErrPortWhileConnected);
    EXPECT_EQ(sock->ConnectAndWait(), 0); // already connected
}
