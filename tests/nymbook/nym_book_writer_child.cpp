// A separate process that writes a large nym book, for the test that kills
// a writer part-way: "stop BYTES" stops itself (SIGSTOP) once the file would
// pass BYTES; "whole" writes it all.
#include "nym_book.h"
#include "nym_book_sample.h"
#include "writer_child_limit.h"

#include <cstdlib>
#include <cstring>

morvel::NymBook largeNymBook()
{
    morvel::NymBook book = morvel::test::populatedNymBook();
    for (int b = 1; b <= morvel::NymBlockCount; ++b)
        for (int i = 0; i < morvel::NymChainLength; ++i)
            book.BlockChains[b][i] = QStringLiteral("hop%1-%2     ;Encrypt-Key: a long passphrase").arg(b).arg(i);
    return book;
}

int main(int argc, char **argv)
{
    if (argc < 3)
        return 2;
    const QString path = QString::fromLocal8Bit(argv[1]);
    if (std::strcmp(argv[2], "stop") == 0 && argc > 3)
        morvel::test::stopWhenAFileWouldPass(std::strtoull(argv[3], nullptr, 10));
    const QByteArray bytes =
        morvel::nymBookBytes(largeNymBook(), false, morvel::test::GoldenVersion, morvel::test::GoldenDate);
    return morvel::writeNymBookFile(path, bytes) ? 0 : 3;
}
