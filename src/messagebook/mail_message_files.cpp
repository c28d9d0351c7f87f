// The reader of mail header files, the "---Sent" stamp and the clean-up of
// the mail files after a send.
#include "mail_message_files.h"

#include "date_forms.h"
#include "shared_state.h"
#include "text_file.h"
#include "vb_number.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <atomic>

namespace morvel {

namespace {



// The whole number the line begins with (digits only), 0 when none.
int leadingNumber(const QString &line)
{
    qsizetype n = 0;
    // At most 9 digits are read, so toInt cannot overflow an int. For example, "12 parts" gives
    // 12.
    while (n < line.size() && n < 9 && line.at(n).isDigit())
        ++n;
    return n ? line.left(n).toInt() : 0;
}

void takeHeaderLine(MailHeaderFile &out, const QString &line)
{
    out.headerLines.append(line);
    // The line is split at its first ": ". A line without one is taken whole as the name with an
    // empty value, so it lands in otherHeaders unless it is exactly "To", "CC" and so on.
    const qsizetype cut = line.indexOf(u": ");
    const QString name = cut < 0 ? line : line.left(cut);
    const QString value = cut < 0 ? QString() : line.mid(cut + 2);
    if (name == u"To")
        out.sendTo = value;
    else if (name == u"CC")
        out.cc = value;
    else if (name == u"BCC")
        out.bcc = value;
    else if (name == u"Reply-To")
        out.replyTo = value;
    else if (name == u"Subject")
        out.subject = value;
    else
        out.otherHeaders += line + QStringLiteral("\r\n");
    // Each later "To: " line overwrites the earlier one, so the last one wins.
    if (line.startsWith(u"To: "))
        out.toLine = line.mid(4);
}

} // namespace

QString MailHeaderFile::createdDate() const
{
    return createdLine.startsWith(u"Created ") ? createdLine.mid(8) : QString();
}

Result readMailHeaderFile(const QString &path, MailHeaderFile &out)
{
    // Resetting the output first keeps fields from an earlier read from leaking through. A file
    // without the magic line returns ok with valid still false.
    out = MailHeaderFile();
    QString error;
    const auto lines = readTextLines(path, &error);
    if (!lines)
        return Result::failure(error);
    LineCursor cursor(*lines);
    if (cursor.next() != MailHeaderMagic)
        return Result::ok();
    out.valid = true;
    // The magic line is followed by three skipped lines, so createdLine is the fifth line of the
    // file.
    cursor.skip(3);
    out.createdLine = cursor.next();
    // Every line that is no section line is passed over.
    while (!cursor.atEnd()) {
        const QString line = cursor.next();
        if (line == u"---Book") {
            out.bookName = cursor.next();
        } else if (line == u"---MultiPart") {
            const QString value = cursor.next();
            // parts comes from the leading digits only: "3" gives 3, while "0", "" or "x" give 1.
            // multiPart is clamped to ±1e9 before the int conversion, so a huge value cannot
            // overflow it.
            const int n = leadingNumber(value.trimmed());
            out.parts = n > 0 ? n : 1;
            out.multiPart = int(qBound(-1e9, vbVal(value), 1e9));
        } else if (line == u"---Sent") {
            // Each "---Sent" section overwrites sentLine, so the last stamp is the one kept.
            out.sentLine = cursor.next();
        } else if (line == u"---Headers") {
            // A headers block ends at PartMarker or at the end of the file. After the marker, the
            // outer loop goes on looking for further sections.
            while (!cursor.atEnd()) {
                const QString header = cursor.next();
                if (header == PartMarker)
                    break;
                takeHeaderLine(out, header);
            }
        }
    }
    return Result::ok();
}

QString mailHeaderPath(const QString &base)
{
    return base + QStringLiteral(".bk0");
}

QString mailBodyPath(const QString &base, int parts, int part)
{
    return parts <= 1 ? base + QStringLiteral(".bk1") : base + u'.' + QString::number(part);
}

QString sentStampText(const QDateTime &now)
{
    return mediumDate(now.date()) + QStringLiteral("  ") + longTime(now.time());
}

Result appendSentStamp(const QString &headerPath, const QDateTime &now)
{
    QFile file(headerPath);
    if (!file.open(QIODevice::ReadWrite))
        return Result::failure(file.errorString());
    // Keep the file's last line whole when it lacks its line end.
    QByteArray stamp;
    // The last byte is read back: when it is not "\n", a CR LF is put first. An empty file gets no
    // leading break.
    if (file.size() > 0) {
        file.seek(file.size() - 1);
        if (file.read(1) != "\n")
            stamp += "\r\n";
    }
    stamp += "\r\n\r\n---Sent\r\n" + sentStampText(now).toLatin1() + "\r\n";
    // ReadWrite does not truncate, and writing at the end keeps the existing content.
    file.seek(file.size());
    // A short write is reported as a failure, but the bytes already written stay in the file.
    if (file.write(stamp) != stamp.size())
        return Result::failure(file.errorString());
    return Result::ok();
}

namespace {
// The counter is shared by every index in the process and is atomic so that indexes built on
// different threads count correctly.
std::atomic<int> partListings{0};
} // namespace

MailPartIndex::MailPartIndex(const QString &folder) : folder_(folder)
{
    ++partListings;
    // Only endings of 1 to 9 digits count, so "Letter.1.bak" (ending "bak") is skipped. A name
    // with no dot, or whose only dot comes first, is skipped too.
    static const QRegularExpression digits(QStringLiteral("^\\d{1,9}$"));
    const QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::Files, QDir::Unsorted)) {
        const qsizetype dot = name.lastIndexOf(u'.');
        if (dot <= 0)
            continue;
        const QString ending = name.mid(dot + 1);
        if (digits.match(ending).hasMatch())
            parts_[name.left(dot)].append({ending.toInt(), dir.filePath(name)});
    }
    for (auto &list : parts_)
        std::sort(list.begin(), list.end());
}

int MailPartIndex::listings()
{
    return partListings.load();
}

QStringList MailPartIndex::parts(const QString &base) const
{
    QStringList paths;
    // Only the file name of base is looked up; its folder part is ignored.
    for (const auto &f : parts_.value(QFileInfo(base).fileName()))
        paths.append(f.second);
    return paths;
}

bool MailPartIndex::holdsParts(const QString &base, int count) const
{
    // A message of one part has its body in .bk1, no numbered part.
    if (count <= 1)
        return true;
    // The list is sorted by number: walk it for 1, 2, ... in turn.
    int next = 1;
    // For parts 1, 2, 4 and a count of 3, next goes 1→2→3 and then 4 does not match, so next ends
    // at 3 and the result is false. A duplicate number such as "1" and "01" does not advance next
    // twice.
    for (const auto &f : parts_.value(QFileInfo(base).fileName()))
        if (f.first == next)
            ++next;
    return next > count;
}

QStringList mailPartFiles(const QString &base)
{
    // Each call lists the folder afresh and adds one to listings().
    return MailPartIndex(QFileInfo(base).path()).parts(base);
}

Result deleteMailFiles(const QString &base, const MailPartIndex *index)
{
    // The header first: once it is gone the rest is never sent again.
    QStringList files = {mailHeaderPath(base), base + QStringLiteral(".bk1")};
    files += index ? index->parts(base) : mailPartFiles(base);
    for (const QString &path : files) {
        QFile file(path);
        // A file that is already missing is skipped. A failure leaves that file and every file
        // after it in place.
        if (file.exists() && !file.remove())
            return Result::failure(path + QStringLiteral(": ") + file.errorString());
    }
    return Result::ok();
}

} // namespace morvel
