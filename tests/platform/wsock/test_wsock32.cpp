// The socket library itself, through its ordinals: what it offers, the
// start-up, the notifications against loopback peers, sends to a peer that
// reset, name look-ups.
#include "winsock.h"

#include "raw_server.h"

#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>
#include <chrono>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace mw = morvel::msgwin;
namespace ws = winsock;

namespace {

// Loads the library from the program folder once and looks up its ordinal entry function. The
// static keeps the result of the first call, even a null one, so every later call reuses it.
ws::OrdinalEntryProc *entry()
{
    static auto *proc = [] {
        void *library = dlopen(MORVEL_PROGRAM_DIR "/WSOCK32.DLL", RTLD_NOW | RTLD_LOCAL);
        return library ? reinterpret_cast<ws::OrdinalEntryProc *>(dlsym(library, ws::OrdinalEntryName)) : nullptr;
    }();
    return proc;
}

// Asks the entry function for the pointer at the named ordinal and casts it to that function's
// signature. entry() must not be null, so callers assert on it first.
#define WS(name) (reinterpret_cast<ws::sig::name *>(entry()(ws::ORD_##name)))

std::vector<mw::MSG> received;
// Window procedure for the test class, which appends every message it is given to received. SetUp
// clears that list.
mw::LRESULT recordProc(mw::HWND hwnd, mw::UINT message, mw::WPARAM w, mw::LPARAM l)
{
    received.push_back({hwnd, message, w, l});
    return 0;
}

// The message number that WSAAsyncSelect is told to post for each socket event.
constexpr mw::UINT Notify = mw::WM_USER + 101;

// The notifications that arrive within ms, as "event/error" words.
std::vector<std::string> collect(int ms)
{
    // Waits for whatever time is left and then drains every queued message, turning each into
    // "event/error" until the deadline passes.
    std::vector<std::string> events;
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        mw::WaitMessage(int(left.count()));
        mw::MSG msg;
        while (mw::PeekMessage(&msg)) {
            // Indexed by event value: 1 is READ, 2 WRITE, 4 OOB and 8 ACCEPT. FD_CONNECT and
            // FD_CLOSE are tested first, so only single low events are looked up in this table.
            const char *names[] = {"?", "READ", "WRITE", "?", "OOB", "?", "?", "?", "ACCEPT"};
            int event = ws::WSAGETSELECTEVENT(msg.lParam);
            std::string name = event == ws::FD_CONNECT ? "CONNECT" : event == ws::FD_CLOSE ? "CLOSE" : names[event & 15];
            events.push_back(name + "/" + std::to_string(ws::WSAGETSELECTERROR(msg.lParam)));
        }
    }
    return events;
}

// Builds an IPv4 address for 127.0.0.1. The port is put into network order by the library's own
// htons.
ws::sockaddr_in loopback(std::uint16_t port)
{
    ws::sockaddr_in sa{};
    sa.sin_family = ws::AF_INET;
    sa.sin_port = WS(htons)(port);
    sa.sin_addr.s_addr = WS(inet_addr)("127.0.0.1");
    return sa;
}

// Each test starts the library at version 1.1 and gets a new window. The window class is
// registered only once per process. TearDown expects WSACleanup to return 0, so every startup is
// matched by one cleanup.
class SocketLibrary : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(entry(), nullptr);
        ws::WSADATA data;
        ASSERT_EQ(WS(WSAStartup)(0x0101, &data), 0);
        if (!mw::IsClassRegistered("wsock test"))
            mw::RegisterClass("wsock test", &recordProc, 0);
        hwnd = mw::CreateWindow("wsock test");
        received.clear();
    }
    void TearDown() override
    {
        mw::DestroyWindow(hwnd);
        EXPECT_EQ(WS(WSACleanup)(), 0);
    }
    ws::SOCKET asyncSocket()
    {
        ws::SOCKET s = WS(socket)(ws::AF_INET, ws::SOCK_STREAM, 0);
        EXPECT_NE(s, ws::INVALID_SOCKET);
        // Asking for READ, WRITE, CONNECT and CLOSE notices makes the socket non-blocking in
        // Winsock, which is why connect returns WSAEWOULDBLOCK in the tests.
        EXPECT_EQ(WS(WSAAsyncSelect)(s, hwnd, Notify, ws::FD_READ | ws::FD_WRITE | ws::FD_CONNECT | ws::FD_CLOSE), 0);
        return s;
    }
    mw::HWND hwnd = nullptr;
};

} // namespace

TEST(SocketLibraryEntries, OffersWhatTheControlUsesAndStartsAtVersion11)
{
    ASSERT_NE(entry(), nullptr);
    // Ordinals in the first list must resolve, and those in the second list must not, including 0
    // and 999.
    for (int ordinal : {2, 3, 4, 6, 7, 9, 10, 11, 16, 19, 21, 23, 52, 57, 101, 111, 112, 113, 114, 115, 116})
        EXPECT_NE(entry()(ordinal), nullptr) << ordinal;
    for (int ordinal : {1, 5, 8, 12, 13, 17, 18, 20, 22, 51, 102, 108, 151, 0, 999})
        EXPECT_EQ(entry()(ordinal), nullptr) << ordinal;

    // Before WSAStartup, calls fail and report WSANOTINITIALISED.
    EXPECT_EQ(WS(socket)(ws::AF_INET, ws::SOCK_STREAM, 0), ws::INVALID_SOCKET);
    EXPECT_EQ(WS(WSAGetLastError)(), ws::WSANOTINITIALISED);
    ws::WSADATA data;
    // The low byte is the major version. 0x0001 (1.0) is refused, while 0x0002 (2.0) is accepted
    // but answered with 1.1 (0x0101).
    EXPECT_EQ(WS(WSAStartup)(0x0001, &data), ws::WSAVERNOTSUPPORTED);
    ASSERT_EQ(WS(WSAStartup)(0x0002, &data), 0); // 2.0 asked, 1.1 given
    EXPECT_EQ(data.wVersion, 0x0101);
    EXPECT_EQ(data.wHighVersion, 0x0101);
    EXPECT_STREQ(data.szSystemStatus, "Running");
    EXPECT_GT(data.iMaxSockets, 0);
    EXPECT_EQ(WS(WSACleanup)(), 0);
    // A second cleanup with no startup left to match fails.
    EXPECT_EQ(WS(WSACleanup)(), ws::SOCKET_ERROR);
    EXPECT_EQ(WS(WSAGetLastError)(), ws::WSANOTINITIALISED);
}

TEST_F(SocketLibrary, NotificationsComeOnceEach)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    ws::SOCKET s = asyncSocket();
    ws::sockaddr_in sa = loopback(server.serverPort());
    // The non-blocking connect returns SOCKET_ERROR with WSAEWOULDBLOCK. The outcome then comes as
    // FD_CONNECT followed by FD_WRITE, once each.
    EXPECT_EQ(WS(connect)(s, reinterpret_cast<ws::sockaddr *>(&sa), sizeof sa), ws::SOCKET_ERROR);
    EXPECT_EQ(WS(WSAGetLastError)(), ws::WSAEWOULDBLOCK);
    EXPECT_EQ(collect(200), (std::vector<std::string>{"CONNECT/0", "WRITE/0"}));
    ASSERT_TRUE(server.hasPendingConnections() || server.waitForNewConnection(1000));
    QTcpSocket *peer = server.nextPendingConnection();

    peer->write("hello");
    peer->flush();
    EXPECT_EQ(collect(200), std::vector<std::string>{"READ/0"});
    // More data, still unread: no second FD_READ until a recv.
    peer->write("more");
    peer->flush();
    EXPECT_TRUE(collect(200).empty());
    char buffer[64];
    // Reading 3 of the 9 bytes waiting leaves data behind, so one new FD_READ is posted.
    EXPECT_EQ(WS(recv)(s, buffer, 3, 0), 3);
    EXPECT_EQ(collect(100), std::vector<std::string>{"READ/0"});
    // 6 is the 2 bytes left of "hello" plus the 4 bytes of "more".
    EXPECT_EQ(WS(recv)(s, buffer, sizeof buffer, 0), 6);
    EXPECT_TRUE(collect(100).empty());

    // The peer closes with data unread: FD_CLOSE once, the data kept.
    peer->write("tail");
    peer->flush();
    peer->close();
    // FD_CLOSE comes once while "tail" is still unread, and the data remains readable.
    EXPECT_EQ(collect(200), (std::vector<std::string>{"READ/0", "CLOSE/0"}));
    EXPECT_TRUE(collect(100).empty());
    EXPECT_EQ(WS(recv)(s, buffer, sizeof buffer, 0), 4);
    EXPECT_EQ(std::string(buffer, 4), "tail");
    // Once the data is drained, recv returns 0 for the closed connection.
    EXPECT_EQ(WS(recv)(s, buffer, sizeof buffer, 0), 0);
    EXPECT_EQ(WS(closesocket)(s), 0);
}

TEST_F(SocketLibrary, FdWriteComesAfterASendThatWouldBlock)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    ws::SOCKET s = asyncSocket();
    ws::sockaddr_in sa = loopback(server.serverPort());
    WS(connect)(s, reinterpret_cast<ws::sockaddr *>(&sa), sizeof sa);
    EXPECT_EQ(collect(200), (std::vector<std::string>{"CONNECT/0", "WRITE/0"}));
    ASSERT_TRUE(server.hasPendingConnections() || server.waitForNewConnection(1000));
    QTcpSocket *peer = server.nextPendingConnection();
    // With a read buffer of one byte, the peer stops draining, so the socket buffers fill. The
    // loop sends 4096-byte blocks until a send would block.
    peer->setReadBufferSize(1); // reads nothing while nobody looks
    const std::string block(4096, 'w');
    int sent = 0;
    while (WS(send)(s, block.data(), int(block.size()), 0) > 0)
        ++sent;
    EXPECT_EQ(WS(WSAGetLastError)(), ws::WSAEWOULDBLOCK);
    // No FD_WRITE may come while the buffers are still full.
    EXPECT_TRUE(collect(100).empty());
    // Lifting the limit and reading everything drains the buffers, after which exactly one
    // FD_WRITE is expected.
    peer->setReadBufferSize(0);
    QObject::connect(peer, &QTcpSocket::readyRead, peer, [peer] { peer->readAll(); });
    peer->readAll();
    EXPECT_EQ(collect(300), std::vector<std::string>{"WRITE/0"});
    EXPECT_EQ(WS(closesocket)(s), 0);
}

TEST_F(SocketLibrary, ARefusalComesAsFdConnectWithItsError)
{
    std::uint16_t port;
    {
        QTcpServer closed;
        closed.listen(QHostAddress::LocalHost, 0);
        port = closed.serverPort();
    }
    ws::SOCKET s = asyncSocket();
    ws::sockaddr_in sa = loopback(port);
    EXPECT_EQ(WS(connect)(s, reinterpret_cast<ws::sockaddr *>(&sa), sizeof sa), ws::SOCKET_ERROR);
    EXPECT_EQ(WS(WSAGetLastError)(), ws::WSAEWOULDBLOCK);
    // A refusal is reported as one FD_CONNECT carrying 10061, with no FD_CLOSE after it.
    EXPECT_EQ(collect(200), std::vector<std::string>{"CONNECT/10061"});
    EXPECT_EQ(WS(closesocket)(s), 0);
}

TEST_F(SocketLibrary, SendingToAPeerThatResetFailsWithoutKillingTheProcess)
{
    RawServer peer([](int fd) { RawServer::reset(fd); });
    // This socket has no WSAAsyncSelect, so it stays blocking and connect returns 0 directly.
    ws::SOCKET s = WS(socket)(ws::AF_INET, ws::SOCK_STREAM, 0);
    ws::sockaddr_in sa = loopback(peer.port());
    ASSERT_EQ(WS(connect)(s, reinterpret_cast<ws::sockaddr *>(&sa), sizeof sa), 0);
    // Gives the peer's reset time to arrive before the sends.
    RawServer::sleepMs(200);
    const std::string block(1000, 's');
    int result = 0;
    // Up to ten sends are tried, because the first sends may still succeed into the buffer before
    // the reset is noticed.
    for (int i = 0; i < 10 && result != ws::SOCKET_ERROR; ++i)
        result = WS(send)(s, block.data(), int(block.size()), 0);
    EXPECT_EQ(result, ws::SOCKET_ERROR);
    EXPECT_EQ(WS(WSAGetLastError)(), ws::WSAECONNRESET);
    // The next send meets a broken pipe, which must not raise SIGPIPE.
    EXPECT_EQ(WS(send)(s, block.data(), int(block.size()), 0), ws::SOCKET_ERROR);
    EXPECT_EQ(WS(WSAGetLastError)(), ws::WSAECONNRESET);
    EXPECT_EQ(WS(closesocket)(s), 0);
}

TEST_F(SocketLibrary, NamesAndForeignHandles)
{
    ws::hostent *host = WS(gethostbyname)("localhost");
    ASSERT_NE(host, nullptr);
    ASSERT_NE(host->h_addr_list[0], nullptr);
    ws::in_addr first;
    // Copies the first IPv4 address (4 bytes) out of the hostent.
    std::memcpy(&first, host->h_addr_list[0], 4);
    EXPECT_STREQ(WS(inet_ntoa)(first), "127.0.0.1");
    // Each thread has its own result.
    ws::hostent *other = nullptr;
    // A look-up made on another thread must return a different hostent and must not change the
    // text of the first result.
    std::thread([&] { other = WS(gethostbyname)("127.0.0.2"); }).join();
    EXPECT_NE(other, host);
    EXPECT_STREQ(WS(inet_ntoa)(first), "127.0.0.1");

    // Text that is not an address gives INADDR_NONE.
    EXPECT_EQ(WS(inet_addr)("not an address"), ws::INADDR_NONE);
    // Only sockets made here are sockets: standard input is left alone.
    EXPECT_EQ(WS(closesocket)(0), ws::SOCKET_ERROR);
    EXPECT_EQ(WS(WSAGetLastError)(), ws::WSAENOTSOCK);
    char name[101];
    // gethostname fills the buffer with a name that is not empty.
    EXPECT_EQ(WS(gethostname)(name, sizeof name), 0);
    EXPECT_GT(std::strlen(name), 0u);
}
