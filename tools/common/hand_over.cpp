#include "hand_over.h"
#include "tool_support.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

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
    if (text.empty() || text.size() > 20)
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// When a process started, in clock ticks after boot (field 22 of its stat
// line); empty when there is no such process. With the process id it names
// one process, never a later one that got the same id.
std::string startTime(const std::string &pid)
{
    std::ifstream stat("/proc/" + pid + "/stat");
    std::string line;
    std::getline(stat, line);
    const size_t close = line.rfind(')');
    if (close == std::string::npos)
        return {};
    // Fields from the third (the state) on, after the command's name.
    size_t at = close + 1;
    std::string field;
    for (int index = 3; index <= 22; ++index) {
        while (at < line.size() && line[at] == ' ')
            ++at;
        const size_t end = line.find(' ', at);
        field = line.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (end == std::string::npos && index < 22)
            return {};
        at = end;
    }
    return allDigits(field) ? field : std::string();
}

std::vector<std::string> splitAtColons(const std::string &text)
{
    std::vector<std::string> parts;
    size_t from = 0;
    for (;;) {
        const size_t colon = text.find(':', from);
        parts.push_back(text.substr(from, colon == std::string::npos ? std::string::npos : colon - from));
        if (colon == std::string::npos)
            return parts;
        from = colon + 1;
    }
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
    struct stat st {};
    const std::string inode = ::fstat(readFd_, &st) == 0 ? std::to_string(st.st_ino) : "0";
    const std::string pid = std::to_string(::getpid());
    return pid + ":" + std::to_string(readFd_) + ":" + inode + ":" + startTime(pid);
}

std::optional<std::string> HandOver::takeBack()
{
    if (readFd_ < 0)
        return std::nullopt;
    const int flags = ::fcntl(readFd_, F_GETFL);
    ::fcntl(readFd_, F_SETFL, flags | O_NONBLOCK);
    return readWhole(readFd_);
}

HandOverPipe::HandOverPipe(HandOverPipe &&other) noexcept : fd_(other.fd_), refusal_(std::move(other.refusal_))
{
    other.fd_ = -1;
}

HandOverPipe::~HandOverPipe()
{
    if (fd_ >= 0)
        ::close(fd_);
}

HandOverPipe HandOverPipe::open(const std::string &argument)
{
    HandOverPipe pipe;
    const std::vector<std::string> parts = splitAtColons(argument);
    if (parts.size() != 4 || !allDigits(parts[0]) || !allDigits(parts[1]) || !allDigits(parts[2]) ||
        !allDigits(parts[3])) {
        pipe.refusal_ = "'" + argument + "' is not a hand-over (<pid>:<descriptor>:<pipe>:<start time>)";
        return pipe;
    }
    const std::string &pid = parts[0];
    const std::string &inode = parts[2];
    const std::string &started = parts[3];
    // The launcher that made the pipe, not a later process with its id. A
    // launcher that has ended took its string with it.
    const std::string running = startTime(pid);
    if (running.empty()) {
        pipe.refusal_ = "no process " + pid + " runs to hold a hand-over";
        return pipe;
    }
    if (running != started) {
        pipe.refusal_ = "no process " + pid + " started at " + started + " holds a hand-over";
        return pipe;
    }
    // The descriptor must be the launcher's own anonymous pipe, checked
    // before it is opened: a named FIFO or another pipe is left alone.
    const std::string path = "/proc/" + pid + "/fd/" + parts[1];
    const std::string expected = "pipe:[" + inode + "]";
    char link[PATH_MAX];
    const ssize_t n = ::readlink(path.c_str(), link, sizeof link);
    if (n < 0 && errno == ENOENT)
        return pipe; // the launcher has closed it: the string is gone
    if (n < 0 || std::string(link, static_cast<size_t>(n)) != expected) {
        pipe.refusal_ = "descriptor " + parts[1] + " of process " + pid + " is not the hand-over pipe " + inode;
        return pipe;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat st {};
    if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode) && std::to_string(st.st_ino) == inode &&
        st.st_uid == ::getuid() && startTime(pid) == started) {
        pipe.fd_ = fd;
        return pipe;
    }
    if (fd >= 0) {
        ::close(fd);
        pipe.refusal_ = "descriptor " + parts[1] + " of process " + pid + " is not the hand-over pipe " + inode;
    }
    // It could not be opened: the launcher has ended, which is no fault.
    return pipe;
}

std::optional<std::string> HandOverPipe::take()
{
    if (fd_ < 0)
        return std::nullopt;
    std::optional<std::string> text = readWhole(fd_);
    ::close(fd_);
    fd_ = -1;
    return text;
}

} // namespace toolsupport
