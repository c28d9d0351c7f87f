// Starts a child program without a shell and without waiting for it, for
// the tests that stop or kill a writer part-way, and a guard that kills and
// reaps it on every way out of the test.
#pragma once

#include <QByteArray>
#include <QList>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace morvel::test {

// The child's pid, or -1 when it could not be started.
inline pid_t spawnChild(const char *program, const QList<QByteArray> &args)
{
    std::vector<char *> argv{const_cast<char *>(program)};
    for (const QByteArray &a : args)
        argv.push_back(const_cast<char *>(a.constData()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    return posix_spawn(&pid, program, nullptr, nullptr, argv.data(), environ) == 0 ? pid : -1;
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
