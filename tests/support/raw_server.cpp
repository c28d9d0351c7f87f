// The test's raw TCP server.
#include "raw_server.h"

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int listenOn(int backlog, int receiveBuffer, std::uint16_t &port)
{
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (receiveBuffer > 0)
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr *>(&sa), sizeof sa);
    ::listen(fd, backlog);
    socklen_t len = sizeof sa;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&sa), &len);
    port = ntohs(sa.sin_port);
    return fd;
}

} // namespace

RawServer::RawServer(std::function<void(int fd)> serve, int receiveBuffer)
{
    listener_ = listenOn(1, receiveBuffer, port_);
    int listener = listener_;
    thread_ = std::thread([listener, serve] {
        int fd = ::accept(listener, nullptr, nullptr);
        if (fd < 0)
            return;
        serve(fd);
    });
}

RawServer RawServer::neverAccepting()
{
    RawServer server;
    server.listener_ = listenOn(0, 0, server.port_);
    return server;
}

bool RawServer::connectionWaiting() const
{
    pollfd p{listener_, POLLIN, 0};
    return ::poll(&p, 1, 0) == 1;
}

RawServer::RawServer(RawServer &&other) noexcept
    : listener_(other.listener_), port_(other.port_), thread_(std::move(other.thread_))
{
    other.listener_ = -1;
}

RawServer::~RawServer()
{
    if (listener_ >= 0)
        ::shutdown(listener_, SHUT_RDWR); // ends an accept still waiting
    if (thread_.joinable())
        thread_.join();
    if (listener_ >= 0)
        ::close(listener_);
}

void RawServer::send(int fd, const std::string &bytes)
{
    ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
}

void RawServer::sleepMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void RawServer::reset(int fd)
{
    linger l{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    ::close(fd);
}

int RawServer::connectTo(std::uint16_t port)
{
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::connect(fd, reinterpret_cast<sockaddr *>(&sa), sizeof sa);
    return fd;
}

void RawServer::closeFd(int fd)
{
    ::close(fd);
}
