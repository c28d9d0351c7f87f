// The wipe program: overwrites each named file N times with random bytes,
// flushing each pass to disk, renames it to a random name and removes it.
// Folders and other non-regular files are refused. Exits non-zero when any
// named file could not be wiped.
#include "zap_args.h"
#include "tool_support.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// All messages go to stderr, prefixed with the program name.
void say(const std::string &text) { std::fprintf(stderr, "zapfile: %s\n", text.c_str()); }

bool randomBytes(char *buffer, size_t size)
{
    size_t done = 0;
    while (done < size) {
        // getrandom may fill less than asked, or be interrupted by a signal; the loop repeats
        // until every byte is written.
        const ssize_t n = ::getrandom(buffer + done, size - done, 0);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

std::string randomName(const std::string &folder)
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // Up to 20 tries of 12 characters each. lstat makes even a dangling link count as taken. An
    // empty result means no free name was found, or random bytes were unavailable.
    for (int attempt = 0; attempt < 20; ++attempt) {
        unsigned char raw[12];
        if (!randomBytes(reinterpret_cast<char *>(raw), sizeof raw))
            break;
        std::string name;
        for (unsigned char c : raw)
            name += letters[c % 36];
        const std::string path = folder + "/" + name;
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0)
            return path;
    }
    return {};
}

bool overwrite(const std::string &file, off_t size, int passes)
{
    // O_NOFOLLOW makes the open fail if a symbolic link now stands at the name. Without O_TRUNC
    // the file keeps its size while it is overwritten.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    std::vector<char> buffer(64 * 1024);
    bool ok = true;
    for (int pass = 0; pass < passes && ok; ++pass) {
        // Every pass starts again at offset 0 and covers the size found by lstat.
        if (::lseek(fd, 0, SEEK_SET) != 0) {
            ok = false;
            break;
        }
        off_t left = size;
        while (left > 0 && ok) {
            // A 100000-byte file is written as 65536 bytes, then 34464.
            const size_t chunk = static_cast<size_t>(std::min<off_t>(left, static_cast<off_t>(buffer.size())));
            ok = randomBytes(buffer.data(), chunk) && toolsupport::writeAll(fd, {buffer.data(), chunk});
            left -= static_cast<off_t>(chunk);
        }
        // Each pass is flushed to disk before the next pass starts.
        ok = ok && ::fsync(fd) == 0;
    }
    // The descriptor is closed even after a failed pass.
    return ::close(fd) == 0 && ok;
}

bool zap(const std::string &file, int passes)
{
    struct stat st {};
    if (::lstat(file.c_str(), &st) != 0) {
        say(file + ": " + std::strerror(errno));
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        say(file + ": is a folder, not wiped");
        return false;
    }
    // Because zap uses lstat, a symbolic link is refused here rather than followed.
    if (!S_ISREG(st.st_mode)) {
        say(file + ": not a regular file, not wiped");
        return false;
    }
    if (!overwrite(file, st.st_size, passes)) {
        say(file + ": cannot overwrite: " + std::strerror(errno));
        return false;
    }
    const std::string folder = toolsupport::folderOf(file);
    std::string target = randomName(folder);
    // Renaming hides the old name before removal. If it fails, the file is still removed.
    if (target.empty() || ::rename(file.c_str(), target.c_str()) != 0)
        target = file; // still removed below, under its own name
    if (::unlink(target.c_str()) != 0) {
        say(file + ": overwritten but cannot remove: " + std::strerror(errno));
        return false;
    }
    // Syncing the folder makes the rename and the removal durable; a failure here is not reported.
    if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    std::string error;
    const auto args = zapfile::parseZapArgs(std::vector<std::string>(argv + 1, argv + argc), &error);
    if (!args) {
        say(error);
        // Exit 2 is for a bad command line; exit 1 means some file could not be wiped.
        return 2;
    }
    bool allGone = true;
    for (const std::string &file : args->files)
        allGone = zap(file, args->passes) && allGone;
    return allGone ? 0 : 1;
}
