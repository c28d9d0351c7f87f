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
#include <sys/random.h>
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

std::string randomLetters(size_t count)
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char bytes[16] = {};
    if (::getrandom(bytes, sizeof bytes, 0) < 0)
        for (unsigned char &b : bytes)
            b = static_cast<unsigned char>(std::rand());
    std::string out;
    for (size_t i = 0; i < count && i < sizeof bytes; ++i)
        out += letters[bytes[i] % (sizeof letters - 1)];
    return out;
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
    // What pgp writes may be a plaintext letter or a key: readable by its
    // owner only, from the first byte on, whatever the old file allowed.
    constexpr mode_t mode = 0600;
    // Best a file without a name, which vanishes with the program if it
    // never comes to commit(); a named one where the file system has none
    // or there is no /proc to name it through.
    const bool unnamed = ::access("/proc/self/fd", X_OK) == 0;
    errno = EOPNOTSUPP;
    fd_ = unnamed ? ::open(toolsupport::folderOf(target_).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode) : -1;
    if (fd_ < 0 && (errno == EOPNOTSUPP || errno == EISDIR)) {
        temporary_ = target_ + ".XXXXXX";
        fd_ = ::mkostemp(temporary_.data(), O_CLOEXEC); // made 0600
    }
    if (fd_ < 0)
        temporary_.clear(); // nothing was made under that name
    if (fd_ < 0 || ::fchmod(fd_, mode) != 0) {
        error = std::strerror(errno);
        discard();
        return false;
    }
    failed_ = false;
    return true;
}

bool SaveFile::write(std::string_view data)
{
    if (fd_ < 0 || failed_)
        return false;
    failed_ = !toolsupport::writeAll(fd_, data);
    return !failed_;
}

bool SaveFile::commit()
{
    if (fd_ < 0)
        return false;
    ::fdatasync(fd_);
    bool ok = !failed_;
    if (ok && temporary_.empty()) {
        // The file gets its name: the target's when there is none there
        // yet, else a free one beside it, renamed over the target.
        const std::string self = "/proc/self/fd/" + std::to_string(fd_);
        const auto linkAs = [&self](const std::string &name) {
            return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
        };
        if (!linkAs(target_)) {
            ok = false;
            for (int attempt = 0; attempt < 100 && !ok && errno == EEXIST; ++attempt) {
                temporary_ = target_ + "." + randomLetters(6);
                ok = linkAs(temporary_);
                if (!ok)
                    temporary_.clear();
            }
        }
    }
    // Until the rename a failing close still drops the new content; once
    // the target holds it, closing cannot undo that.
    const bool closed = ::close(fd_) == 0;
    fd_ = -1;
    if (ok && !temporary_.empty())
        ok = closed && std::rename(temporary_.c_str(), target_.c_str()) == 0;
    if (!ok && !temporary_.empty())
        ::unlink(temporary_.c_str());
    temporary_.clear();
    return ok;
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
