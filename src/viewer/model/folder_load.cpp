// Listing a mail folder.
#include "folder_load.h"

#include "clock.h"
#include "date_forms.h"
#include "file_lookup.h"
#include "folder_index.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <limits>

#include <sys/stat.h>

namespace morvel {

namespace {

const QChar CR(13);

QString key(const QString &text)
{
    return text.toLower();
}

struct FileFacts {
    bool exists = false;
    qint64 size = 0;
    qint64 modifiedMs = 0;
};

// Size and modification time of a file in one call; a folder of thousands
// of messages is listed without making a date object for each file.
FileFacts fileFacts(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    return {true, static_cast<qint64>(st.st_size),
            static_cast<qint64>(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000};
}

// Orders items by a date, newest first; equal dates keep their order. The
// dates are turned into numbers once, as comparing local times is slow.
template <class T, class DateOf>
void sortNewestFirst(QList<T> &items, DateOf dateOf)
{
    QList<std::pair<qint64, qsizetype>> keys;
    keys.reserve(items.size());
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QDateTime d = dateOf(items.at(i));
        keys.append({d.isValid() ? d.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min(), i});
    }
    std::stable_sort(keys.begin(), keys.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    QList<T> sorted;
    sorted.reserve(items.size());
    for (const auto &k : keys)
        sorted.append(items.at(k.second));
    items = std::move(sorted);
}

// The text-file patterns in their order: "*.TXT", then "*.1*" to "*.9*".
bool matchesTextPattern(const QString &name, int k)
{
    if (k == 0)
        return name.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive);
    return name.contains(u'.' + QString::number(k));
}

} // namespace

QList<ScannedMessage> scanMessageFiles(const QString &folder, bool retrievalRunning, const QString &retrievalFile,
                                       bool *full)
{
    const QString writing = QFileInfo(retrievalFile).fileName().toLower();
    struct Pair {
        QString raw, decrypted;
        FileFacts rawFacts, decryptedFacts;
    };
    QHash<QString, Pair> pairs;
    QStringList order;
    const QStringList names = QDir(folder).entryList({QStringLiteral("*.ml0"), QStringLiteral("*.ml1")},
                                                     QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString &name : names) {
        const QString ext = name.right(4).toLower();
        if (ext != u".ml0" && ext != u".ml1")
            continue;
        const bool raw = ext == u".ml0";
        if (raw && retrievalRunning && name.toLower() == writing)
            continue;
        const FileFacts facts = fileFacts(folder + u'/' + name);
        if (!facts.exists)
            continue;
        const QString base = key(messageBaseName(name));
        if (!pairs.contains(base))
            order.append(base);
        Pair &p = pairs[base];
        (raw ? p.raw : p.decrypted) = name;
        (raw ? p.rawFacts : p.decryptedFacts) = facts;
    }
    QList<ScannedMessage> out;
    out.reserve(order.size());
    for (const QString &base : order) {
        const Pair &p = pairs.value(base);
        const bool decrypted = !p.decrypted.isEmpty();
        const QString &named = decrypted ? p.decrypted : p.raw;
        const FileFacts &namedFacts = decrypted ? p.decryptedFacts : p.rawFacts;
        const FileFacts &arrival = p.raw.isEmpty() ? p.decryptedFacts : p.rawFacts;
        out.append({named, messageBaseName(named), namedFacts.size, arrival.modifiedMs});
    }
    // Newest first before the limit, so a full folder lists its newest mail.
    std::stable_sort(out.begin(), out.end(),
                     [](const ScannedMessage &a, const ScannedMessage &b) { return a.modifiedMs > b.modifiedMs; });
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
        QHash<QString, int> listedByBase;
        for (int i = 0; i < work.size(); ++i)
            listedByBase.insert(key(messageBaseName(work.at(i).FileName)), i);
        for (const ScannedMessage &f : files) {
            if (work.size() >= MaxListedMessages) {
                outcome.notices.append({QStringLiteral("Too many messages in this folder."), 48,
                                        QStringLiteral("Unable to Display All Messages")});
                break;
            }
            const auto listed = listedByBase.constFind(key(f.baseName));
            if (listed != listedByBase.constEnd()) {
                MessageRecord &entry = work[*listed];
                if (entry.FileName != f.fileName) {
                    entry.FileName = f.fileName;
                    entry.MsgType.clear();
                    const bool shown = entry.Flags.startsWith(u'!');
                    if (mode == 0 && !changed) {
                        readHeader(entry);
                        if (!shown)
                            entry.Flags = QStringLiteral("*");
                        MessageList[*listed] = entry;
                        outcome.redrawn.append(*listed);
                    } else if (!shown) {
                        entry.Flags = QStringLiteral("*");
                    }
                }
                continue;
            }
            QDateTime sortDate = QDateTime::fromMSecsSinceEpoch(f.modifiedMs);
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
            listedByBase.insert(key(f.baseName), static_cast<int>(work.size()));
            work.append(entry);
            changed = true;
        }
    }

    if (changed)
        for (MessageRecord &r : work)
            if (r.MsgType.isEmpty())
                readHeader(r);
    if (changed)
        sortNewestFirst(work, [](const MessageRecord &r) { return r.FileDate; });

    // Text files follow the messages, in pattern order.
    if (QFileInfo(folder).isDir()) {
        QSet<QString> known;
        for (const MessageRecord &r : work)
            known.insert(key(r.FileName));
        QHash<QString, int> recordByName;
        for (int i = static_cast<int>(index.records.size()) - 1; i >= 0; --i)
            recordByName.insert(key(index.records.at(i).FileName), i);
        const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
        for (int k = 0; k <= 9; ++k) {
            for (const QString &name : names) {
                if (!matchesTextPattern(name, k) || known.contains(key(name)) || work.size() >= MaxListedMessages)
                    continue;
                known.insert(key(name));
                const auto rec = recordByName.constFind(key(name));
                MessageRecord entry;
                if (rec != recordByName.constEnd()) {
                    entry = index.records.at(*rec);
                    entry.FileName = name;
                } else {
                    entry.FileName = name;
                    entry.DateText = mediumDate(QFileInfo(folder + u'/' + name).lastModified().date());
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
