#include "book_start.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace mrvdos {

namespace {

bool writeAll(int fd, const std::string &text)
{
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

std::string folderOfFile(const std::string &path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

} // namespace

bool isBookMode(char mode) { return mode == 'm' || mode == 'M' || mode == 'n' || mode == 'N'; }

int startBookWorker(const std::string &program, const std::string &jobString)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return 1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fds[0], 0);
        ::unsetenv("PGPPASSFD");
        const char *argv[] = {program.c_str(), nullptr};
        ::execv(program.c_str(), const_cast<char *const *>(argv));
        ::_exit(127);
    }
    ::close(fds[0]);
    if (pid < 0) {
        ::close(fds[1]);
        return 1;
    }
    // A worker that ends early must not kill us with SIGPIPE.
    struct sigaction ignore {}, old {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, &old);
    writeAll(fds[1], jobString);
    ::close(fds[1]);
    ::sigaction(SIGPIPE, &old, nullptr);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return 1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

std::string writeHandOver(const std::string &folder, const std::string &jobString)
{
    std::string pattern = folder + "/.mrvbook-XXXXXX";
    if (!::mkdtemp(pattern.data()))
        return {};
    ::chmod(pattern.c_str(), 0700);
    const std::string file = pattern + "/job";
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        ::rmdir(pattern.c_str());
        return {};
    }
    const bool ok = writeAll(fd, jobString);
    ::close(fd);
    if (!ok) {
        dropHandOver(file);
        return {};
    }
    return file;
}

std::optional<std::string> takeHandOver(const std::string &path)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return std::nullopt;
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        text.append(buffer, static_cast<size_t>(n));
    }
    explicit_bzero(buffer, sizeof buffer);
    ::close(fd);
    dropHandOver(path);
    return text;
}

void dropHandOver(const std::string &path)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd >= 0) {
        struct stat st {};
        if (::fstat(fd, &st) == 0 && st.st_size > 0) {
            const std::string zeros(static_cast<size_t>(st.st_size), '\0');
            writeAll(fd, zeros);
            ::fsync(fd);
        }
        ::close(fd);
    }
    ::unlink(path.c_str());
    ::rmdir(folderOfFile(path).c_str());
}

} // namespace mrvdos
