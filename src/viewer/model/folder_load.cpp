// Listing a mail folder.
#include "folder_load.h"

#include "clock.h"
#include "date_forms.h"
#include "file_lookup.h"
#include "folder_index.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <algorithm>

namespace morvel {

namespace {

const QChar CR(13);

QString key(const QString &text)
{
    return text.toLower();
}

} // namespace

QList<ScannedMessage> scanMessageFiles(const QString &folder, bool retrievalRunning, const QString &retrievalFile,
                                       bool *full)
{
    const QString writing = QFileInfo(retrievalFile).fileName().toLower();
    struct Pair {
        QFileInfo raw, decrypted;
    };
    QHash<QString, Pair> pairs;
    QStringList order;
    const QFileInfoList files = QDir(folder).entryInfoList({QStringLiteral("*.ml0"), QStringLiteral("*.ml1")},
                                                           QDir::Files | QDir::Hidden, QDir::Name);
    for (const QFileInfo &f : files) {
        const QString ext = f.fileName().right(4).toLower();
        if (ext != u".ml0" && ext != u".ml1")
            continue;
        const bool raw = ext == u".ml0";
        if (raw && retrievalRunning && f.fileName().toLower() == writing)
            continue;
        const QString base = key(messageBaseName(f.fileName()));
        if (!pairs.contains(base))
            order.append(base);
        Pair &p = pairs[base];
        (raw ? p.raw : p.decrypted) = f;
    }
    QList<ScannedMessage> out;
    out.reserve(order.size());
    for (const QString &base : order) {
        const Pair &p = pairs.value(base);
        const QFileInfo &named = p.decrypted.fileName().isEmpty() ? p.raw : p.decrypted;
        const QFileInfo &arrival = p.raw.fileName().isEmpty() ? p.decrypted : p.raw;
        out.append({named.fileName(), messageBaseName(named.fileName()), named.size(), arrival.lastModified()});
    }
    // Newest first before the limit, so a full folder lists its newest mail.
    std::stable_sort(out.begin(), out.end(),
                     [](const ScannedMessage &a, const ScannedMessage &b) { return a.modified > b.modified; });
    if (full)
        *full = out.size() > MaxScannedFiles;
    if (out.size() > MaxScannedFiles)
        out.resize(MaxScannedFiles);
    return out;
}

FolderLoadOutcome FolderStore::LoadFolder(int mode, const FolderLoadContext &ctx)
{
    FolderLoadOutcome outcome;
    const QString folder = ctx.currentFolder;
    QList<MessageRecord> work;
    bool changed = true;
    if (mode == 1) {
        MessageList.clear();
    } else {
        work = MessageList;
        changed = false;
    }

    HeaderScanContext scan;
    scan.aliases = ctx.aliases;
    if (folder.compare(ctx.retrievalInbox, Qt::CaseInsensitive) == 0
        && !existsNoCase(folder, QStringLiteral("acksend.no")))
        scan.ackLogPath = findNoCase(ctx.inboxFolder, QStringLiteral("AckSend.txt"));
    auto readHeader = [&](MessageRecord &r) {
        ++headerReads;
        const Result read = ParseMessageHeader(r, folder, scan);
        if (!read)
            outcome.notices.append({QStringLiteral("An error occurred reading a message.") + CR + read.errorString,
                                    16, QStringLiteral("Scan Message Error")});
    };

    // The index: a bad first line means the file is not ours; it goes.
    FolderIndexRead index = readFolderIndex(folder);
    if (index.badHeader) {
        QFile::remove(findNoCase(folder, FolderIndexName));
        index.records.clear();
    }
    QHash<QString, int> recordByBase;
    for (int i = static_cast<int>(index.records.size()) - 1; i >= 0; --i)
        recordByBase.insert(key(messageBaseName(index.records.at(i).FileName)), i);

    if (!QFileInfo(folder).isDir()) {
        outcome.notices.append({QStringLiteral("An error occurred updating the mail index.") + CR
                                    + QStringLiteral("Path not found: ") + folder,
                                16, QStringLiteral("Index Update Error")});
    } else {
        bool full = false;
        const QList<ScannedMessage> files = scanMessageFiles(folder, ctx.retrievalRunning, ctx.retrievalFile, &full);
        if (full)
            outcome.notices.append({QStringLiteral("Too many messages in this folder."), 48,
                                    QStringLiteral("Unable to Read All Messages")});
        const bool inboxRoot = folder == ctx.inboxFolder;
        for (const ScannedMessage &f : files) {
            if (work.size() >= MaxListedMessages) {
                outcome.notices.append({QStringLiteral("Too many messages in this folder."), 48,
                                        QStringLiteral("Unable to Display All Messages")});
                break;
            }
            const auto listed = std::find_if(work.begin(), work.end(), [&](const MessageRecord &r) {
                return messageBaseName(r.FileName).compare(f.baseName, Qt::CaseInsensitive) == 0;
            });
            if (listed != work.end()) {
                if (listed->FileName != f.fileName) {
                    listed->FileName = f.fileName;
                    listed->MsgType.clear();
                    const bool shown = listed->Flags.startsWith(u'!');
                    if (mode == 0 && !changed) {
                        readHeader(*listed);
                        if (!shown)
                            listed->Flags = QStringLiteral("*");
                        const int row = static_cast<int>(listed - work.begin());
                        MessageList[row] = *listed;
                        outcome.redrawn.append(row);
                    } else if (!shown) {
                        listed->Flags = QStringLiteral("*");
                    }
                }
                continue;
            }
            QDateTime sortDate = f.modified;
            const MessageRecord *usable = nullptr;
            const auto rec = recordByBase.constFind(key(f.baseName));
            if (rec != recordByBase.constEnd()) {
                const MessageRecord &r = index.records.at(*rec);
                sortDate = r.FileDate;
                // A record serves only the very file it was read from.
                if (r.FileName.compare(f.fileName, Qt::CaseInsensitive) == 0 && static_cast<qint64>(r.Size) == f.size)
                    usable = &r;
            }
            MessageRecord entry;
            if (usable) {
                entry = *usable;
                entry.FileName = f.fileName;
                if (entry.Flags.startsWith(u'!'))
                    entry.Flags = QStringLiteral("*");
            } else {
                entry.FileName = f.fileName;
                entry.Flags = inboxRoot ? QStringLiteral("*") : QStringLiteral(" ");
            }
            entry.FileDate = sortDate;
            work.append(entry);
            changed = true;
        }
    }

    if (changed)
        for (MessageRecord &r : work)
            if (r.MsgType.isEmpty())
                readHeader(r);
    if (changed)
        std::stable_sort(work.begin(), work.end(),
                         [](const MessageRecord &a, const MessageRecord &b) { return a.FileDate > b.FileDate; });

    // Text files follow the messages, in pattern order.
    if (QFileInfo(folder).isDir()) {
        for (int k = 0; k <= 9; ++k) {
            const QString pattern = k == 0 ? QStringLiteral("*.TXT") : QStringLiteral("*.%1*").arg(k);
            for (const QString &path : matchNoCase(folder, pattern)) {
                const QFileInfo info(path);
                const QString name = info.fileName();
                const bool known = std::any_of(work.begin(), work.end(), [&](const MessageRecord &r) {
                    return r.FileName.compare(name, Qt::CaseInsensitive) == 0;
                });
                if (known || work.size() >= MaxListedMessages)
                    continue;
                const auto rec = std::find_if(index.records.cbegin(), index.records.cend(), [&](const MessageRecord &r) {
                    return r.FileName.compare(name, Qt::CaseInsensitive) == 0;
                });
                MessageRecord entry;
                if (rec != index.records.cend()) {
                    entry = *rec;
                    entry.FileName = name;
                } else {
                    entry.FileName = name;
                    entry.DateText = mediumDate(info.lastModified().date());
                    entry.FileDate = TextFileDate;
                    entry.MsgType = QStringLiteral("TXT");
                }
                entry.Flags = QStringLiteral(" ");
                work.append(entry);
                changed = true;
            }
        }
    }
    // The messages of the running decryption session.
    if (!ctx.decryptSessionTag.isEmpty() && ctx.decryptOutputCount != 0 && !ctx.decryptOutput.isEmpty()) {
        const QString outFolder = QFileInfo(ctx.decryptOutput.first()).path();
        if (outFolder == folder) {
            for (MessageRecord &r : work) {
                bool match = false;
                for (int j = 0; j < ctx.decryptOutputCount && j < ctx.decryptOutput.size() && !match; ++j) {
                    const QString &out = ctx.decryptOutput.at(j);
                    if (r.MsgType == u"TXT")
                        match = (folder + u'/' + r.FileName).compare(out, Qt::CaseInsensitive) == 0;
                    else
                        match = messageBaseName(r.FileName)
                                    .compare(messageBaseName(QFileInfo(out).fileName()), Qt::CaseInsensitive)
                                == 0;
                }
                if (match && !r.Flags.startsWith(u'!')) {
                    r.Flags = QStringLiteral("!");
                    changed = true;
                }
            }
        }
    }

    outcome.changed = changed;
    if (changed)
        MessageList = work;
    return outcome;
}

Result FolderStore::SaveIndex(const QString &folder, const QString &appVersion) const
{
    return saveFolderIndex(folder, MessageList, appVersion, now());
}

} // namespace morvel
