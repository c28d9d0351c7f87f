// Paths, folders and short reads.
#include "pgp_files.h"
#include "pgp_text.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace morvel::pgp {

bool isFile(const std::string &path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Each "." and empty part is dropped, and a ".." removes the name before it; a ".." with nothing
// or only ".." before it is kept. So "a/../../b" gives "../b", "/../x" stays "/../x", and "a/.."
// gives "." through the fallback on the last line.
std::string cleanPath(const std::string &path)
{
    if (path.empty())
        return path;
    const bool absolute = path[0] == '/';
    std::vector<std::string> parts;
    for (const std::string &part : split(path, '/')) {
        if (part == "..") {
            if (!parts.empty() && parts.back() != "..")
                parts.pop_back();
            else
                parts.push_back(part);
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
    }
    std::string out = absolute ? "/" : "";
    for (size_t i = 0; i < parts.size(); ++i)
        out += (i ? "/" : "") + parts[i];
    return out.empty() ? "." : out;
}

std::string absolutePath(const std::string &path)
{
    if (!path.empty() && path[0] == '/')
        return cleanPath(path);
    // If the current folder cannot be read, the error is set and current comes back empty.
    std::error_code ec;
    const std::string current = std::filesystem::current_path(ec).string();
    return cleanPath(path.empty() || path == "." ? current : current + "/" + path);
}

std::string canonicalPath(const std::string &path)
{
    // With a null buffer realpath allocates the result, which must go back through free. It fails
    // when any part of the path is missing.
    char *resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved)
        return {};
    std::string out(resolved);
    std::free(resolved);
    return out;
}

bool sameFile(const std::string &a, const std::string &b)
{
    // Two equal names match even when nothing exists there. Otherwise both must resolve, and an
    // unresolved pair never matches because the first result must be non-empty.
    if (a == b)
        return true;
    const std::string ca = canonicalPath(a);
    return !ca.empty() && ca == canonicalPath(b);
}

bool makePath(const std::string &path)
{
    std::error_code ec;
    // Errors are ignored here; the result is judged by what exists afterwards, so an existing
    // folder gives true and an existing plain file gives false.
    std::filesystem::create_directories(path, ec);
    return std::filesystem::is_directory(path, ec);
}

std::optional<std::string> readStart(const std::string &path, size_t size)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::string data(size, '\0');
    size_t got = 0;
    // Short reads keep the loop going, and EINTR is retried. End of file or a later read error
    // stops it, returning what was read so far rather than nullopt.
    while (got < size) {
        const ssize_t n = ::read(fd, data.data() + got, size - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += size_t(n);
    }
    ::close(fd);
    data.resize(got);
    return data;
}

ScratchFolder::ScratchFolder(const std::string &prefix)
{
    const char *tmp = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset. mkdtemp replaces the six X's in place and makes the folder
    // with mode 0700.
    std::string name = canonicalPath(tmp && *tmp ? tmp : "/tmp") + "/" + prefix + "XXXXXX";
    if (::mkdtemp(name.data()))
        path_ = name;
}

ScratchFolder::~ScratchFolder()
{
    if (path_.empty())
        return;
    std::error_code ec;
    // The error code keeps removal failures from throwing out of the destructor.
    std::filesystem::remove_all(path_, ec);
}

} // namespace morvel::pgp
