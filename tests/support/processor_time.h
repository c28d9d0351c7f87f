// The processor time this process has used, for the checks that a wait
// sleeps instead of spinning.
#pragma once

#include <sys/resource.h>

namespace morvel::test {

inline double processorSeconds()
{
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) + double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

} // namespace morvel::test
