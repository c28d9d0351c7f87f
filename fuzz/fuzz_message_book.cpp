// Fuzzes the message book reader with a book file of unknown origin: parse,
// apply to a plain book, write it again and read that back.
#include "book_file.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace morvel;
    const ParsedBook parsed = parseBook(fuzz::bytesOf(data, size));
    if (parsed.status != ParsedBook::Status::Read) {
        if (!parsed.sections.empty()) // a failed read leaves nothing to apply
            __builtin_trap();
        return 0;
    }
    MessageBook book;
    applyBook(parsed, book, {true, QStringLiteral("/work")});
    // Whatever was read, the book written from it reads again.
    if (parseBook(formatBook(book, QStringLiteral("1.3.6"), QDate(2026, 12, 12))).status != ParsedBook::Status::Read)
        __builtin_trap();
    return 0;
}
