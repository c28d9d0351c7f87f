// The socket library's calls into the system's BSD sockets.
#include "bsd_socket.h"

#include "bsd_errors.h"
#include "winsock_codes.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace morvel::wsock::bsd {

namespace {

// Records errno as a Winsock error and returns false, so "call == 0 || fail(error)" sets the error
// and yields false in one expression.
bool fail(int &error)
{
    error = winsockErrorFromErrno(errno);
    return false;
}

sockaddr_in inet(std::uint32_t address, std::uint16_t port)
{
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = port;
    sa.sin_addr.s_addr = address;
    return sa;
}

// Translates an option to its SOL_SOCKET name; false only for a value outside the enum, which
// leaves name untouched.
bool optionName(Option option, int &name)
{
    switch (option) {
    case Option::KeepAlive: name = SO_KEEPALIVE; return true;
    case Option::Linger: name = SO_LINGER; return true;
    case Option::OobInline: name = SO_OOBINLINE; return true;
    case Option::SendBuffer: name = SO_SNDBUF; return true;
    case Option::ReceiveBuffer: name = SO_RCVBUF; return true;
    }
    return false;
}

} // namespace

int openStream(int &error)
{
    error = 0;
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        fail(error);
    return fd;
}

bool closeFd(int fd, int &error)
{
    error = 0;
    return ::close(fd) == 0 || fail(error);
}

bool bindTo(int fd, std::uint32_t address, std::uint16_t port, int &error)
{
    error = 0;
    sockaddr_in sa = inet(address, port);
    return ::bind(fd, reinterpret_cast<sockaddr *>(&sa), sizeof sa) == 0 || fail(error);
}

bool connectTo(int fd, std::uint32_t address, std::uint16_t port, int &error)
{
    error = 0;
    sockaddr_in sa = inet(address, port);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&sa), sizeof sa) == 0)
        return true;
    // Translated by winsockErrorFromErrno, EINPROGRESS would become WSAEINPROGRESS, so a started
    // non-blocking connect is mapped to WSAEWOULDBLOCK here instead.
    if (errno == EINPROGRESS) {
        error = winsock::WSAEWOULDBLOCK;
        return false;
    }
    return fail(error);
}

bool setNonBlocking(int fd, int &error)
{
    error = 0;
    // The current flags are read first so that setting O_NONBLOCK keeps every other file status
    // flag.
    int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0)
        return fail(error);
    return ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0 || fail(error);
}

long sendBytes(int fd, const char *data, std::size_t length, bool oob, bool dontRoute, int &error)
{
    error = 0;
    // MSG_NOSIGNAL turns a send on a broken connection into an EPIPE failure instead of a SIGPIPE,
    // and EPIPE maps to WSAECONNRESET.
    int flags = MSG_NOSIGNAL | (oob ? MSG_OOB : 0) | (dontRoute ? MSG_DONTROUTE : 0);
    ssize_t n = ::send(fd, data, length, flags);
    if (n < 0)
        fail(error);
    // n is the count of bytes sent, possibly fewer than length, or -1 with error set.
    return long(n);
}

long receiveBytes(int fd, char *data, std::size_t length, bool peek, bool oob, int &error)
{
    error = 0;
    int flags = (peek ? MSG_PEEK : 0) | (oob ? MSG_OOB : 0);
    ssize_t n = ::recv(fd, data, length, flags);
    if (n < 0)
        fail(error);
    return long(n);
}

bool localAddress(int fd, std::uint32_t &address, std::uint16_t &port, int &error)
{
    error = 0;
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    if (::getsockname(fd, reinterpret_cast<sockaddr *>(&sa), &len) != 0)
        return fail(error);
    // openStream only makes IPv4 sockets, but any other family found here is refused rather than
    // copied into the IPv4 fields.
    if (sa.sin_family != AF_INET) {
        error = winsock::WSAEAFNOSUPPORT;
        return false;
    }
    address = sa.sin_addr.s_addr;
    port = sa.sin_port;
    return true;
}

// getpeername succeeds only when the socket has a connected peer, so no error is recorded; failure
// simply means not connected.
bool isConnected(int fd)
{
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    return ::getpeername(fd, reinterpret_cast<sockaddr *>(&sa), &len) == 0;
}

bool setOption(int fd, Option option, int value, int seconds, int &error)
{
    error = 0;
    int name = 0;
    optionName(option, name);
    // SO_LINGER takes a struct: value 5 with seconds 10 sets linger on (1) for 10 seconds.
    if (option == Option::Linger) {
        ::linger l{value ? 1 : 0, seconds};
        return ::setsockopt(fd, SOL_SOCKET, name, &l, sizeof l) == 0 || fail(error);
    }
    return ::setsockopt(fd, SOL_SOCKET, name, &value, sizeof value) == 0 || fail(error);
}

bool getOption(int fd, Option option, int &value, int &seconds, int &error)
{
    error = 0;
    int name = 0;
    optionName(option, name);
    seconds = 0;
    if (option == Option::Linger) {
        ::linger l{};
        socklen_t len = sizeof l;
        if (::getsockopt(fd, SOL_SOCKET, name, &l, &len) != 0)
            return fail(error);
        value = l.l_onoff;
        seconds = l.l_linger;
        return true;
    }
    socklen_t len = sizeof value;
    return ::getsockopt(fd, SOL_SOCKET, name, &value, &len) == 0 || fail(error);
}

int pendingError(int fd)
{
    int err = 0;
    socklen_t len = sizeof err;
    // If SO_ERROR itself cannot be read, the error of that read is reported; a pending error of 0
    // maps to 0.
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0)
        return winsockErrorFromErrno(errno);
    return winsockErrorFromErrno(err);
}

int unreadBytes(int fd)
{
    int n = 0;
    return ::ioctl(fd, FIONREAD, &n) == 0 ? n : 0;
}

int resolveIPv4(const char *host, std::string &name, std::vector<std::uint32_t> &addresses)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_CANONNAME;
    addrinfo *result = nullptr;
    // errno is cleared first so that an EAI_SYSTEM result without a recorded cause reaches the
    // resolver mapping as 0.
    errno = 0;
    int rc = ::getaddrinfo(host, nullptr, &hints, &result);
    if (rc != 0)
        return winsockErrorFromResolver(rc, errno);
    name = result->ai_canonname ? result->ai_canonname : host;
    addresses.clear();
    for (addrinfo *ai = result; ai; ai = ai->ai_next)
        if (ai->ai_family == AF_INET) {
            std::uint32_t a = reinterpret_cast<sockaddr_in *>(ai->ai_addr)->sin_addr.s_addr;
            bool seen = false;
            for (std::uint32_t b : addresses)
                seen = seen || a == b;
            if (!seen)
                addresses.push_back(a);
        }
    ::freeaddrinfo(result);
    // A name that resolves but yields no IPv4 address reports WSANO_DATA.
    return addresses.empty() ? winsock::WSANO_DATA : 0;
}

bool hostName(char *buffer, std::size_t size, int &error)
{
    error = 0;
    char name[256] = {};
    // Passing one byte less than the buffer leaves its zeroed last byte as a terminator even if
    // the name is truncated.
    if (::gethostname(name, sizeof name - 1) != 0)
        return fail(error);
    // The name and its terminator must fit: "box" needs size 4, and size 3 gives WSAEFAULT.
    if (std::strlen(name) + 1 > size) {
        error = winsock::WSAEFAULT;
        return false;
    }
    std::strcpy(buffer, name);
    return true;
}

std::uint32_t parseDotted(const char *text)
{
    return ::inet_addr(text);
}

std::string formatDotted(std::uint32_t address)
{
    in_addr a{};
    a.s_addr = address;
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &a, text, sizeof text);
    return text;
}

int maxSockets()
{
    rlimit rl{};
    // Capped at 0x7fff, and a failed or unlimited query gives the cap: a limit of 1024 gives 1024,
    // one of 1048576 gives 32767.
    if (::getrlimit(RLIMIT_NOFILE, &rl) != 0 || rl.rlim_cur == RLIM_INFINITY || rl.rlim_cur > 0x7fff)
        return 0x7fff;
    return int(rl.rlim_cur);
}

} // namespace morvel::wsock::bsd
