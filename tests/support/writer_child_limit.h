// For the writer children of the kill tests: a file size limit that stops
// the writer (SIGSTOP) once a file would pass it, so the test can kill it
// there, or that makes the write fail instead.
#pragma once

#include <csignal>
#include <sys/resource.h>

namespace morvel::test {

inline void limitFileSize(rlim_t bytes)
{
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
}

inline void stopWhenAFileWouldPass(rlim_t bytes)
{
    std::signal(SIGXFSZ, [](int) { std::raise(SIGSTOP); });
    limitFileSize(bytes);
}

inline void failWhenAFileWouldPass(rlim_t bytes)
{
    std::signal(SIGXFSZ, SIG_IGN);
    limitFileSize(bytes);
}

// In the test's own process, for as long as it lives: writes that would
// take a file past the size fail (a real failed write, not a pretended one).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &old_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        limitFileSize(bytes);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, previous_);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit old_{};
    void (*previous_)(int) = nullptr;
};

} // namespace morvel::test
