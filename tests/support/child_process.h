// A child program started without a shell, and a guard that kills and reaps
// it on every way out of a test (for tests that stop or kill a writer
// part-way).
#pragma once

#include <QByteArrayList>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

extern char **environ;

namespace morvel::test {

// Starts program with the arguments; its pid, or -1.
inline pid_t spawnChild(const char *program, const QByteArrayList &arguments)
{
    std::vector<char *> argv{const_cast<char *>(program)};
    for (const QByteArray &a : arguments)
        argv.push_back(const_cast<char *>(a.constData()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, program, nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    return pid;
}

struct ChildGuard {
    pid_t pid;
    ~ChildGuard()
    {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    // The wait status; a child that only stopped stays guarded.
    int wait(int options = 0)
    {
        int status = 0;
        if (waitpid(pid, &status, options) != pid)
            return -1;
        if (!WIFSTOPPED(status))
            pid = -1;
        return status;
    }
};

} // namespace morvel::test
