// WSOCK32.DLL: the Winsock 1.1 entry points the HTTP control uses, over BSD
// sockets, handed out by ordinal through OrdinalEntry. Ordinals the control
// does not use are not here; the control keeps its stubs for them.
//
// Sockets are IPv4 streams; a SOCKET is the descriptor, and only sockets
// made here are accepted (others give WSAENOTSOCK). The last error and the
// results of gethostbyname and inet_ntoa are kept per thread.
#include "winsock.h"

#include "async_select.h"
#include "bsd_socket.h"

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

// extern "C" keeps OrdinalEntry's symbol unmangled so it matches OrdinalEntryName, and default
// visibility exports it even when the library hides other symbols.
#define WSOCK_EXPORT extern "C" __attribute__((visibility("default")))

namespace morvel::wsock {

using namespace winsock;

namespace {

constexpr WORD Version11 = 0x0101;

// Per thread, as Winsock's WSAGetLastError is; startups below is shared by every thread.
thread_local int lastError = 0;
// Count of successful WSAStartup calls not yet matched by WSACleanup; most entry points refuse
// with WSANOTINITIALISED while it is 0.
int startups = 0;

// One entry per open socket: its descriptor and, after a WSAAsyncSelect with some events, the
// notifier watching it.
struct Socket {
    int fd = -1;
    std::unique_ptr<AsyncSelect> async;
};
std::map<SOCKET, Socket> &sockets()
{
    // A function-local static, so the table exists before its first use; it is keyed by the
    // SOCKET, which equals the descriptor.
    static std::map<SOCKET, Socket> table;
    return table;
}

// Returns SOCKET_ERROR so an entry point can set the error and return in one statement.
int failWith(int error)
{
    lastError = error;
    return SOCKET_ERROR;
}

bool started()
{
    if (startups > 0)
        return true;
    lastError = WSANOTINITIALISED;
    return false;
}

// The socket of a handle, with the start-up checked; null sets the error.
Socket *lookup(SOCKET s)
{
    if (!started())
        return nullptr;
    auto it = sockets().find(s);
    if (it == sockets().end()) {
        lastError = WSAENOTSOCK;
        return nullptr;
    }
    return &it->second;
}

bool inetAddress(const sockaddr *name, int namelen, std::uint32_t &address, std::uint16_t &port)
{
    // The buffer must hold a whole sockaddr_in, 16 bytes; a null name or a shorter length gives
    // WSAEFAULT.
    if (!name || namelen < int(sizeof(sockaddr_in))) {
        lastError = WSAEFAULT;
        return false;
    }
    const auto *sin = reinterpret_cast<const sockaddr_in *>(name);
    if (sin->sin_family != AF_INET) {
        lastError = WSAEAFNOSUPPORT;
        return false;
    }
    address = sin->sin_addr.s_addr;
    port = sin->sin_port;
    return true;
}

bool socketOption(int level, int name, bsd::Option &option)
{
    // Only socket-level options are supported; any other level or name makes the caller report
    // WSAENOPROTOOPT.
    if (level != SOL_SOCKET)
        return false;
    switch (name) {
    case SO_KEEPALIVE: option = bsd::Option::KeepAlive; return true;
    case SO_LINGER: option = bsd::Option::Linger; return true;
    case SO_OOBINLINE: option = bsd::Option::OobInline; return true;
    case SO_SNDBUF: option = bsd::Option::SendBuffer; return true;
    case SO_RCVBUF: option = bsd::Option::ReceiveBuffer; return true;
    default: return false;
    }
}

void closeAll()
{
    for (auto &[s, sock] : sockets()) {
        // The notifier goes first, so it never outlives the open descriptor it was built on; close
        // errors are ignored.
        sock.async.reset();
        int error = 0;
        bsd::closeFd(sock.fd, error);
    }
    // Entries are dropped only after the loop, since erasing inside it would invalidate the
    // iterator.
    sockets().clear();
}

// The socket of a handle and the system's name of a Winsock option.
Socket *optionSocket(SOCKET s, int level, int name, bsd::Option &option)
{
    Socket *sock = lookup(s);
    // An unknown handle keeps lookup's error; a known handle with an unsupported option gets
    // WSAENOPROTOOPT.
    if (sock && !socketOption(level, name, option)) {
        lastError = WSAENOPROTOOPT;
        return nullptr;
    }
    return sock;
}

// --- the entry points ---

// The socket of a handle and the IPv4 address a call names.
struct Addressed {
    Socket *sock = nullptr;
    std::uint32_t address = 0;
    std::uint16_t port = 0;
};
bool addressed(SOCKET s, const sockaddr *name, int namelen, Addressed &a)
{
    a.sock = lookup(s);
    // The handle is checked before the address, so a bad handle reports WSANOTINITIALISED or
    // WSAENOTSOCK even when the address is also bad.
    return a.sock && inetAddress(name, namelen, a.address, a.port);
}

int ws_bind(SOCKET s, const sockaddr *name, int namelen)
{
    Addressed a;
    if (!addressed(s, name, namelen, a))
        return SOCKET_ERROR;
    int error = 0;
    return bsd::bindTo(a.sock->fd, a.address, a.port, error) ? 0 : failWith(error);
}

int ws_closesocket(SOCKET s)
{
    Socket *sock = lookup(s);
    if (!sock)
        return SOCKET_ERROR;
    // fd is saved before the erase because erasing destroys the Socket; the handle leaves the
    // table even if close then fails.
    sock->async.reset();
    int fd = sock->fd;
    sockets().erase(s);
    int error = 0;
    return bsd::closeFd(fd, error) ? 0 : failWith(error);
}

int ws_connect(SOCKET s, const sockaddr *name, int namelen)
{
    Addressed a;
    if (!addressed(s, name, namelen, a))
        return SOCKET_ERROR;
    Socket *sock = a.sock;
    int error = 0;
    bool ok = bsd::connectTo(sock->fd, a.address, a.port, error);
    // Without notifications the result passes straight through; a socket made non-blocking by a
    // WSAAsyncSelect with no events gets WSAEWOULDBLOCK here.
    if (!sock->async)
        return ok ? 0 : failWith(error);
    // A socket with notifications learns the outcome through FD_CONNECT,
    // even when the system knew it at once (a refusal on this machine).
    switch (error) {
    // An immediate success is still reported as WSAEWOULDBLOCK, with FD_CONNECT carrying error 0.
    case 0:
        sock->async->connectFinished(0);
        return failWith(WSAEWOULDBLOCK);
    case WSAEWOULDBLOCK:
        sock->async->connectStarted();
        return failWith(WSAEWOULDBLOCK);
    // These failures are final outcomes of the attempt and go to FD_CONNECT; any other error is
    // returned directly.
    case WSAECONNREFUSED:
    case WSAETIMEDOUT:
    case WSAENETUNREACH:
    case WSAEHOSTUNREACH:
        sock->async->connectFinished(error);
        return failWith(WSAEWOULDBLOCK);
    default:
        return failWith(error);
    }
}

int ws_getsockname(SOCKET s, sockaddr *name, int *namelen)
{
    Socket *sock = lookup(s);
    if (!sock)
        return SOCKET_ERROR;
    // namelen must be at least 16 on entry and is set to 16 on return.
    if (!name || !namelen || *namelen < int(sizeof(sockaddr_in)))
        return failWith(WSAEFAULT);
    std::uint32_t address = 0;
    std::uint16_t port = 0;
    int error = 0;
    if (!bsd::localAddress(sock->fd, address, port, error))
        return failWith(error);
    sockaddr_in sin{};
    sin.sin_family = AF_INET;
    sin.sin_port = port;
    sin.sin_addr.s_addr = address;
    std::memcpy(name, &sin, sizeof sin);
    *namelen = sizeof sin;
    return 0;
}

int ws_getsockopt(SOCKET s, int level, int optname, char *optval, int *optlen)
{
    bsd::Option option;
    Socket *sock = optionSocket(s, level, optname, option);
    if (!sock)
        return SOCKET_ERROR;
    // Winsock's linger is two 16-bit fields, 4 bytes, and other options an int; optlen must cover
    // that.
    int need = option == bsd::Option::Linger ? int(sizeof(linger)) : int(sizeof(int));
    if (!optval || !optlen || *optlen < need)
        return failWith(WSAEFAULT);
    int value = 0, seconds = 0, error = 0;
    if (!bsd::getOption(sock->fd, option, value, seconds, error))
        return failWith(error);
    if (option == bsd::Option::Linger) {
        // value becomes 0 or 1 and seconds is cut to 16 bits.
        linger l{winsock::u_short(value ? 1 : 0), winsock::u_short(seconds)};
        std::memcpy(optval, &l, sizeof l);
    } else {
        std::memcpy(optval, &value, sizeof value);
    }
    *optlen = need;
    return 0;
}

winsock::u_short ws_htons(winsock::u_short value)
{
    // Swaps the two bytes: 0x1234 becomes 0x3412.
    return winsock::u_short((value >> 8) | (value << 8));
}

winsock::u_long ws_inet_addr(const char *text)
{
    return text ? bsd::parseDotted(text) : INADDR_NONE;
}

char *ws_inet_ntoa(in_addr address)
{
    // 16 bytes hold the longest dotted address, 15 characters plus the terminator; each call on a
    // thread overwrites that thread's previous result.
    thread_local char text[16];
    std::string dotted = bsd::formatDotted(address.s_addr);
    std::strncpy(text, dotted.c_str(), sizeof text - 1);
    text[sizeof text - 1] = '\0';
    return text;
}

int ws_recv(SOCKET s, char *buf, int len, int flags)
{
    Socket *sock = lookup(s);
    if (!sock)
        return SOCKET_ERROR;
    if (!buf || len < 0)
        return failWith(WSAEFAULT);
    int error = 0;
    // Only MSG_PEEK and MSG_OOB are passed on; other flag bits are ignored.
    long n = bsd::receiveBytes(sock->fd, buf, std::size_t(len), flags & MSG_PEEK, flags & MSG_OOB, error);
    // The notifier is told of every receive, whatever its outcome.
    if (sock->async)
        sock->async->received();
    return n < 0 ? failWith(error) : int(n);
}

int ws_send(SOCKET s, const char *buf, int len, int flags)
{
    Socket *sock = lookup(s);
    if (!sock)
        return SOCKET_ERROR;
    // A null buffer is accepted only with a zero length.
    if ((!buf && len > 0) || len < 0)
        return failWith(WSAEFAULT);
    int error = 0;
    long n = bsd::sendBytes(sock->fd, buf, std::size_t(len), flags & MSG_OOB, flags & MSG_DONTROUTE, error);
    if (n < 0) {
        // Only a would-block failure on a socket with notifications is handed to the notifier.
        if (error == WSAEWOULDBLOCK && sock->async)
            sock->async->sendBlocked();
        return failWith(error);
    }
    return int(n);
}

int ws_setsockopt(SOCKET s, int level, int optname, const char *optval, int optlen)
{
    bsd::Option option;
    Socket *sock = optionSocket(s, level, optname, option);
    if (!sock)
        return SOCKET_ERROR;
    int value = 0, seconds = 0, error = 0;
    if (option == bsd::Option::Linger) {
        // The caller passes Winsock's 4-byte linger; its two fields are copied out for
        // bsd::setOption, which builds the system's struct.
        if (!optval || optlen < int(sizeof(linger)))
            return failWith(WSAEFAULT);
        linger l;
        std::memcpy(&l, optval, sizeof l);
        value = l.l_onoff;
        seconds = l.l_linger;
    } else {
        if (!optval || optlen < int(sizeof(int)))
            return failWith(WSAEFAULT);
        std::memcpy(&value, optval, sizeof value);
    }
    return bsd::setOption(sock->fd, option, value, seconds, error) ? 0 : failWith(error);
}

SOCKET ws_socket(int af, int type, int protocol)
{
    if (!started())
        return INVALID_SOCKET;
    if (af != AF_INET) {
        lastError = WSAEAFNOSUPPORT;
        return INVALID_SOCKET;
    }
    if (type != SOCK_STREAM) {
        lastError = WSAESOCKTNOSUPPORT;
        return INVALID_SOCKET;
    }
    // Protocol 0 chooses the default and 6 is TCP's number; both give the same stream socket.
    if (protocol != 0 && protocol != 6) {
        lastError = WSAEPROTONOSUPPORT;
        return INVALID_SOCKET;
    }
    int error = 0;
    int fd = bsd::openStream(error);
    if (fd < 0) {
        lastError = error;
        return INVALID_SOCKET;
    }
    SOCKET s = SOCKET(fd);
    // operator[] adds the entry with no notifier; the handle handed back is the descriptor itself.
    sockets()[s].fd = fd;
    return s;
}

hostent *ws_gethostbyname(const char *name)
{
    struct Result {
        hostent entry{};
        std::string name;
        std::vector<std::uint32_t> addresses;
        std::vector<char *> list;
        char *noAliases = nullptr;
    };
    // One result per thread; the hostent points into its own strings and vectors, so it stays
    // valid until the next call on the same thread.
    thread_local Result result;
    if (!started())
        return nullptr;
    if (!name) {
        lastError = WSAEFAULT;
        return nullptr;
    }
    int error = bsd::resolveIPv4(name, result.name, result.addresses);
    if (error) {
        lastError = error;
        return nullptr;
    }
    // The pointer list is built only after addresses is complete, since growing that vector could
    // move its elements; each pointer names a 4-byte network-order address, and a null ends the
    // list.
    result.list.clear();
    for (std::uint32_t &a : result.addresses)
        result.list.push_back(reinterpret_cast<char *>(&a));
    result.list.push_back(nullptr);
    result.entry.h_name = result.name.data();
    // noAliases is null, so h_aliases is an empty list.
    result.entry.h_aliases = &result.noAliases;
    result.entry.h_addrtype = AF_INET;
    result.entry.h_length = 4;
    result.entry.h_addr_list = result.list.data();
    return &result.entry;
}

int ws_gethostname(char *name, int namelen)
{
    if (!started())
        return SOCKET_ERROR;
    if (!name || namelen <= 0)
        return failWith(WSAEFAULT);
    int error = 0;
    return bsd::hostName(name, std::size_t(namelen), error) ? 0 : failWith(error);
}

int ws_WSAAsyncSelect(SOCKET s, HWND hwnd, unsigned int message, long events)
{
    Socket *sock = lookup(s);
    if (!sock)
        return SOCKET_ERROR;
    // The new notifier starts in the phase the socket is already in: the old notifier's phase,
    // Connected if a peer exists, otherwise Idle.
    AsyncSelect::Phase phase = AsyncSelect::Phase::Idle;
    if (sock->async)
        phase = sock->async->phase();
    else if (bsd::isConnected(sock->fd))
        phase = AsyncSelect::Phase::Connected;
    // A new call replaces any earlier one, so the old notifier is dropped first.
    sock->async.reset();
    int error = 0;
    // The socket turns non-blocking even when events is 0, which cancels notifications but leaves
    // it non-blocking, as Winsock does.
    if (!bsd::setNonBlocking(sock->fd, error))
        return failWith(error);
    if (events == 0)
        return 0;
    if (!morvel::msgwin::IsWindow(hwnd))
        return failWith(WSAEINVAL);
    sock->async = std::make_unique<AsyncSelect>(s, sock->fd, hwnd, message, events, phase);
    // A notifier that could not start watching the descriptor is discarded and reported as
    // WSAENOBUFS.
    if (!sock->async->watching()) {
        sock->async.reset();
        return failWith(WSAENOBUFS);
    }
    return 0;
}

int ws_WSAGetLastError()
{
    return lastError;
}

void ws_WSASetLastError(int error)
{
    lastError = error;
}

// Nothing here blocks in a way another call could cancel.
int ws_WSACancelBlockingCall()
{
    if (!started())
        return SOCKET_ERROR;
    // WSAEINVAL is Winsock's answer when no blocking call is in progress, which here is always the
    // case.
    return failWith(WSAEINVAL);
}

BOOL ws_WSAIsBlocking()
{
    return 0;
}

int ws_WSAStartup(WORD requested, WSADATA *data)
{
    // Only 1.1 is offered: a request below it is refused, above it gets 1.1.
    int major = requested & 0xff, minor = requested >> 8;
    // requested has the major version in its low byte: 0x0101 is 1.1 and accepted, 0x0001 is 1.0
    // and refused, 0x0002 asks for 2.0 and gets 1.1.
    if (major < 1 || (major == 1 && minor < 1))
        return WSAVERNOTSUPPORTED;
    if (!data)
        return WSAEFAULT;
    std::memset(data, 0, sizeof *data);
    data->wVersion = Version11;
    data->wHighVersion = Version11;
    std::strcpy(data->szDescription, "Morvel Winsock 1.1 over BSD sockets (IPv4)");
    std::strcpy(data->szSystemStatus, "Running");
    // maxSockets is at most 0x7fff, so the cast to 16 bits loses nothing.
    data->iMaxSockets = static_cast<unsigned short>(bsd::maxSockets());
    data->iMaxUdpDg = 65507; // the largest IPv4 UDP payload
    data->lpVendorInfo = nullptr;
    ++startups;
    return 0;
}

int ws_WSACleanup()
{
    if (!started())
        return SOCKET_ERROR;
    // Sockets close only when the last startup is undone: after two startups, the first cleanup
    // leaves them open.
    if (--startups == 0)
        closeAll();
    return 0;
}

} // namespace

} // namespace morvel::wsock

WSOCK_EXPORT void *OrdinalEntry(int ordinal)
{
    using namespace morvel::wsock;
    using namespace winsock;
    // Each pointer is handed out as void *; the caller casts it back to the matching sig type, and
    // ordinals not listed give null.
    switch (ordinal) {
    case ORD_bind: return reinterpret_cast<void *>(&ws_bind);
    case ORD_closesocket: return reinterpret_cast<void *>(&ws_closesocket);
    case ORD_connect: return reinterpret_cast<void *>(&ws_connect);
    case ORD_getsockname: return reinterpret_cast<void *>(&ws_getsockname);
    case ORD_getsockopt: return reinterpret_cast<void *>(&ws_getsockopt);
    case ORD_htons: return reinterpret_cast<void *>(&ws_htons);
    case ORD_inet_addr: return reinterpret_cast<void *>(&ws_inet_addr);
    case ORD_inet_ntoa: return reinterpret_cast<void *>(&ws_inet_ntoa);
    case ORD_recv: return reinterpret_cast<void *>(&ws_recv);
    case ORD_send: return reinterpret_cast<void *>(&ws_send);
    case ORD_setsockopt: return reinterpret_cast<void *>(&ws_setsockopt);
    case ORD_socket: return reinterpret_cast<void *>(&ws_socket);
    case ORD_gethostbyname: return reinterpret_cast<void *>(&ws_gethostbyname);
    case ORD_gethostname: return reinterpret_cast<void *>(&ws_gethostname);
    case ORD_WSAAsyncSelect: return reinterpret_cast<void *>(&ws_WSAAsyncSelect);
    case ORD_WSAGetLastError: return reinterpret_cast<void *>(&ws_WSAGetLastError);
    case ORD_WSASetLastError: return reinterpret_cast<void *>(&ws_WSASetLastError);
    case ORD_WSACancelBlockingCall: return reinterpret_cast<void *>(&ws_WSACancelBlockingCall);
    case ORD_WSAIsBlocking: return reinterpret_cast<void *>(&ws_WSAIsBlocking);
    case ORD_WSAStartup: return reinterpret_cast<void *>(&ws_WSAStartup);
    case ORD_WSACleanup: return reinterpret_cast<void *>(&ws_WSACleanup);
    default: return nullptr;
    }
}
