// A separate process that writes the six page files, for the test that
// kills a writer part-way. "DIR stop BYTES": the write stops itself
// (SIGSTOP) once a file would pass BYTES, so the test can kill it there.
// Pages 0 to 2 are small, page 3 is large, so the stop falls inside page 3.
#include "stats_pages.h"
#include "writer_child_limit.h"

#include <cstdlib>
#include <cstring>

int main(int argc, char **argv)
{
    if (argc < 2)
        return 2;
    morvel::StatsPages pages;
    for (int i = 0; i < morvel::StatsPageCount; ++i)
        pages[i] = QStringLiteral("new page %1\r\n").arg(i).repeated(i == 3 ? 2000 : 10);
    if (argc > 3 && std::strcmp(argv[2], "stop") == 0)
        morvel::test::stopWhenAFileWouldPass(std::strtoull(argv[3], nullptr, 10));
    return morvel::writeStatsPages(QString::fromLocal8Bit(argv[1]), pages) ? 0 : 3;
}
