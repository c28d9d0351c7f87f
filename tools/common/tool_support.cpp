// The shared part of the stand-in programs: own path, marker, job string,
// terminal.
#include "tool_support.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <cstdio>
#include <iostream>
#include <istream>
#include <iterator>
#include <unistd.h>

namespace toolsupport {

// readlink writes no terminating zero, so the length it returns builds the string; a failure gives
// an empty path.
std::string selfExecutable()
{
    char buffer[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

// Returns the part before the last slash: a/b gives a, /x keeps the root /, and a bare name gives
// '.'.
std::string folderOf(const std::string &path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
}

// The tag must be exactly 8 letters or digits; the cast keeps chars above 127 from reaching
// isalnum as negative values.
bool isValidTag(const std::string &tag)
{
    if (tag.size() != 8)
        return false;
    for (char c : tag)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            return false;
    return true;
}

bool pathExists(const std::string &path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// Without O_TRUNC an existing file is left as it is and counts as success; a new one gets mode
// 0600.
bool createFile(const std::string &path)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

bool createMarker(const std::string &folder, const std::string &tag)
{
    return isValidTag(tag) && createFile(folder + "/" + tag + ".TAG");
}

// Writes until all data is out, resuming after partial writes and EINTR; a write of 0 or another
// error gives false, and empty data gives true.
bool writeAll(int fd, std::string_view data)
{
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// explicit_bzero zeroes the bytes even though the string is cleared right after.
void wipe(std::string &secret)
{
    if (!secret.empty())
        explicit_bzero(secret.data(), secret.size());
    secret.clear();
}

// Reads to the end of the stream and drops every trailing CR and LF.
std::string readJobString(std::istream &in)
{
    std::string text(std::istreambuf_iterator<char>(in), {});
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

// Works only with a display set: each PATH folder is tried for x-terminal-emulator before any for
// xterm, and an empty entry, like an unset PATH, means the current folder.
std::string findTerminal()
{
    const char *display = std::getenv("DISPLAY");
    const char *wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!display || !*display) && (!wayland || !*wayland))
        return {};
    const char *path = std::getenv("PATH");
    const std::string searchPath = path ? path : "";
    for (const char *name : {"x-terminal-emulator", "xterm"}) {
        size_t start = 0;
        while (start <= searchPath.size()) {
            size_t end = searchPath.find(':', start);
            if (end == std::string::npos)
                end = searchPath.size();
            const std::string dir = searchPath.substr(start, end - start);
            const std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + name;
            if (::access(candidate.c_str(), X_OK) == 0)
                return candidate;
            start = end + 1;
        }
    }
    return {};
}

// Both streams are flushed first, so pending output reaches its old target before 1 and 2 point to
// /dev/null; if /dev/null can't be opened, nothing changes.
void dropOutput()
{
    const int none = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (none < 0)
        return;
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    ::dup2(none, 1);
    ::dup2(none, 2);
    ::close(none);
}

} // namespace toolsupport
