// The header scan of a message file.
#include "message_header.h"

#include "file_lookup.h"
#include "mailbox_addresses.h"
#include "text_codec.h"
#include "vb_number.h"

#include <QFile>
#include <QFileInfo>

namespace morvel {

namespace {

// Reads a file line by line as a sequential reader does: lines end at
// CR LF, LF or CR, and only as much of the file is read as the lines asked
// for need.
class LineReader {
public:
    // The reader keeps only a reference, so the file must stay open for as long as the reader is
    // used.
    explicit LineReader(QFile &file) : file_(file) {}

    bool atEnd()
    {
        // Filling first means that a buffer read up to its end is not taken as the end of the file
        // while the file still holds bytes.
        fill();
        return pos_ >= buffer_.size() && file_.atEnd();
    }

    QString next()
    {
        qsizetype end = -1;
        for (;;) {
            // Reads further 16384-byte pieces until a line end shows up; a last line with no end
            // takes the rest of the file.
            end = findBreak();
            if (end >= 0 || file_.atEnd())
                break;
            fill(true);
        }
        if (end < 0)
            end = buffer_.size();
        const QByteArray line = buffer_.mid(pos_, end - pos_);
        pos_ = end;
        if (pos_ < buffer_.size() && buffer_.at(pos_) == '\r') {
            ++pos_;
            // A CR at the very end of the buffer pulls in more bytes, so a CR LF split across two
            // reads counts as one end and not as an extra empty line.
            if (pos_ >= buffer_.size())
                fill(true);
            if (pos_ < buffer_.size() && buffer_.at(pos_) == '\n')
                ++pos_;
        } else if (pos_ < buffer_.size()) {
            ++pos_;
        }
        return decodeText(line);
    }

private:
    qsizetype findBreak() const
    {
        for (qsizetype i = pos_; i < buffer_.size(); ++i)
            if (buffer_.at(i) == '\r' || buffer_.at(i) == '\n')
                return i;
        return -1;
    }
    void fill(bool more = false)
    {
        if ((more || pos_ >= buffer_.size()) && !file_.atEnd()) {
            // The unread tail is kept and the next piece appended; a line longer than one piece
            // grows the buffer until its end is found.
            buffer_ = buffer_.mid(pos_) + file_.read(16384);
            pos_ = 0;
        }
    }

    QFile &file_;
    QByteArray buffer_;
    qsizetype pos_ = 0;
};

QString between(const QString &line, QChar open, QChar close)
{
    // The close is searched after the open: for "\"Ann\" <a@b>" with '"' as both, the result is
    // "Ann"; if either mark is missing, the result is empty.
    const qsizetype a = line.indexOf(open);
    if (a < 0)
        return {};
    const qsizetype b = line.indexOf(close, a + 1);
    if (b < 0)
        return {};
    return line.mid(a + 1, b - a - 1);
}

QString headerKey(const QString &line)
{
    // A line without ": " is its own key, so continuation lines match none of the keys below.
    const qsizetype colon = line.indexOf(QStringLiteral(": "));
    return colon < 0 ? line : line.left(colon);
}

} // namespace

bool isTextFileName(const QString &fileName)
{
    const QString ext = messageExtension(fileName);
    // A numeric extension such as "3" marks a text file, as does "txt".
    return ext.compare(u"txt", Qt::CaseInsensitive) == 0 || vbVal(ext) > 0;
}

QString senderName(const QString &fromLine, const AliasTable *aliases)
{
    QString name = between(fromLine, u'"', u'"');
    if (name.isEmpty())
        name = between(fromLine, u'(', u')');
    // An "Anonymous..." name gives way to the address in angle brackets. When that is empty too,
    // the rest of the line after "From: " (6 characters) is used.
    if (name.startsWith(QStringLiteral("Anonymous")))
        name = between(fromLine, u'<', u'>');
    if (name.isEmpty())
        name = fromLine.mid(6);
    if (aliases) {
        for (const auto &row : *aliases) {
            // Rows are scanned in order up to the first empty key; every matching row overwrites
            // name, so the last match wins.
            if (row[0].isEmpty())
                break;
            if (fromLine.contains(row[0], Qt::CaseInsensitive))
                name = row[1];
        }
    }
    return name;
}

Result ParseMessageHeader(MessageRecord &r, const QString &folder, const HeaderScanContext &context)
{
    // Cleared first, so a rescan of a changed file keeps nothing from the earlier scan.
    r.DateText.clear();
    r.MsgType.clear();
    r.Subject.clear();
    r.Sender.clear();
    const QString path = folder + u'/' + r.FileName;
    const QFileInfo info(path);
    // Missing files and folders are typed "ERR" but count as scanned, with no error box; text
    // files below are not read at all.
    if (!info.exists() || info.isDir()) {
        r.MsgType = QStringLiteral("ERR");
        return Result::ok();
    }
    if (isTextFileName(r.FileName)) {
        r.MsgType = QStringLiteral("TXT");
        return Result::ok();
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        r.MsgType = QStringLiteral("ERR");
        return Result::failure(file.errorString());
    }
    const QString ext = messageExtension(r.FileName);
    const bool decrypted = ext.compare(u"ML1", Qt::CaseInsensitive) == 0;
    bool sent = false;
    bool encrypted = false;
    LineReader in(file);

    // A file of nothing but empty lines lists as an empty one.
    QString line;
    // Leading empty lines are skipped. A file of nothing but empty lines leaves empty true, skips
    // the header work, and is typed "Msg" with the plain-text subject further down.
    while (!in.atEnd() && line.isEmpty())
        line = in.next();
    const bool empty = line.isEmpty();

    if (!empty) {
        // Compares 22 characters: "From " is 5, and the first 17 of the sent-copy address follow
        // it.
        sent = line.left(22) == QStringLiteral("From ") + SentCopyFromAddress.left(17);
        QString recipient;
        // Reads up to the empty line that ends the block, or to the end of the file. Keys match
        // exactly, with case, and a repeated key overwrites the earlier one.
        for (;;) {
            const QString key = headerKey(line);
            if (key == u"From")
                r.Sender = senderName(line, context.aliases);
            else if (key == u"Subject")
                r.Subject = line.mid(9);
            else if (key == u"Date")
                r.DateText = line.mid(6);
            else if (key == u"To")
                recipient = line.mid(4);
            if (in.atEnd())
                break;
            line = in.next();
            if (line.isEmpty())
                break;
        }
        // A sent copy lists its recipient in the sender column.
        if (sent && !recipient.isEmpty())
            r.Sender = QStringLiteral("To: ") + recipient;

        // Up to 10 lines after the block are checked: for PGP armour, only in a .ml0 file (case
        // ignored), and for the acknowledgement marker. The first marker ends the loop.
        for (int n = 0; n < 10 && !in.atEnd(); ++n) {
            line = in.next();
            if (ext.compare(u"ml0", Qt::CaseInsensitive) == 0 && line.contains(QStringLiteral("-----BEGIN PGP MESSAGE")))
                encrypted = true;
            if (!line.contains(QStringLiteral("under your pseudonym:")))
                continue;
            const QString tag = line.contains(QStringLiteral("not remailed"), Qt::CaseInsensitive)
                                    ? QStringLiteral("!!!NAK")
                                    : QStringLiteral("---Ack");
            QFile log(context.ackLogPath);
            QByteArray block;
            const bool logging = !context.ackLogPath.isEmpty();
            if (logging) {
                if (!log.open(QIODevice::Append)) {
                    r.MsgType = QStringLiteral("ERR");
                    return Result::failure(log.errorString());
                }
                // Each logged block starts with the message's date line, which separates entries
                // in the log.
                block = QByteArrayLiteral("\r\n\r\n(Date: ") + encodeText(r.DateText) + QByteArrayLiteral(")\r\n");
            }
            // The next 36 lines at most. Non-empty lines not starting with "=" go to the log, and
            // To or Subject lines in them replace the listed sender and subject.
            for (int k = 0; k < 36 && !in.atEnd(); ++k) {
                const QString follow = in.next();
                if (!follow.isEmpty() && !follow.startsWith(u'='))
                    block += encodeText(follow) + QByteArrayLiteral("\r\n");
                if (follow.startsWith(QStringLiteral("To: ")))
                    r.Sender = QStringLiteral("To: ") + follow.mid(4);
                if (follow.startsWith(QStringLiteral("Subject: ")))
                    r.Subject = tag + QStringLiteral(": ") + follow.mid(9);
            }
            // The whole block is written in one call; a short write types the record "ERR". The
            // log closes when log goes out of scope.
            if (logging && log.write(block) != block.size()) {
                r.MsgType = QStringLiteral("ERR");
                return Result::failure(log.errorString());
            }
            if (r.Subject.isEmpty())
                r.Subject = tag + QStringLiteral("Send---");
            break;
        }
        r.MsgType = encrypted ? QStringLiteral("PGP") : QStringLiteral("Msg");
        // A .ML1 file is typed "Dec" even when armour was found.
        if (decrypted)
            r.MsgType = QStringLiteral("Dec");
    }
    if (decrypted) {
        const QFileInfo raw(findNoCase(folder, messageBaseName(r.FileName) + QStringLiteral(".ML0")));
        // The decrypted file sorts by its raw .ML0's date when that is older, so decrypting a
        // message does not move it in a date-sorted list.
        if (raw.exists() && raw.lastModified() < r.FileDate)
            r.FileDate = raw.lastModified();
    }
    if (r.MsgType.isEmpty())
        r.MsgType = QStringLiteral("Msg");
    // A sent copy is typed "Snt" over any type set above, "Dec" included.
    if (sent)
        r.MsgType = QStringLiteral("Snt");
    if (r.Subject.isEmpty()) {
        if (r.MsgType == u"Msg")
            r.Subject = QStringLiteral("---Plain Text Message---");
        else if (r.MsgType == u"Dec")
            r.Subject = QStringLiteral("---Decrypted Message---");
        else if (r.MsgType == u"PGP")
            r.Subject = QStringLiteral("---PGP Message---");
        else if (r.MsgType == u"Snt")
            r.Subject = QStringLiteral("---Sent Message---");
    }
    r.Size = static_cast<double>(info.size());
    return Result::ok();
}

} // namespace morvel
