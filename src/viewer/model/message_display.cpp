/*
 * Turns the bytes of a message file or text file into a MessageDisplay: the envelope lines, the
 * header block, and the body with its mboxrd quoting removed. All text is decoded as UTF-8 when
 * the whole input is valid UTF-8, else as Windows-1252. nextLine is the one line splitter; it
 * records the first line end for both readMessageDisplay and firstLineEnd. paneText,
 * shownMessageText and splitShownText build and split the "\n" text the pane shows, and the save
 * code compares against that text to decide whether the original bytes can be written back.
 */
#include "message_display.h"

#include "mailbox_addresses.h"
#include "mbox_quoting.h"
#include "text_codec.h"
#include "vb_number.h"

namespace morvel {

namespace {

// HeaderText and ShortHeader always use CR LF inside, whatever the file's own line ends; paneText
// converts them for the pane.
const QString CRLF = QStringLiteral("\r\n");
// An entry with no empty line after its headers stops here, and the rest of the file becomes the
// body.
constexpr qsizetype MaxHeaderText = 10000;

// One line from pos on, without its end (CR LF, LF or CR); pos moves past
// the end. ends records the first line end seen.
QByteArray nextLine(const QByteArray &bytes, qsizetype &pos, LineEnds &ends, bool &endSeen)
{
    const qsizetype start = pos;
    while (pos < bytes.size() && bytes[pos] != '\n' && bytes[pos] != '\r')
        ++pos;
    const QByteArray line = bytes.mid(start, pos - start);
    if (pos < bytes.size()) {
        LineEnds seen = LineEnds::Lf;
        if (bytes[pos] == '\r') {
            seen = LineEnds::Cr;
            // CR followed by LF is one CR LF end; a lone CR, also one at the very end of the
            // bytes, counts as Cr.
            if (pos + 1 < bytes.size() && bytes[pos + 1] == '\n') {
                seen = LineEnds::CrLf;
                ++pos;
            }
        }
        ++pos;
        // Only the first end is kept, so a file that mixes ends is saved with its first kind. A
        // last line with no end leaves ends and endSeen unchanged: "abc" gives line "abc" and pos
        // 3.
        if (!endSeen)
            ends = seen;
        endSeen = true;
    }
    return line;
}

void readDecryptorLine(MessageDisplay &m, const QString &line)
{
    m.decryptorLine = line;
    // Skips "From " (5 characters) and the address. For a rest of "2.RBE.7.x more",
    // ConvDecryptNumber is 2, ReplyBlockName is "7.x", and replyBlockSuffix gives " #7".
    const QString rest = line.mid(5 + DecryptorFromAddress.size());
    m.ConvDecryptNumber = vbVal(rest.section(u'.', 0, 0));
    const qsizetype rbe = line.indexOf(QStringLiteral(".RBE."));
    if (rbe >= 0)
        m.ReplyBlockName = line.mid(rbe + 5).section(u' ', 0, 0);
}

} // namespace

QString MessageDisplay::replyBlockSuffix() const
{
    return ReplyBlockName.isEmpty() ? QString() : QStringLiteral(" #") + ReplyBlockName.section(u'.', 0, 0);
}

QString MessageDisplay::statusSuffix() const
{
    // -1 means no decryptor line was read, so the status line gets no suffix.
    if (ConvDecryptNumber == -1)
        return {};
    return QStringLiteral("  [") + vbStr(ConvDecryptNumber).trimmed() + QStringLiteral(" Cv") + replyBlockSuffix()
           + u']';
}

MessageDisplay readMessageDisplay(const QByteArray &bytes)
{
    MessageDisplay m;
    m.utf8 = isValidUtf8(bytes);
    // One invalid UTF-8 byte anywhere in the file makes the envelope, the headers and the body all
    // decode as Windows-1252.
    const auto decode = [&m](const QByteArray &b) { return m.utf8 ? QString::fromUtf8(b) : decodeWindows1252(b); };
    const QString decryptorPrefix = QStringLiteral("From ") + DecryptorFromAddress;

    qsizetype pos = 0;
    bool endSeen = false;
    QString line;
    bool haveLine = false;
    // This stays at the end of the bytes when no header line turns up, which leaves headerBytes
    // and bodyBytes empty.
    qsizetype headerStart = bytes.size();
    // The envelope: empty lines and "From " lines.
    while (pos < bytes.size()) {
        const qsizetype start = pos;
        line = decode(nextLine(bytes, pos, m.lineEnds, endSeen));
        // The first line that is neither empty nor a "From " line opens the header block. It has
        // already been consumed, so it is kept in line for the header loop.
        if (!line.isEmpty() && !line.startsWith(QStringLiteral("From "))) {
            haveLine = true;
            headerStart = start;
            break;
        }
        // The raw bytes are decoded here, so the envelope keeps each line's end as read.
        m.envelope += decode(bytes.mid(start, pos - start));
        if (line.startsWith(decryptorPrefix))
            readDecryptorLine(m, line);
    }
    // The header block: up to and with its empty line, or 10,000 characters.
    m.HeaderText = CRLF;
    if (haveLine) {
        m.HeaderText += line + CRLF;
        // The loop stops after the empty line has been appended, so HeaderText ends in CR LF CR
        // LF. If the cap is reached first, it stops in the middle of the headers.
        while (pos < bytes.size() && !line.isEmpty() && m.HeaderText.size() < MaxHeaderText) {
            line = decode(nextLine(bytes, pos, m.lineEnds, endSeen));
            m.HeaderText += line + CRLF;
        }
    }
    m.headerBytes = bytes.mid(headerStart, pos - headerStart);
    m.bodyBytes = bytes.mid(pos);
    m.Body = decode(mboxrdUnquote(m.bodyBytes));

    for (const QString &key : {QStringLiteral("Subject: "), QStringLiteral("To: "), QStringLiteral("Date: "),
                              QStringLiteral("From: ")}) {
        // Searching for CR LF plus the key finds keys only at a line start. The leading CR LF
        // added to HeaderText makes this work for the first line too.
        const qsizetype at = m.HeaderText.indexOf(CRLF + key);
        if (at < 0)
            continue;
        // Every header line was appended with CR LF, so end is always found.
        const qsizetype end = m.HeaderText.indexOf(CRLF, at + 2);
        m.ShortHeader += m.HeaderText.mid(at + 2, end - at - 2) + CRLF;
    }
    if (m.ShortHeader.isEmpty())
        m.ShortHeader = CRLF;
    return m;
}

MessageDisplay readTextDisplay(const QByteArray &bytes)
{
    MessageDisplay m;
    m.textFile = true;
    m.utf8 = isValidUtf8(bytes);
    m.Body = m.utf8 ? QString::fromUtf8(bytes) : decodeWindows1252(bytes);
    m.bodyBytes = bytes;
    m.lineEnds = firstLineEnd(bytes);
    return m;
}

LineEnds firstLineEnd(const QByteArray &bytes)
{
    qsizetype pos = 0;
    bool endSeen = false;
    // Bytes with no line end at all keep CR LF.
    LineEnds ends = LineEnds::CrLf;
    while (pos < bytes.size() && !endSeen)
        nextLine(bytes, pos, ends, endSeen);
    return ends;
}

QString paneText(const QString &text)
{
    QString out = text;
    // CR LF has to be replaced before a lone CR, or each CR LF would become two "\n".
    out.replace(CRLF, QStringLiteral("\n"));
    out.replace(u'\r', u'\n');
    out.replace(QChar(0x2029), u'\n');
    return out;
}

QString shownMessageText(const MessageDisplay &m, bool allHeaders)
{
    // mid(2) drops HeaderText's leading CR LF. Its closing empty line then separates it from the
    // body; the short header needs the extra CR LF to make that line.
    const QString head = allHeaders ? m.HeaderText.mid(2) : m.ShortHeader + CRLF;
    return paneText(head + m.Body);
}

ShownTextParts splitShownText(const QString &text)
{
    const QString plain = paneText(text);
    const qsizetype at = plain.indexOf(QStringLiteral("\n\n"));
    if (at < 0)
        return {};
    // The header keeps its last "\n" and the body starts after the empty line: "A\n\nB" gives
    // header "A\n" and body "B".
    return {true, plain.left(at + 1), plain.mid(at + 2)};
}

} // namespace morvel
