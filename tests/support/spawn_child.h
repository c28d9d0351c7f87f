// Starts a child program without a shell and without waiting for it, for
// the tests that stop or kill a writer part-way.
#pragma once

#include <QByteArray>
#include <QList>
#include <spawn.h>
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

} // namespace morvel::test
