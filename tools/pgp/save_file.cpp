// Writing under a temporary name and renaming into place.
#include "save_file.h"
#include "pgp_files.h"
#include "tool_support.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace morvel::pgp {

namespace {

// The file a chain of symbolic links ends at (the path itself when it is
// not a link, or when the chain does not end).
std::string linkTarget(const std::string &path)
{
    std::string current = path;
    for (int depth = 0; depth < 127; ++depth) {
        struct stat st {};
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return current;
        char buffer[PATH_MAX];
        const ssize_t n = ::readlink(current.c_str(), buffer, sizeof buffer - 1);
        if (n < 0)
            return current;
        std::string target(buffer, size_t(n));
        if (target[0] != '/')
            target = toolsupport::folderOf(absolutePath(current)) + "/" + target;
        current = cleanPath(target);
    }
    return path;
}

} // namespace

bool SaveFile::open(std::string &error)
{
    discard();
    struct stat existing {};
    const bool exists = ::stat(path_.c_str(), &existing) == 0;
    if (exists && ::access(path_.c_str(), W_OK) != 0) {
        error = "Existing file " + path_ + " is not writable";
        return false;
    }
    if (exists && S_ISDIR(existing.st_mode)) {
        error = "Filename refers to a directory";
        return false;
    }
    target_ = linkTarget(path_);
    temporary_ = target_ + ".XXXXXX";
    fd_ = ::mkostemp(temporary_.data(), O_CLOEXEC);
    if (fd_ < 0) {
        error = std::strerror(errno);
        temporary_.clear();
        return false;
    }
    // mkostemp makes the file 0600; a new file gets what the umask allows,
    // a replaced one keeps its own permissions.
    if (exists) {
        ::fchmod(fd_, existing.st_mode & 07777);
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd_, 0666 & ~mask);
    }
    failed_ = false;
    return true;
}

bool SaveFile::write(std::string_view data)
{
    if (fd_ < 0 || failed_)
        return false;
    while (!data.empty()) {
        const ssize_t n = ::write(fd_, data.data(), data.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            failed_ = true;
            return false;
        }
        data.remove_prefix(size_t(n));
    }
    return true;
}

bool SaveFile::commit()
{
    if (fd_ < 0)
        return false;
    ::fsync(fd_);
    const bool closed = ::close(fd_) == 0;
    fd_ = -1;
    if (failed_ || !closed || std::rename(temporary_.c_str(), target_.c_str()) != 0) {
        ::unlink(temporary_.c_str());
        temporary_.clear();
        return false;
    }
    temporary_.clear();
    return true;
}

void SaveFile::discard()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    if (!temporary_.empty())
        ::unlink(temporary_.c_str());
    temporary_.clear();
}

} // namespace morvel::pgp
