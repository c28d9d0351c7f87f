// Fuzzes the nym book reader with a book file of unknown origin, read from
// disk as the window and the book worker open it.
#include "fuzz_support.h"
#include "nym_book.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace morvel;
    const QString path = fuzz::inputFile(fuzz::bytesOf(data, size), QStringLiteral("Fuzz.nbk"));
    const NymBookReadResult read = readNymBookFile(path, NymBook{}, false);
    if (read.status != NymBookReadStatus::Read)
        return 0;
    // What was read writes back as a file the reader takes whole, and the
    // second round gives the same book.
    const QByteArray bytes = nymBookBytes(read.book, false, QStringLiteral("1.3.6"), QDate(2026, 12, 9));
    const QString again = fuzz::inputFile(bytes, QStringLiteral("Again.nbk"));
    const NymBookReadResult back = readNymBookFile(again, NymBook{}, false);
    if (back.status != NymBookReadStatus::Read)
        __builtin_trap();
    const QByteArray twice = nymBookBytes(back.book, false, QStringLiteral("1.3.6"), QDate(2026, 12, 9));
    const NymBookReadResult third = readNymBookFile(fuzz::inputFile(twice, QStringLiteral("Third.nbk")), NymBook{}, false);
    if (third.status != NymBookReadStatus::Read || third.book != back.book)
        __builtin_trap();
    return 0;
}
