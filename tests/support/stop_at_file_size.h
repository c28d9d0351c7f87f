// For writer children that a test kills part-way: once the file being
// written would grow past a size, the process stops itself (SIGSTOP) so the
// test can look at it and kill it there.
#pragma once

#include <csignal>
#include <sys/resource.h>

namespace morvel::test {

inline void stopAtFileSize(rlim_t bytes)
{
    std::signal(SIGXFSZ, [](int) { std::raise(SIGSTOP); });
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
}

} // namespace morvel::test
