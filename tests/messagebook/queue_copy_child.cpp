// A separate process that copies a run's mail into the queue, for the test
// that kills it part-way: with a limit above 0 it stops itself (SIGSTOP)
// once a file would pass that many bytes.
#include "mail_queue_files.h"

#include "writer_child_limit.h"

#include <cstdlib>

int main(int argc, char **argv)
{
    if (argc < 4)
        return 2;
    const unsigned long long limit = std::strtoull(argv[3], nullptr, 10);
    if (limit > 0)
        morvel::test::stopWhenAFileWouldPass(limit);
    const morvel::Result r =
        morvel::copyMailFilesToQueue(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
    return r ? 0 : 3;
}
