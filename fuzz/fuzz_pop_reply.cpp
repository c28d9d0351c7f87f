// Fuzzes the reading of POP3 replies: the status line, the dot-stuffed
// lines of a multi-line answer (fed whole and in pieces of any size, which
// must give the same text) and the capability list.
#include "fuzz_support.h"
#include "pop_reply.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace morvel;
    if (size < 1)
        return 0;
    const QByteArray all = fuzz::bytesOf(data + 1, size - 1);

    const qsizetype firstEnd = all.indexOf('\n');
    const PopStatusLine status = parsePopStatus(firstEnd < 0 ? QByteArrayView(all) : QByteArrayView(all).first(firstEnd + 1));
    if (status.kind != PopStatusKind::Ok && !status.text.isEmpty())
        __builtin_trap();
    (void)capabilitiesOfferStls(all);

    // Whole.
    QByteArray whole;
    bool wholeEnded = false;
    const qsizetype wholeEnd = unstuffMultiLine(all, 0, whole, wholeEnded);
    if (wholeEnd < 0 || wholeEnd > all.size() || whole.size() > wholeEnd)
        __builtin_trap();

    // The same bytes arriving in pieces; the first byte sets their length.
    const qsizetype piece = qsizetype(data[0] % 32) + 1;
    QByteArray buffer, pieces;
    qsizetype pos = 0;
    bool ended = false;
    for (qsizetype at = 0; at < all.size() && !ended; at += piece) {
        buffer += all.mid(at, piece);
        const qsizetype next = unstuffMultiLine(buffer, pos, pieces, ended);
        if (next < pos || next > buffer.size())
            __builtin_trap();
        pos = next;
    }
    if (ended != wholeEnded || pieces != whole || (ended && pos != wholeEnd))
        __builtin_trap();
    // The "." line ends the answer: what follows it is left for the next one.
    const QByteArrayView taken = QByteArrayView(all).first(wholeEnd);
    if (wholeEnded && !taken.endsWith(".\n") && !taken.endsWith(".\r\n"))
        __builtin_trap();
    return 0;
}
