// MIME parsing is GMime's; the uudecoding and the file naming are ours.
#include "attachments.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

// GLib names a struct member "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gmime/gmime.h>
#pragma pop_macro("signals")

namespace morvel::mrvdec {

namespace {

// A function-local static's initializer runs once, even if the first calls race, so g_mime_init
// runs once per process.
void initGMime()
{
    static const bool done = [] {
        g_mime_init();
        return true;
    }();
    (void)done;
}

QByteArray lineEnd(const QByteArray &text)
{
    // CRLF when the text contains any CRLF, else LF. Lines the decoder adds use this ending.
    return text.contains("\r\n") ? QByteArray("\r\n") : QByteArray("\n");
}

// Copies a part's content as GMime writes it into a memory stream. A null wrapper gives an empty
// array.
QByteArray streamBytes(GMimeDataWrapper *wrapper)
{
    QByteArray out;
    if (!wrapper)
        return out;
    GMimeStream *mem = g_mime_stream_mem_new();
    g_mime_data_wrapper_write_to_stream(wrapper, mem);
    GByteArray *bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(mem));
    // The bytes are copied out before the stream is released, since the byte array belongs to the
    // stream.
    if (bytes)
        out = QByteArray(reinterpret_cast<const char *>(bytes->data), qsizetype(bytes->len));
    g_object_unref(mem);
    return out;
}

// The state shared by the visitPart callbacks: the target folder, the line end, the result being
// built, and a counter for parts without a file name.
struct MimeWalk {
    QString attachDir;
    QByteArray eol;
    DecodeResult result;
    int unnamed = 0;
};

void visitPart(GMimeObject *, GMimeObject *part, gpointer data)
{
    auto *walk = static_cast<MimeWalk *>(data);
    // Containers are passed over; only leaf parts carry content.
    if (!GMIME_IS_PART(part))
        return;
    GMimePart *leaf = GMIME_PART(part);
    const char *fileName = g_mime_part_get_filename(leaf);
    GMimeContentType *type = g_mime_object_get_content_type(part);
    const bool isText = type && g_mime_content_type_is_type(type, "text", "*");
    // A text part with no file name that is not marked as an attachment becomes body text. Every
    // other leaf is saved as a file.
    if (!fileName && isText && !g_mime_part_is_attachment(leaf)) {
        QByteArray body;
        // Text parts are read through g_mime_text_part_get_text, which returns UTF-8; a null
        // result counts as empty.
        if (GMIME_IS_TEXT_PART(part)) {
            char *utf8 = g_mime_text_part_get_text(GMIME_TEXT_PART(part));
            body = QByteArray(utf8 ? utf8 : "");
            g_free(utf8);
        } else {
            body = streamBytes(g_mime_part_get_content(leaf));
        }
        // Body lines that start like a report line get quoted, so mail text cannot pass for the
        // decoder's own "=====Decrypt:" lines.
        body = quoteReportLookalikes(body);
        walk->result.text += body;
        // Each body ends with a line end, so the next part's text or report starts on a new line.
        if (!body.endsWith('\n'))
            walk->result.text += walk->eol;
        return;
    }
    QString name = fileName ? QString::fromUtf8(fileName) : QString();
    // Nameless parts are numbered per message: attach1.dat, attach2.dat, and so on.
    if (name.isEmpty())
        name = QStringLiteral("attach%1.dat").arg(++walk->unnamed);
    const QString path = attachmentPath(walk->attachDir, name);
    // A refused name leaves an error and a report line, and no file.
    if (path.isEmpty()) {
        walk->result.errors.append(QStringLiteral("Attachment name \"%1\" refused.").arg(name));
        walk->result.text += QByteArray("=====Decrypt: MIME attachment refused (unsafe file name)") + walk->eol;
        return;
    }
    QString written;
    const QString error = saveAttachment(path, streamBytes(g_mime_part_get_content(leaf)), written);
    if (!error.isEmpty()) {
        walk->result.errors.append(QStringLiteral("Attachment %1 not saved: %2").arg(path, error));
        walk->result.text += QByteArray("=====Decrypt: MIME attachment could not be saved") + walk->eol;
        return;
    }
    walk->result.saved.append(written);
    // The report names the path actually written, which may carry a number.
    walk->result.text += reportLine(QStringLiteral("MIME attachment"), written) + walk->eol;
}

// The header section of a text: up to and including the first empty line.
qsizetype headerEnd(const QByteArray &text)
{
    // Returns the offset just past the first line that is blank after trimming, or -1 when no such
    // line ends with LF. "A: b\n\nbody" gives 6.
    for (qsizetype pos = 0; pos < text.size();) {
        qsizetype nl = text.indexOf('\n', pos);
        if (nl < 0)
            return -1;
        const QByteArray line = text.mid(pos, nl - pos).trimmed();
        if (line.isEmpty())
            return nl + 1;
        pos = nl + 1;
    }
    return -1;
}

// The header lines (with their continuation lines and line ends) except
// the MIME ones, and the empty line that ends them.
QList<QByteArray> keptHeaders(const QByteArray &headers)
{
    QList<QByteArray> kept;
    bool dropping = false;
    qsizetype pos = 0;
    while (pos < headers.size()) {
        qsizetype nl = headers.indexOf('\n', pos);
        nl = nl < 0 ? headers.size() : nl + 1;
        const QByteArray line = headers.mid(pos, nl - pos);
        pos = nl;
        // Continuation lines share the fate of the header they belong to.
        if (!line.isEmpty() && (line.at(0) == ' ' || line.at(0) == '\t')) {
            if (!dropping)
                kept.append(line);
            continue;
        }
        const QByteArray lower = line.toLower();
        // Content-* and MIME-Version headers are dropped, ignoring case. The ending empty line
        // does not match and is kept.
        dropping = lower.startsWith("content-") || lower.startsWith("mime-version:");
        if (!dropping)
            kept.append(line);
    }
    return kept;
}

int uuValue(char c)
{
    // The value is the character minus a space, keeping the low six bits, so '`' (64 after
    // subtracting) and ' ' both give 0.
    return (c - ' ') & 0x3F;
}

} // namespace

QString attachmentPath(const QString &attachDir, const QString &rawName)
{
    QString name = rawName;
    // Backslashes count as folder separators, and only the last segment is kept: "..\\x\\a.txt"
    // gives "a.txt".
    name.replace(u'\\', u'/');
    name = name.section(u'/', -1).trimmed();
    // Any control character refuses the whole name.
    for (const QChar c : name)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return {};
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.size() > 200)
        return {};
    const QString dir = QDir(attachDir).absolutePath();
    const QString path = QDir::cleanPath(dir + u'/' + name);
    // The cleaned path's folder must be exactly the attachment folder, or the name is refused.
    if (QFileInfo(path).absolutePath() != QDir::cleanPath(dir))
        return {};
    return path;
}

QByteArray quoteReportLookalikes(const QByteArray &text)
{
    static const QByteArray Marker = "=====Decrypt:";
    QByteArray out;
    out.reserve(text.size());
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf('\n', start);
        end = end < 0 ? text.size() : end + 1;
        // A line starting with the marker gets a '>' in front, so "=====Decrypt: x" becomes
        // ">=====Decrypt: x". Other lines are copied unchanged.
        if (text.mid(start, Marker.size()) == Marker)
            out += '>';
        out += text.mid(start, end - start);
        start = end;
    }
    return out;
}

QByteArray reportLine(const QString &what, const QString &path)
{
    // No line end is added; callers append their own.
    return QByteArray("=====Decrypt: ") + what.toUtf8() + " saved to file " + path.toUtf8();
}

QString numberedName(const QString &path, int number)
{
    // Number 0 is the plain path. Otherwise "_n" goes before the last extension: "/d/a.txt" with 2
    // gives "/d/a_2.txt", and "/d/.rc" (a dot right after the slash) gives "/d/.rc_2".
    if (number == 0)
        return path;
    const qsizetype slash = path.lastIndexOf(u'/');
    const qsizetype dot = path.lastIndexOf(u'.');
    const qsizetype at = dot > slash + 1 ? dot : path.size();
    return path.left(at) + u'_' + QString::number(number) + path.mid(at);
}

QString saveAttachment(const QString &path, const QByteArray &data, QString &written)
{
    // Created exclusively, never through a link: a file of that name (from
    // an earlier mail, or planted) is never replaced; the next free number
    // is taken instead.
    for (int number = 0; number < 1000; ++number) {
        const QString candidate = numberedName(path, number);
        QFile f(candidate);
        // NewOnly makes the open fail when the name already exists, and the new file is readable
        // and writable by its owner only.
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
            // exists() is false for a dangling link, so isSymLink() makes such names also move on
            // to the next number. Any other open failure ends the search with its reason.
            if (QFileInfo(candidate).exists() || QFileInfo(candidate).isSymLink())
                continue;
            return f.errorString();
        }
        // A short write or a failed flush removes the partial file and returns the reason.
        if (f.write(data) != data.size() || !f.flush()) {
            const QString why = f.errorString();
            f.close();
            QFile::remove(candidate);
            return why;
        }
        f.close();
        written = candidate;
        return {};
    }
    // Numbers 0 to 999 are tried in turn.
    return QStringLiteral("every numbered name is taken");
}

DecodeResult decodeMime(const QByteArray &text, const QString &attachDir)
{
    DecodeResult out;
    // The input is returned unchanged unless it is parsed and found worth splitting.
    out.text = text;
    const qsizetype bodyStart = headerEnd(text);
    if (bodyStart < 0)
        return out;
    const QByteArray headers = text.left(bodyStart);
    // Only texts whose header section has a Content-Type line are handed to GMime.
    if (!headers.toLower().contains("content-type:"))
        return out;

    initGMime();
    GMimeStream *stream = g_mime_stream_mem_new_with_buffer(text.constData(), size_t(text.size()));
    GMimeParser *parser = g_mime_parser_new_with_stream(stream);
    GMimeMessage *message = g_mime_parser_construct_message(parser, nullptr);
    g_object_unref(parser);
    g_object_unref(stream);
    if (!message)
        return out;
    GMimeObject *top = g_mime_message_get_mime_part(message);
    // A multipart message is always split. A single part is split only when it has a file name or
    // is not text, so a plain text mail stays as it is.
    bool worth = top && GMIME_IS_MULTIPART(top);
    if (top && GMIME_IS_PART(top)) {
        GMimeContentType *type = g_mime_object_get_content_type(top);
        worth = g_mime_part_get_filename(GMIME_PART(top))
                || !(type && g_mime_content_type_is_type(type, "text", "*"));
    }
    if (worth) {
        MimeWalk walk;
        walk.attachDir = attachDir;
        walk.eol = lineEnd(text);
        // The MIME headers go: the text that follows is no longer MIME.
        for (const QByteArray &h : keptHeaders(headers))
            walk.result.text += h;
        // A single top part is visited directly; a multipart goes through g_mime_message_foreach.
        if (GMIME_IS_PART(top))
            visitPart(nullptr, top, &walk);
        else
            g_mime_message_foreach(message, visitPart, &walk);
        // The rebuilt text replaces the input: the kept headers followed by the parts' text and
        // report lines.
        out = walk.result;
    }
    g_object_unref(message);
    return out;
}

DecodeResult decodeUue(const QByteArray &text, const QString &attachDir)
{
    DecodeResult out;
    const QByteArray eol = lineEnd(text);
    // Lines are split at LF, and a trailing CR is stripped line by line where needed.
    const QList<QByteArray> lines = text.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).endsWith('\r') ? lines.at(i).chopped(1) : lines.at(i);
        const QList<QByteArray> words = line.split(' ');
        // A begin line is "begin", a mode of three or four octal digits, and a name, as in "begin
        // 644 a.bin".
        const bool begins = words.size() >= 3 && words.at(0) == "begin" && words.at(1).size() >= 3
                            && words.at(1).size() <= 4
                            && std::all_of(words.at(1).begin(), words.at(1).end(),
                                           [](char c) { return c >= '0' && c <= '7'; });
        qsizetype endIndex = -1;
        if (begins) {
            // The first later line whose trimmed text is "end" closes the block. Without one, the
            // begin line stays ordinary text.
            for (qsizetype j = i + 1; j < lines.size(); ++j)
                if (lines.at(j).trimmed() == "end") {
                    endIndex = j;
                    break;
                }
        }
        if (endIndex < 0) {
            // The LF is restored after every line but the last, so non-uuencoded text keeps its
            // bytes.
            out.text += lines.at(i);
            if (i + 1 < lines.size())
                out.text += '\n';
            continue;
        }
        QByteArray data;
        for (qsizetype j = i + 1; j < endIndex; ++j) {
            const QByteArray enc = lines.at(j).endsWith('\r') ? lines.at(j).chopped(1) : lines.at(j);
            if (enc.isEmpty())
                continue;
            // The first character gives the byte count of the line. Every four characters make
            // three bytes, missing characters read as 0, and the chunk is cut to the count: '#'
            // gives 3, and one group of four gives exactly those 3 bytes.
            const int count = uuValue(enc.at(0));
            QByteArray chunk;
            for (qsizetype k = 1; k < enc.size() && chunk.size() < count; k += 4) {
                const auto at = [&](qsizetype n) { return n < enc.size() ? uuValue(enc.at(n)) : 0; };
                const int a = at(k), b = at(k + 1), c = at(k + 2), d = at(k + 3);
                chunk += char((a << 2) | (b >> 4));
                chunk += char(((b & 0xF) << 4) | (c >> 2));
                chunk += char(((c & 0x3) << 6) | d);
            }
            data += chunk.left(count);
        }
        // The name is everything after "begin", the mode and the two single blanks, so "begin 644
        // my file.txt" gives "my file.txt".
        const QString name = QString::fromUtf8(line.mid(words.at(0).size() + words.at(1).size() + 2));
        const QString path = attachmentPath(attachDir, name);
        QByteArray report;
        QString written;
        if (path.isEmpty()) {
            out.errors.append(QStringLiteral("Attachment name \"%1\" refused.").arg(name));
            report = "=====Decrypt: UUE attachment refused (unsafe file name)";
        } else if (const QString error = saveAttachment(path, data, written); !error.isEmpty()) {
            out.errors.append(QStringLiteral("Attachment %1 not saved: %2").arg(path, error));
            report = "=====Decrypt: UUE attachment could not be saved";
        } else {
            out.saved.append(written);
            report = reportLine(QStringLiteral("UUE attachment"), written);
        }
        // The whole begin…end block becomes one report line, and i jumps to the end line so that
        // line is used up.
        out.text += report + eol;
        i = endIndex;
    }
    return out;
}

} // namespace morvel::mrvdec
