// Fuzzes what retrieval does with a message from the POP3 server: the split
// into header and body, the skip rules, and the mbox escaping of the Inbox
// file, with the input cut into pieces as it may arrive.
#include "fuzz_support.h"
#include "message_file.h"
#include "retrieval_filter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace morvel;
    if (size < 1)
        return 0;
    const QByteArray all = fuzz::bytesOf(data + 1, size - 1);
    const MessageParts parts = splitHeaderBody(all);
    if (parts.header.size() + parts.body.size() > all.size())
        __builtin_trap();
    for (int mode : {RetrieveAll, RetrieveOnlyPgp, RetrieveOnlyContaining})
        (void)skipMessage(mode, QStringLiteral("secret\r\nPGP\r\n"), parts);

    // The first byte sets the piece length.
    const qsizetype piece = qsizetype(data[0] % 64) + 1;
    InboxMessageFile file;
    QByteArray out;
    for (qsizetype at = 0; at < all.size(); at += piece)
        out += file.escape(all.mid(at, piece));
    out += file.flushHeld();
    // Escaping only adds ">" and turns NUL and character 26 into blanks.
    if (out.size() < all.size())
        __builtin_trap();
    if (out.contains('\0') || out.contains('\x1a'))
        __builtin_trap();
    return 0;
}
