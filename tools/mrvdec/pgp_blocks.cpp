// The block finder and the reader of the leading session-key packets.
#include "pgp_blocks.h"

namespace morvel::mrvdec {

namespace {

const QByteArray beginLine = "-----BEGIN PGP MESSAGE-----";
const QByteArray endLine = "-----END PGP MESSAGE-----";
const QByteArray signedBeginLine = "-----BEGIN PGP SIGNED MESSAGE-----";
const QByteArray signatureEndLine = "-----END PGP SIGNATURE-----";

// Position 0, or a position right after '\n' or '\r', counts as the start of a line.
bool atLineStart(const QByteArray &text, qsizetype pos)
{
    return pos == 0 || text.at(pos - 1) == '\n' || text.at(pos - 1) == '\r';
}

// The offset just past the next '\n' at or after pos, or the end of the text when the last line
// has no line end.
qsizetype pastLineEnd(const QByteArray &text, qsizetype pos)
{
    const qsizetype nl = text.indexOf('\n', pos);
    return nl < 0 ? text.size() : nl + 1;
}

} // namespace

QList<PgpBlock> findPgpBlocks(const QByteArray &text)
{
    struct Kind {
        QByteArray begin, end;
        bool clearSigned;
    };
    static const Kind kinds[] = {{beginLine, endLine, false}, {signedBeginLine, signatureEndLine, true}};
    // Skips matches that start in the middle of a line, such as an armour line quoted after "> ".
    auto findAtLineStart = [&text](const QByteArray &what, qsizetype from) {
        qsizetype at = text.indexOf(what, from);
        while (at >= 0 && !atLineStart(text, at))
            at = text.indexOf(what, at + 1);
        return at;
    };
    QList<PgpBlock> blocks;
    qsizetype from = 0;
    for (;;) {
        // The first BEGIN line of either kind that has its END line.
        PgpBlock next{-1, -1, false};
        // Keeps the earliest BEGIN line whose END line exists; a BEGIN without an END is passed
        // over, and a later BEGIN of the other kind can still be chosen.
        for (const Kind &k : kinds) {
            const qsizetype b = findAtLineStart(k.begin, from);
            if (b < 0 || (next.begin >= 0 && b > next.begin))
                continue;
            // The END line is looked for only after its own BEGIN line.
            const qsizetype e = findAtLineStart(k.end, b + k.begin.size());
            if (e >= 0)
                next = {b, pastLineEnd(text, e), k.clearSigned};
        }
        if (next.begin < 0)
            break;
        blocks.append(next);
        // The next search starts past this block, so blocks never overlap and a BEGIN line inside
        // a block is never taken as a block of its own.
        from = next.end;
    }
    return blocks;
}

BlockKeys blockKeys(const QByteArray &armoured)
{
    BlockKeys keys;
    // Armour: the BEGIN line, header lines up to an empty line, base64 lines,
    // then the "=" checksum line and the END line.
    const QList<QByteArray> lines = armoured.split('\n');
    QByteArray base64;
    int state = 0; // 0 before BEGIN, 1 headers, 2 data
    for (const QByteArray &raw : lines) {
        const QByteArray line = raw.trimmed();
        if (state == 0) {
            if (line.startsWith(beginLine))
                state = 1;
        } else if (state == 1) {
            // The empty line after the headers starts the data.
            if (line.isEmpty())
                state = 2;
            else if (!line.contains(':')) { // no header lines at all
                state = 2;
                base64 += line;
            }
        } else {
            // The "=" checksum line or a "-----" line ends the base64 data.
            if (line.startsWith('=') || line.startsWith("-----"))
                break;
            base64 += line;
        }
    }
    const QByteArray data = QByteArray::fromBase64(base64);
    qsizetype pos = 0;
    // Walks the packets from the start and stops at the first packet that is not a session-key
    // packet, or at any header it cannot read.
    while (pos < data.size()) {
        const auto c = static_cast<unsigned char>(data.at(pos));
        // A packet header must have its top bit set; anything else is not a packet.
        if (!(c & 0x80))
            break;
        int tag = 0;
        qsizetype len = 0;
        qsizetype body = 0;
        if (c & 0x40) { // new format
            tag = c & 0x3F;
            if (pos + 1 >= data.size())
                break;
            const auto l0 = static_cast<unsigned char>(data.at(pos + 1));
            if (l0 < 192) {
                len = l0;
                body = pos + 2;
            } else if (l0 < 224) {
                if (pos + 2 >= data.size())
                    break;
                // Two-octet length: with l0 = 200 and a next octet of 10, the length is (8 << 8) +
                // 10 + 192 = 2250.
                len = ((l0 - 192) << 8) + static_cast<unsigned char>(data.at(pos + 2)) + 192;
                body = pos + 3;
            } else if (l0 == 255) {
                if (pos + 5 >= data.size())
                    break;
                len = 0;
                // Four big-endian octets follow the 255.
                for (int k = 2; k <= 5; ++k)
                    len = (len << 8) | static_cast<unsigned char>(data.at(pos + k));
                body = pos + 6;
            } else {
                break; // partial lengths only occur in data packets
            }
        } else { // old format
            // In the old format, bits 5 to 2 hold the tag and bits 1 to 0 give 1, 2 or 4 length
            // octets; type 3, of indeterminate length, stops the walk.
            tag = (c >> 2) & 0x0F;
            const int lenType = c & 3;
            if (lenType == 3)
                break;
            const int octets = 1 << lenType;
            if (pos + octets >= data.size())
                break;
            for (int k = 1; k <= octets; ++k)
                len = (len << 8) | static_cast<unsigned char>(data.at(pos + k));
            body = pos + 1 + octets;
        }
        if (tag == 1) { // public-key encrypted session key: version, key id
            // The packet body is one version octet followed by the eight-octet key id; toHex gives
            // 16 digits.
            if (body + 9 > data.size())
                break;
            keys.keyIds.append(data.mid(body + 1, 8).toHex().toUpper());
        } else if (tag == 3) { // symmetric-key encrypted session key
            keys.conventional = true;
        } else {
            break;
        }
        // A length that runs past the data ends the loop at the next test.
        pos = body + len;
    }
    return keys;
}

} // namespace morvel::mrvdec
