// A separate process that writes a large book, for the test that kills a
// writer part-way: "stop BYTES" stops itself (SIGSTOP) once the file would
// pass BYTES, so the test can kill it there; "whole" writes normally.
#include "book_file.h"
#include "book_sample.h"

#include "writer_child_limit.h"

#include <cstdlib>
#include <cstring>

int main(int argc, char **argv)
{
    if (argc < 3)
        return 2;
    morvel::MessageBook book = morvel::test::sampleBook();
    book[morvel::BookField::Text] = QString(200000, u'x');
    if (std::strcmp(argv[2], "stop") == 0 && argc > 3)
        morvel::test::stopWhenAFileWouldPass(std::strtoull(argv[3], nullptr, 10));
    const morvel::Result r =
        morvel::writeBookFile(QString::fromLocal8Bit(argv[1]), book, QStringLiteral("1.3.6"), QDate(2026, 12, 12));
    return r ? 0 : 3;
}
