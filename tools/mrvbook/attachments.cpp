// GMime first: its headers use words that Qt defines as macros.
#include "mime_library.h"

#include "attachments.h"

#include "attachment_entry.h"

#include "message_book.h"
#include "shared_state.h"
#include "text_helpers.h"

#include <QFileInfo>
#include <QStringConverter>

namespace mrvbook {

namespace {

// Always the first of the returned header lines: serialise puts it before GMime's own headers, and
// composeBody's 8-bit plain path starts with it.
const QString MimeVersion = QStringLiteral("MIME-Version: 1.0");

// The test for "MIME Auto": false on any C0 control byte other than tab, LF, CR and form feed, or
// on DEL. Bytes from 0x80 up pass the loop but must then decode as UTF-8 without error, so 0xC3
// 0xA9 passes while a lone 0xC3 fails. An empty array counts as text.
bool isPlainText(const QByteArray &bytes)
{
    for (char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f')
            return false;
        if (u == 0x7f)
            return false;
    }
    auto decoder = QStringDecoder(QStringDecoder::Utf8);
    (void)decoder.decode(bytes);
    return !decoder.hasError();
}

// True when every byte is below 0x80, and so also for an empty array; it picks both the charset
// and the 7bit encoding of the text part.
bool isAscii(const QByteArray &bytes)
{
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

// The message text as the first part of the multipart. ASCII text gets us-ascii and 7bit; other
// text gets utf-8, then 8bit with eightBit or quoted-printable without it.
GMimeObject *textPart(const MimeLibrary &m, const QByteArray &text, bool eightBit)
{
    GMimeTextPart *part = m.textPartNewWithSubtype("plain");
    m.textPartSetCharset(part, isAscii(text) ? "us-ascii" : "utf-8");
    GMimeStream *stream = m.streamMemNewWithBuffer(text.constData(), size_t(text.size()));
    GMimeDataWrapper *content = m.dataWrapperNewWithStream(stream, GMIME_CONTENT_ENCODING_DEFAULT);
    m.partSetContent(GMIME_PART(part), content);
    m.objectUnref(content);
    m.objectUnref(stream);
    m.partSetContentEncoding(GMIME_PART(part), isAscii(text) ? GMIME_CONTENT_ENCODING_7BIT
                                                       : eightBit   ? GMIME_CONTENT_ENCODING_8BIT
                                                                    : GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE);
    return GMIME_OBJECT(part);
}

// One MIME attachment. The type from mimeTypeOf is split at its slash, so "image/jpeg" gives
// "image" and "jpeg"; only the file name, never a folder, is set as the filename. "MIME 8Bit Text"
// alone gets a utf-8 charset and 8bit; every other MIME encoding goes in base64.
GMimeObject *filePart(const MimeLibrary &m, const ReadyAttachment &a)
{
    const QByteArray type = mimeTypeOf(a.encode, a.bytes).toLatin1();
    const QByteArray major = type.left(type.indexOf('/')), minor = type.mid(type.indexOf('/') + 1);
    GMimePart *part = m.partNewWithType(major.constData(), minor.constData());
    if (a.encode == u"MIME 8Bit Text")
        m.objectSetContentTypeParameter(GMIME_OBJECT(part), "charset", "utf-8");
    GMimeStream *stream = m.streamMemNewWithBuffer(a.bytes.constData(), size_t(a.bytes.size()));
    GMimeDataWrapper *content = m.dataWrapperNewWithStream(stream, GMIME_CONTENT_ENCODING_DEFAULT);
    m.partSetContent(part, content);
    m.objectUnref(content);
    m.objectUnref(stream);
    m.partSetFilename(part, a.fileName.toUtf8().constData());
    m.partSetContentEncoding(part, a.encode == u"MIME 8Bit Text" ? GMIME_CONTENT_ENCODING_8BIT
                                                                        : GMIME_CONTENT_ENCODING_BASE64);
    return GMIME_OBJECT(part);
}

// The object's header lines (each unfolded onto one line) and its body.
ComposedBody serialise(const MimeLibrary &m, GMimeObject *object)
{
    // Unix newlines make the first empty line a plain "\n\n", which is where the headers are split
    // from the body below.
    GMimeFormatOptions *options = m.formatOptionsNew();
    m.formatOptionsSetNewlineFormat(options, GMIME_NEWLINE_FORMAT_UNIX);
    char *text = m.objectToString(object, options);
    m.formatOptionsFree(options);
    const QByteArray all(text);
    m.free(text);
    const qsizetype split = all.indexOf("\n\n");
    ComposedBody out;
    out.headers << MimeVersion;
    // A line starting with a blank or tab continues the header before it and is joined to it with
    // one space, so a folded Content-Type becomes a single entry; empty lines are dropped.
    for (const QByteArray &line : all.left(split).split('\n')) {
        if ((line.startsWith(' ') || line.startsWith('\t')) && !out.headers.isEmpty())
            out.headers.last() += u' ' + QString::fromUtf8(line.trimmed());
        else if (!line.isEmpty())
            out.headers << QString::fromUtf8(line);
    }
    // The body starts after the two newlines the split was found at.
    out.body = all.mid(split + 2);
    return out;
}

} // namespace

// A blank or whitespace-only entry gives no choice. Otherwise the path is what stands left of the
// option separator, the Encrypt: and Sign: fields come from the entry's options, and
// attachmentEncoding picks the encoding.
std::optional<AttachmentChoice> parseAttachmentEntry(const QString &entry)
{
    if (entry.trimmed().isEmpty())
        return std::nullopt;
    AttachmentChoice choice;
    choice.path = morvel::LeftOf(entry, morvel::OptionSeparator).trimmed();
    choice.encrypt = morvel::GetBookField(entry, QStringLiteral("Encrypt: ")).trimmed();
    choice.sign = morvel::GetBookField(entry, QStringLiteral("Sign: ")).trimmed();
    choice.encode = morvel::attachmentEncoding(entry);
    return choice;
}

// Any name with the "MIME " prefix counts, also one mimeTypeOf does not list, which then becomes
// application/octet-stream.
bool isMimeEncoding(const QString &encode)
{
    return encode.startsWith(QStringLiteral("MIME "));
}

bool canMakeMimeParts()
{
    return mimeLibrary() != nullptr;
}

// The bytes matter only for "MIME Auto". Every name not matched here, such as "MIME XXX", and an
// Auto file that fails isPlainText, give application/octet-stream. Every result holds a slash,
// which filePart relies on to split it.
QString mimeTypeOf(const QString &encode, const QByteArray &bytes)
{
    if (encode == u"MIME TXT" || encode == u"MIME 8Bit Text")
        return QStringLiteral("text/plain");
    if (encode == u"MIME JPG")
        return QStringLiteral("image/jpeg");
    if (encode == u"MIME GIF")
        return QStringLiteral("image/gif");
    if (encode == u"MIME HTM" || encode == u"MIME ALT")
        return QStringLiteral("text/html");
    if (encode == u"MIME Auto" && isPlainText(bytes))
        return QStringLiteral("text/plain");
    return QStringLiteral("application/octet-stream");
}

// Each output line covers up to 45 input bytes; every three bytes become four six-bit values plus
// 32, and a zero value is written as a backtick rather than a blank. "Cat" (0x43 0x61 0x74) gives
// the length character '#' (3+32) and "0V%T". A short last group is padded with zero bytes, and
// the line's length character keeps the true count. Empty input gives only the begin line, "`" and
// "end".
QByteArray uuencode(const QString &fileName, const QByteArray &bytes)
{
    auto enc = [](int v) { return char(v ? (v & 0x3f) + 0x20 : '`'); };
    QByteArray out = "begin 644 " + fileName.toUtf8() + '\n';
    for (qsizetype at = 0; at < bytes.size(); at += 45) {
        const QByteArray chunk = bytes.mid(at, 45);
        out += enc(int(chunk.size()));
        for (qsizetype i = 0; i < chunk.size(); i += 3) {
            const auto b0 = static_cast<unsigned char>(chunk[i]);
            const auto b1 = i + 1 < chunk.size() ? static_cast<unsigned char>(chunk[i + 1]) : 0;
            const auto b2 = i + 2 < chunk.size() ? static_cast<unsigned char>(chunk[i + 2]) : 0;
            out += enc(b0 >> 2);
            out += enc(((b0 << 4) | (b1 >> 4)) & 0x3f);
            out += enc(((b1 << 2) | (b2 >> 6)) & 0x3f);
            out += enc(b2 & 0x3f);
        }
        out += '\n';
    }
    return out + "`\nend\n";
}

// Non-MIME attachments are appended to the text in their order. Any single "MIME ALT" makes the
// whole multipart alternative rather than mixed.
ComposedBody composeBody(const QByteArray &text, bool eightBit, const QList<ReadyAttachment> &attachments)
{
    QByteArray plain = text;
    QList<ReadyAttachment> mime;
    bool alternative = false;
    for (const ReadyAttachment &a : attachments) {
        if (isMimeEncoding(a.encode)) {
            mime << a;
            alternative = alternative || a.encode == u"MIME ALT";
            continue;
        }
        // A newline is added only between non-empty text that lacks one and the next attachment,
        // so a text already ending in LF gets no blank line.
        if (!plain.isEmpty() && !plain.endsWith('\n'))
            plain += '\n';
        // Only UUEncode is encoded here; every other non-MIME encoding goes in as its bytes stand.
        plain += a.encode == u"UUEncode" ? uuencode(a.fileName, a.bytes) : a.bytes;
    }
    // Without MIME parts there is no multipart: a 7-bit message gets no header lines at all, an
    // 8-bit one the three that declare UTF-8.
    if (mime.isEmpty()) {
        ComposedBody out;
        out.body = plain;
        if (eightBit)
            out.headers = {MimeVersion, QStringLiteral("Content-Type: text/plain; charset=UTF-8"),
                           QStringLiteral("Content-Transfer-Encoding: 8bit")};
        return out;
    }
    // prepareAttachments refuses MIME parts when the library cannot be loaded
    // (canMakeMimeParts).
    const MimeLibrary &m = *mimeLibrary();
    // The text part always comes first, then each MIME attachment in the order given; the headers
    // of the result come from serialise.
    GMimeMultipart *multipart = m.multipartNewWithSubtype(alternative ? "alternative" : "mixed");
    GMimeObject *first = textPart(m, plain, eightBit);
    m.multipartAdd(multipart, first);
    m.objectUnref(first);
    for (const ReadyAttachment &a : mime) {
        GMimeObject *part = filePart(m, a);
        m.multipartAdd(multipart, part);
        m.objectUnref(part);
    }
    ComposedBody out = serialise(m, GMIME_OBJECT(multipart));
    m.objectUnref(multipart);
    return out;
}

} // namespace mrvbook
