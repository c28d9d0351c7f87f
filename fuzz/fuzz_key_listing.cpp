// Fuzzes the reading of PGP's key ring listing file, as the key window reads
// it, and the picker's rules over the key lines found.
#include "fuzz_support.h"
#include "key_listing.h"
#include "text_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace morvel;
    const QString path = fuzz::inputFile(fuzz::bytesOf(data, size), QStringLiteral("KeyList.tmp"));
    const std::optional<QStringList> lines = readTextLines(path);
    if (!lines)
        return 0;
    const KeyListing listing = parseKeyListing(*lines);
    // The key window stores the lines in an array of this size.
    if (listing.keyLines.size() > kMaxKeyLines)
        __builtin_trap();
    for (const QString &line : listing.keyLines)
        if (!isKeyLine(line))
            __builtin_trap();
    if (!listing.keyLines.isEmpty()) {
        const int column = userIdColumn(listing.keyLines.first());
        if (column < 0 || column > listing.keyLines.first().size())
            __builtin_trap();
        (void)pickTextFor(listing.keyLines, column);
        for (const QString &line : listing.keyLines) {
            (void)keyIdOfLine(line);
            (void)textBeforeThreeBlanks(line);
            (void)pickDefaultKey(line);
        }
    }
    (void)ringFromKeysLabel(keysLabel(listing.ringName, int(listing.keyLines.size())));
    return 0;
}
