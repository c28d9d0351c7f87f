// A separate process that writes the Mixmaster list files, for the test that
// kills a writer part-way. "DIR stop BYTES": the write stops itself
// (SIGSTOP) once a file would pass BYTES. The key ring is large, so the stop
// falls inside it.
#include "mix_lists.h"
#include "writer_child_limit.h"

#include <cstdlib>
#include <cstring>

int main(int argc, char **argv)
{
    if (argc < 2)
        return 2;
    const QByteArray list = "newmix newmix@example.org 0123456789abcdef0123456789abcdef 3.0 C\n";
    const QByteArray key = "-----Begin Mix Key-----\n" + QByteArray(60, 'A') + "\n-----End Mix Key-----\n\n";
    if (argc > 3 && std::strcmp(argv[2], "stop") == 0)
        morvel::test::stopWhenAFileWouldPass(std::strtoull(argv[3], nullptr, 10));
    return morvel::writeMixFiles(QString::fromLocal8Bit(argv[1]), list, key.repeated(500)) ? 0 : 3;
}
