/*
 * Starts a book worker as a child process and hands it the job string, the signer's passphrase
 * included, through a pipe on its standard input instead of its command line. The parent writes
 * the whole string, closes the pipe so the worker sees end of file, and waits for the worker to
 * end.
 */
#include "book_start.h"
#include "tool_support.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace mrvdos {

bool isBookMode(char mode) { return mode == 'm' || mode == 'M' || mode == 'n' || mode == 'N'; }

int startBookWorker(const std::string &program, const std::string &jobString)
{
    int fds[2];
    // O_CLOEXEC keeps the pipe ends out of the worker; dup2 gives descriptor 0 without that flag,
    // so the read end survives exec as standard input.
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
    toolsupport::writeAll(fds[1], jobString);
    ::close(fds[1]);
    ::sigaction(SIGPIPE, &old, nullptr);
    int status = 0;
    // A wait broken by a signal is repeated.
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return 1;
    // A worker killed by a signal gives 128 plus its number: SIGTERM (15) gives 143.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

} // namespace mrvdos
