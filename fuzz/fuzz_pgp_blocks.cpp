// Fuzzes the decryptor's PGP block finder and the reader of each block's
// session-key packets, over mail text of unknown origin.
#include "fuzz_support.h"
#include "pgp_blocks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace morvel::mrvdec;
    const QByteArray text = morvel::fuzz::bytesOf(data, size);
    const QList<PgpBlock> blocks = findPgpBlocks(text);
    // Blocks lie inside the text, in order, without overlap.
    qsizetype previousEnd = 0;
    for (const PgpBlock &b : blocks) {
        if (b.begin < previousEnd || b.end <= b.begin || b.end > text.size())
            __builtin_trap();
        previousEnd = b.end;
        const BlockKeys keys = blockKeys(text.mid(b.begin, b.end - b.begin));
        for (const QByteArray &id : keys.keyIds)
            if (id.size() != 16)
                __builtin_trap();
    }
    // The packet reader also meets armour that the finder did not cut.
    (void)blockKeys(text);
    return 0;
}
