#include "hand_over.h"
#include "tool_support.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace toolsupport {

namespace {

constexpr size_t kDefaultPipeSize = 65536;

// One read with a buffer as large as the pipe takes all it holds (the
// writer is gone, so nothing is still on its way): a second reader finds
// the pipe empty, never a part of the string.
std::optional<std::string> readWhole(int fd)
{
    const int capacity = ::fcntl(fd, F_GETPIPE_SZ);
    std::string buffer(capacity > 0 ? static_cast<size_t>(capacity) : kDefaultPipeSize, '\0');
    ssize_t n = 0;
    do {
        n = ::read(fd, buffer.data(), buffer.size());
    } while (n < 0 && errno == EINTR);
    if (n <= 0) {
        wipe(buffer);
        return std::nullopt;
    }
    std::string text(buffer.data(), static_cast<size_t>(n));
    wipe(buffer);
    return text;
}

bool allDigits(const std::string &text)
{
    if (text.empty() || text.size() > 10)
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

} // namespace

std::optional<HandOver> HandOver::make(const std::string &text)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return std::nullopt;
    // The whole string must fit, so that writing never waits for a reader.
    const int capacity = ::fcntl(fds[1], F_GETPIPE_SZ);
    bool ok = capacity > 0 && (static_cast<size_t>(capacity) > text.size() ||
                               ::fcntl(fds[1], F_SETPIPE_SZ, static_cast<int>(text.size() + 1)) > 0);
    ok = ok && ::fcntl(fds[1], F_SETFL, O_NONBLOCK) == 0 && writeAll(fds[1], text);
    ::close(fds[1]);
    HandOver handOver(fds[0]);
    if (!ok)
        return std::nullopt; // the destructor empties what was written
    return handOver;
}

HandOver::HandOver(HandOver &&other) noexcept : readFd_(other.readFd_)
{
    other.readFd_ = -1;
}

HandOver::~HandOver()
{
    if (readFd_ < 0)
        return;
    if (std::optional<std::string> left = takeBack())
        wipe(*left);
    ::close(readFd_);
}

std::string HandOver::argument() const
{
    return std::to_string(::getpid()) + ":" + std::to_string(readFd_);
}

std::optional<std::string> HandOver::takeBack()
{
    if (readFd_ < 0)
        return std::nullopt;
    const int flags = ::fcntl(readFd_, F_GETFL);
    ::fcntl(readFd_, F_SETFL, flags | O_NONBLOCK);
    return readWhole(readFd_);
}

std::optional<std::string> takeHandOver(const std::string &argument)
{
    const size_t colon = argument.find(':');
    if (colon == std::string::npos)
        return std::nullopt;
    const std::string pid = argument.substr(0, colon);
    const std::string fd = argument.substr(colon + 1);
    if (!allDigits(pid) || !allDigits(fd))
        return std::nullopt;
    const std::string path = "/proc/" + pid + "/fd/" + fd;
    const int in = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (in < 0)
        return std::nullopt;
    // Only a pipe of our own user is a hand-over.
    struct stat st {};
    std::optional<std::string> text;
    if (::fstat(in, &st) == 0 && S_ISFIFO(st.st_mode) && st.st_uid == ::getuid())
        text = readWhole(in);
    ::close(in);
    return text;
}

} // namespace toolsupport
