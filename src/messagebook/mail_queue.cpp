// Filling the queue table from the queue folder, and the texts the window
// shows for a row.
#include "mail_queue.h"

#include "file_lookup.h"
#include "shared_state.h"
#include "text_file.h"
#include "text_helpers.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <tuple>
#include <utility>
#include <vector>

namespace morvel {

namespace {

const QString CrLf = QStringLiteral("\r\n");
const QString FiveBlanks = QStringLiteral("     ");

// Header files in number order (Mail2 before Mail10).
QStringList headerFiles(const QString &folder)
{
    QStringList names;
    for (const QString &path : matchNoCase(folder, QStringLiteral("*.bk0")))
        if (QFileInfo(path).isFile())
            names.append(QFileInfo(path).fileName());
    // Letters, then the number that follows them, then the rest.
    static const QRegularExpression parts(QStringLiteral("^(\\D*)(\\d{0,9})(.*)$"));
    auto key = [](const QString &name) {
        const auto m = parts.match(name);
        return std::make_tuple(m.captured(1).toLower(), m.captured(2).isEmpty() ? -1 : m.captured(2).toInt(),
                               m.captured(3).toLower(), name);
    };
    // Each name's key is worked out once, not at every comparison.
    std::vector<std::pair<decltype(key(QString())), QString>> keyed;
    keyed.reserve(names.size());
    for (const QString &name : names)
        keyed.emplace_back(key(name), name);
    std::sort(keyed.begin(), keyed.end());
    names.clear();
    for (const auto &k : keyed)
        names.append(k.second);
    return names;
}

} // namespace

QString MailQueue::messageBase(int i) const
{
    return folder + u'/' + ParsePath(row(i).file, 2);
}

Result MailQueue::refresh(int &oldCount)
{
    oldCount = QueueCount;
    // The rows' files in lower case, so that each name is looked up once.
    QSet<QString> listed;
    // Names are compared in lower case so that a file differing only in letter case is never given
    // a second row.
    for (int i = 0; i < QueueCount; ++i)
        listed.insert(row(i).file.toLower());
    for (const QString &name : headerFiles(folder)) {
        // New files are no longer added once MaxRows rows are filled, even if more header files
        // exist.
        if (QueueCount >= MaxRows)
            break;
        if (listed.contains(name.toLower()))
            continue;
        QString error;
        const auto lines = readTextLines(folder + u'/' + name, &error);
        // A read failure ends the whole refresh. Rows added before it stay, and QueueCount counts
        // them.
        if (!lines)
            return Result::failure(name + QStringLiteral(": ") + error);
        LineCursor cursor(*lines);
        // A file without the magic line is not put into listed, so it is read again on every
        // refresh.
        if (cursor.atEnd() || cursor.next() != u"MRV_MAILHEADER")
            continue; // not a mail header file: not listed
        QueueRow &r = row(QueueCount++);
        // The row is reset because the slot may still hold old values.
        r = QueueRow{};
        r.file = name;
        listed.insert(name.toLower());
        r.state = QueueState::Queued;
        // Line 5, or the last line of a shorter file.
        QString created = QStringLiteral("MRV_MAILHEADER");
        for (int k = 0; k < 4 && !cursor.atEnd(); ++k)
            created = cursor.next();
        r.created = created.startsWith(u"Created ") ? created.mid(8) : created;
        while (!cursor.atEnd()) {
            const QString line = cursor.next();
            if (line == u"---Book") {
                if (cursor.atEnd())
                    return Result::failure(name + QStringLiteral(": the file ends after \"---Book\"."));
                r.book = cursor.next();
            } else if (line == u"---Headers") {
                while (!cursor.atEnd()) {
                    const QString header = cursor.next();
                    if (header == PartMarker)
                        break;
                    // A later "To: " line replaces an earlier one, across every headers section.
                    if (header.startsWith(u"To: "))
                        r.to = header;
                }
            } else if (line == u"---Sent") {
                if (!cursor.atEnd())
                    r.remark = cursor.next();
            }
        }
    }
    return Result::ok();
}

void MailQueue::clear()
{
    for (QueueRow &r : table_)
        r = QueueRow{};
    QueueCount = 0;
}

QString MailQueue::entryText(int i) const
{
    const QueueRow &r = row(i);
    const QString bookName =
        ParsePath(r.book, 3).toLower() == u"bk" ? ParsePath(r.book, 2) : ParsePath(r.book, 1);
    // mid(4, 80) drops the "To: " prefix and shows at most 80 characters of the addressees.
    return r.state + FiveBlanks + bookName + FiveBlanks + r.to.mid(4, 80) + FiveBlanks + r.created + FiveBlanks +
           r.remark;
}

Result MailQueue::details(int i, QString &text) const
{
    const QueueRow &r = row(i);
    QString out = r.state + FiveBlanks + r.file + CrLf + QStringLiteral("Created ") + r.created + CrLf + r.book +
                  CrLf + r.remark + CrLf;
    // A row whose file is empty (sent or deleted) shows only its summary lines.
    if (!r.file.isEmpty()) {
        QString error;
        const auto lines = readTextLines(folder + u'/' + r.file, &error);
        if (!lines)
            return Result::failure(r.file + QStringLiteral(": ") + error);
        for (qsizetype k = 0; k < lines->size(); ++k) {
            if (lines->at(k) != u"---Headers")
                continue;
            // The inner loop stops on the marker. The outer ++k then steps past it, so every
            // "---Headers" section in the file is shown.
            for (++k; k < lines->size() && lines->at(k) != PartMarker; ++k)
                out += lines->at(k) + CrLf;
        }
    }
    // text is set only on success; after a failure it keeps its old value.
    text = out;
    return Result::ok();
}

void MailQueue::cutLog()
{
    // The oldest characters are dropped, keeping the newest LogLimit of them.
    if (QueueLog.size() > LogLimit)
        QueueLog = QueueLog.right(LogLimit);
}

bool MailQueue::anythingToSend() const
{
    for (int i = 0; i < QueueCount; ++i)
        if (!row(i).file.isEmpty())
            return true;
    return false;
}

} // namespace morvel
