// Queue numbers, copying into the queue, the sent-parts record and deleting
// a queued message.
#include "mail_queue_files.h"

#include "mail_message_files.h"
#include "text_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

namespace morvel {

namespace {

QString sentPartsPath(const QString &queueBase)
{
    return queueBase + QStringLiteral(".snt");
}

Result readBytes(const QString &path, QByteArray &out)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Result::failure(path + QStringLiteral(": ") + file.errorString());
    out = file.readAll();
    if (file.error() != QFile::NoError)
        return Result::failure(path + QStringLiteral(": ") + file.errorString());
    return Result::ok();
}

} // namespace

int freeQueueNumber(const QString &folder)
{
    // This matches "mail", then 0 or a number from 1 to 9999 without leading zeros, then a dot, in
    // any letter case. So "Mail007.bk0" does not take the number 7.
    static const QRegularExpression queued(QStringLiteral("^mail(0|[1-9]\\d{0,3})\\."),
                                           QRegularExpression::CaseInsensitiveOption);
    QSet<int> taken;
    // Hidden and system files take a number too.
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const auto m = queued.match(name);
        if (m.hasMatch())
            taken.insert(m.captured(1).toInt());
    }
    for (int i = 0; i <= LastQueueNumber; ++i)
        if (!taken.contains(i))
            return i;
    return -1;
}

Result copyMailFilesToQueue(const QString &mailBase, const QString &queueBase)
{
    // Each body keeps its ending: Letter.12 becomes Mail<i>.12.
    QList<std::pair<QString, QString>> bodies;
    if (QFileInfo(mailBase + QStringLiteral(".bk1")).isFile())
        bodies.append({mailBase + QStringLiteral(".bk1"), queueBase + QStringLiteral(".bk1")});
    // For example, base "Letter" has a length of 6, so "Letter.12" keeps ".12" and becomes
    // queueBase + ".12".
    const qsizetype baseLength = QFileInfo(mailBase).fileName().size();
    for (const QString &part : mailPartFiles(mailBase))
        bodies.append({part, queueBase + QFileInfo(part).fileName().mid(baseLength)});

    QStringList copied;
    auto undo = [&copied](const Result &failure) {
        for (const QString &path : copied)
            QFile::remove(path);
        return failure;
    };
    for (const auto &[source, target] : bodies) {
        QByteArray bytes;
        if (Result r = readBytes(source, bytes); !r)
            return undo(r);
        // The target is recorded before it is saved, so a failed save is removed as well.
        copied.append(target);
        if (Result r = savePrivateAtomically(target, bytes); !r)
            return undo(Result::failure(target + QStringLiteral(": ") + r.errorString));
    }
    // The header comes last: until it is in place the queue lists nothing.
    QByteArray header;
    if (Result r = readBytes(mailHeaderPath(mailBase), header); !r)
        return undo(r);
    const QString target = mailHeaderPath(queueBase);
    if (Result r = savePrivateAtomically(target, header); !r)
        return undo(Result::failure(target + QStringLiteral(": ") + r.errorString));
    return Result::ok();
}

int sentPartCount(const QString &queueBase)
{
    QFile file(sentPartsPath(queueBase));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    bool ok = false;
    // Only the first line, up to 32 bytes, is read. Text that is not a number, or that is zero or
    // negative, counts as no parts sent.
    const int n = file.readLine(32).trimmed().toInt(&ok);
    return ok && n > 0 ? n : 0;
}

Result recordSentParts(const QString &queueBase, int parts)
{
    // The record is rewritten whole each time, holding just the new count.
    return saveAtomically(sentPartsPath(queueBase), QByteArray::number(parts) + "\r\n");
}

Result clearSentParts(const QString &queueBase)
{
    QFile record(sentPartsPath(queueBase));
    // A record that does not exist counts as success.
    if (record.exists() && !record.remove())
        return Result::failure(record.fileName() + QStringLiteral(": ") + record.errorString());
    return Result::ok();
}

Result deleteQueuedMail(const QString &queueBase, const MailPartIndex *index)
{
    // When a mail file cannot be deleted, the record stays, so its sent-part count still holds for
    // the files left.
    if (Result r = deleteMailFiles(queueBase, index); !r)
        return r;
    return clearSentParts(queueBase);
}

} // namespace morvel
