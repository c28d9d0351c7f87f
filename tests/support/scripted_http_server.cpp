// The scripted HTTP server.
#include "scripted_http_server.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace morvel::test {

namespace {

// Waits up to ms for fd to be readable; false on time-out or stop.
bool readable(int fd, int ms, const std::atomic<bool> &stop)
{
    // Polls in 50 ms slices so that stop_ is seen quickly; ms 30000 gives up to 600 slices.
    for (int waited = 0; waited < ms && !stop; waited += 50) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 50) > 0)
            return true;
    }
    return false;
}

// The body's length, wherever its header stands: a caller's header line
// without a line end runs the Content-Length line on, and the body must
// still be waited for.
std::size_t contentLength(const std::string &head)
{
    // A lowercased copy of the same length makes the search case-blind while its positions still
    // fit head.
    std::string lower(head.size(), '\0');
    std::transform(head.begin(), head.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    const std::size_t at = lower.find("content-length:");
    // 15 is the length of "content-length:"; stoul skips the space, so "Content-Length: 12" gives
    // 12.
    return at == std::string::npos ? 0 : std::stoul(head.substr(at + 15));
}

} // namespace

ScriptedHttpServer::ScriptedHttpServer(std::vector<HttpServerScript> connections)
{
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int on = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    // The port stays 0 in the zeroed address, so the system picks one, and getsockname reads it
    // back.
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr *>(&sa), sizeof sa);
    ::listen(listener_, 4);
    socklen_t len = sizeof sa;
    ::getsockname(listener_, reinterpret_cast<sockaddr *>(&sa), &len);
    port_ = ntohs(sa.sin_port);
    // Scripts are played in order, one per accepted connection; the thread ends early if no client
    // comes within 30 s, on stop, or if accept fails.
    thread_ = std::thread([this, connections = std::move(connections)] {
        for (const HttpServerScript &script : connections) {
            if (!readable(listener_, 30000, stop_))
                return;
            int fd = ::accept(listener_, nullptr, nullptr);
            if (fd < 0)
                return;
            play(fd, script);
            ::close(fd);
        }
    });
}

ScriptedHttpServer::~ScriptedHttpServer()
{
    // Set first so every wait loop in the thread ends, then joined before the listener it polls is
    // closed.
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
    ::close(listener_);
}

std::vector<std::string> ScriptedHttpServer::requests() const
{
    // Returns a copy under the lock because the thread appends while tests read.
    std::lock_guard lock(mutex_);
    return requests_;
}

std::string ScriptedHttpServer::readRequest(int fd)
{
    std::string bytes;
    char buffer[4096];
    std::size_t headEnd = std::string::npos;
    std::size_t want = 0;
    // A request that never ends its head (as the caller wrote it) ends
    // after a short silence.
    while (readable(fd, bytes.empty() ? 10000 : 500, stop_)) {
        ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        bytes.append(buffer, std::size_t(n));
        // The head end is searched once; want is the head, its blank line and the body. Example:
        // "\r\n\r\n" at 100 and Content-Length 5 gives want 109. The substring keeps the last
        // header's line end.
        if (headEnd == std::string::npos && (headEnd = bytes.find("\r\n\r\n")) != std::string::npos)
            want = headEnd + 4 + contentLength(bytes.substr(0, headEnd + 2));
        if (headEnd != std::string::npos && bytes.size() >= want)
            break;
    }
    return bytes;
}

void ScriptedHttpServer::play(int fd, const HttpServerScript &script)
{
    for (const HttpStep &step : script) {
        switch (step.kind) {
        case HttpStep::Request: {
            std::string request = readRequest(fd);
            std::lock_guard lock(mutex_);
            requests_.push_back(std::move(request));
            break;
        }
        case HttpStep::Send:
            ::send(fd, step.bytes.data(), step.bytes.size(), MSG_NOSIGNAL);
            break;
        case HttpStep::SendByBytes:
            for (char ch : step.bytes) {
                ::send(fd, &ch, 1, MSG_NOSIGNAL);
                // The gap follows every byte; sendByBytes defaults it to 1 ms.
                std::this_thread::sleep_for(std::chrono::milliseconds(step.ms));
            }
            break;
        case HttpStep::Pause:
            // Sleeps in 10 ms slices so stop_ ends a long pause early.
            for (int waited = 0; waited < step.ms && !stop_; waited += 10)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            break;
        // This step returns from play, so any steps after it never run.
        case HttpStep::Repeat:
            for (std::size_t at = 0; !stop_;) {
                // Blocks while the client takes nothing; poll so that the
                // server's end is still seen.
                pollfd p{fd, POLLOUT, 0};
                if (::poll(&p, 1, 50) <= 0)
                    continue;
                if (p.revents & (POLLERR | POLLHUP))
                    return;
                // MSG_DONTWAIT makes a full send buffer return EAGAIN, which goes back to the poll
                // rather than blocking.
                ssize_t n = ::send(fd, step.bytes.data() + at, step.bytes.size() - at, MSG_NOSIGNAL | MSG_DONTWAIT);
                if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
                    return;
                if (n > 0) {
                    repeated_ += std::uint64_t(n);
                    // at wraps around the pattern: with 10 bytes, at 7 and 5 sent, at becomes 2.
                    at = (at + std::size_t(n)) % step.bytes.size();
                }
                // The gap comes only after a whole copy of the pattern has gone out.
                if (step.ms > 0 && at == 0)
                    for (int waited = 0; waited < step.ms && !stop_; waited += 10)
                        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(10, step.ms)));
            }
            return;
        case HttpStep::WaitForClose: {
            char sink[4096];
            // Drains and discards until the client closes, an error, 60 s of silence or stop.
            while (readable(fd, 60000, stop_) && ::recv(fd, sink, sizeof sink, 0) > 0) {
            }
            break;
        }
        }
    }
}

} // namespace morvel::test
