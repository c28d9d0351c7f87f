// Listing a mail folder.
#include "folder_load.h"

#include "clock.h"
#include "date_forms.h"
#include "file_lookup.h"
#include "folder_index.h"
#include "folder_tree.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <limits>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace morvel {

namespace {

const QChar CR(13);

QString key(const QString &text)
{
    return text.toLower();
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

// The first of the text-file patterns that a name matches, in their order
// ("*.TXT" is 0, "*.1*" to "*.9*" are 1 to 9), or -1 for none.
int textPattern(QStringView name)
{
    if (name.endsWith(u".txt", Qt::CaseInsensitive))
        return 0;
    int first = -1;
    for (qsizetype dot = name.indexOf(u'.'); dot >= 0 && dot + 1 < name.size(); dot = name.indexOf(u'.', dot + 1)) {
        const int digit = name.at(dot + 1).unicode() - u'0';
        if (digit >= 1 && digit <= 9 && (first < 0 || digit < first))
            first = digit;
    }
    return first;
}

// The stamp of name in the folder open as dirFd (AT_FDCWD: name is a path).
FileStamp fileStampAt(int dirFd, const QString &name)
{
    struct stat st {};
    if (::fstatat(dirFd, QFile::encodeName(name).constData(), &st, 0) != 0)
        return {};
    return {static_cast<qint64>(st.st_mtim.tv_sec), static_cast<qint64>(st.st_mtim.tv_nsec)};
}

// Waits (a few milliseconds at most) until the file clock has passed the
// stamp: a change in the same clock tick could leave the stamp as it is.
bool clockPassed(const FileStamp &stamp)
{
    for (int i = 0; i < 50; ++i) {
        timespec now {};
        ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
        if (now.tv_sec > stamp.sec || (now.tv_sec == stamp.sec && now.tv_nsec > stamp.nsec))
            return true;
        ::usleep(1000);
    }
    return false;
}

} // namespace

void FolderRanking::addName(const QString &name)
{
    if (name.compare(FolderIndexName, Qt::CaseInsensitive) == 0)
        return;
    ++names;
    digest += qHash(name);
}

FolderListing::FolderListing(const QString &folder)
{
    fd_ = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0)
        return;
    ranking_.stamp = fileStampAt(fd_, QStringLiteral("."));
    const int listFd = ::dup(fd_);
    DIR *dir = listFd < 0 ? nullptr : ::fdopendir(listFd);
    if (!dir) {
        if (listFd >= 0)
            ::close(listFd);
        ::close(fd_);
        fd_ = -1;
        return;
    }
    while (const dirent *e = ::readdir(dir)) {
        const char *name = e->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        QString decoded = QFile::decodeName(name);
        ranking_.addName(decoded);
        bool file = e->d_type == DT_REG;
        bool folder = e->d_type == DT_DIR;
        if (e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) {
            // Only here does the type need a look at the file itself.
            struct stat st {};
            const bool known = ::fstatat(fd_, name, &st, 0) == 0;
            file = known && S_ISREG(st.st_mode);
            folder = known && S_ISDIR(st.st_mode);
        }
        if (file)
            files_.append(std::move(decoded));
        else if (folder)
            folders_.append(std::move(decoded));
    }
    ::closedir(dir);
    // Name order, letter case aside, as the folder list and the text files
    // are shown.
    const auto byName = [](const QString &a, const QString &b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    };
    std::sort(files_.begin(), files_.end(), byName);
    std::sort(folders_.begin(), folders_.end(), byName);
}

FolderListing::~FolderListing()
{
    if (fd_ >= 0)
        ::close(fd_);
}

QString FolderListing::findNoCase(const QString &name) const
{
    for (const QString &f : files_)
        if (f.compare(name, Qt::CaseInsensitive) == 0)
            return f;
    return {};
}

FolderListing::Facts FolderListing::facts(const QString &name) const
{
    ++looks_;
    struct stat st {};
    if (fd_ < 0 || ::fstatat(fd_, QFile::encodeName(name).constData(), &st, 0) != 0 || !S_ISREG(st.st_mode))
        return {};
    // Whole seconds, as the index keeps them: a message sorts the same
    // whether its date came from the file or from the index.
    return {true, static_cast<qint64>(st.st_size), static_cast<qint64>(st.st_mtim.tv_sec) * 1000};
}

FileStamp FolderListing::stampOf(const QString &name) const
{
    return fd_ < 0 ? FileStamp{} : fileStampAt(fd_, name);
}

QList<ScannedMessage> scanMessageFiles(const FolderListing &listing, bool retrievalRunning,
                                       const QString &retrievalFile, const KnownFile &known, bool *full,
                                       bool unknownAreOlder)
{
    const QString writing = QFileInfo(retrievalFile).fileName();
    // One entry a message, in the order its first file was listed; a large
    // folder has tens of thousands of names, so each is handled once.
    struct Pair {
        QString baseKey, raw, decrypted;
    };
    QList<Pair> pairs;
    QHash<QString, qsizetype> pairOf;
    for (const QString &name : listing.files()) {
        const QStringView ext = QStringView(name).right(4);
        const bool raw = ext.compare(u".ml0", Qt::CaseInsensitive) == 0;
        if (name.size() < 5 || (!raw && ext.compare(u".ml1", Qt::CaseInsensitive) != 0))
            continue;
        if (raw && retrievalRunning && name.compare(writing, Qt::CaseInsensitive) == 0)
            continue;
        QString base = key(messageBaseName(name));
        auto at = pairOf.constFind(base);
        if (at == pairOf.constEnd()) {
            at = pairOf.insert(base, pairs.size());
            pairs.append({std::move(base), {}, {}});
        }
        Pair &p = pairs[*at];
        (raw ? p.raw : p.decrypted) = name;
    }
    QList<ScannedMessage> out;
    out.reserve(pairs.size());
    for (const Pair &p : pairs) {
        const QString &named = p.decrypted.isEmpty() ? p.raw : p.decrypted;
        ScannedMessage m{named, p.baseKey, 0, 0};
        if (const MessageRecord *r = known ? known(named, p.baseKey) : nullptr) {
            // The index or the list vouches for this very file.
            m.size = static_cast<qint64>(r->Size);
            m.modifiedMs = r->FileDate.isValid() ? r->FileDate.toMSecsSinceEpoch() : 0;
        } else if (unknownAreOlder) {
            m.modifiedMs = std::numeric_limits<qint64>::min();
        } else {
            const FolderListing::Facts facts = listing.facts(named);
            if (!facts.exists)
                continue; // gone since the listing
            m.size = facts.size;
            m.modifiedMs = facts.modifiedMs;
            if (!p.raw.isEmpty() && named != p.raw) {
                const FolderListing::Facts arrival = listing.facts(p.raw);
                if (arrival.exists)
                    m.modifiedMs = arrival.modifiedMs;
            }
        }
        out.append(std::move(m));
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

    // The one listing of this load: messages, text files, the index and
    // the acknowledgement switch all come from it.
    const FolderListing listing(folder);
    rootFolders.reset();
    if (listing.ok() && folder == ctx.inboxFolder)
        rootFolders = subfolderRows(listing.folders());

    HeaderScanContext scan;
    scan.aliases = ctx.aliases;
    bool scanReady = false;
    auto readHeader = [&](MessageRecord &r) {
        if (!scanReady) {
            scanReady = true;
            if (folder.compare(ctx.retrievalInbox, Qt::CaseInsensitive) == 0
                && listing.findNoCase(QStringLiteral("acksend.no")).isEmpty()) {
                const QString log = folder == ctx.inboxFolder ? listing.findNoCase(QStringLiteral("AckSend.txt"))
                                                              : QString();
                scan.ackLogPath = log.isEmpty() ? findNoCase(ctx.inboxFolder, QStringLiteral("AckSend.txt"))
                                                : ctx.inboxFolder + u'/' + log;
            }
        }
        ++headerReads;
        const Result read = ParseMessageHeader(r, folder, scan);
        if (!read)
            outcome.notices.append({QStringLiteral("An error occurred reading a message.") + CR + read.errorString,
                                    16, QStringLiteral("Scan Message Error")});
    };

    // The index: a bad first line means the file is not ours; it goes.
    FolderIndexRead index;
    const QString indexName = listing.findNoCase(FolderIndexName);
    if (!indexName.isEmpty()) {
        index = readFolderIndexFile(folder + u'/' + indexName);
        if (index.badHeader) {
            QFile::remove(folder + u'/' + indexName);
            index.records.clear();
        }
    }
    QHash<QString, int> recordByBase;
    for (int i = static_cast<int>(index.records.size()) - 1; i >= 0; --i)
        recordByBase.insert(key(messageBaseName(index.records.at(i).FileName)), i);

    if (!listing.ok()) {
        outcome.notices.append({QStringLiteral("An error occurred updating the mail index.") + CR
                                    + QStringLiteral("Path not found: ") + folder,
                                16, QStringLiteral("Index Update Error")});
    } else {
        QHash<QString, int> listedByBase;
        for (int i = 0; i < work.size(); ++i)
            listedByBase.insert(key(messageBaseName(work.at(i).FileName)), i);
        // A file is known when an entry already listed, or else an index
        // record, names it as it is now: its size and date need no look.
        const KnownFile known = [&](const QString &fileName, const QString &base) -> const MessageRecord * {
            const auto listed = listedByBase.constFind(base);
            if (listed != listedByBase.constEnd()) {
                const MessageRecord &r = work.at(*listed);
                return r.FileName == fileName && !r.MsgType.isEmpty() ? &r : nullptr;
            }
            const auto rec = recordByBase.constFind(base);
            if (rec == recordByBase.constEnd())
                return nullptr;
            const MessageRecord &r = index.records.at(*rec);
            return r.FileName.compare(fileName, Qt::CaseInsensitive) == 0 ? &r : nullptr;
        };
        // The index vouches for the folder when it was written from a
        // ranking of every file and nothing came or went since (see
        // saveFolderIndex): the files it leaves out are older than the
        // messages it names and need no look. It leaves messages out only
        // when it names a full list of them.
        const qsizetype indexedMessages = std::count_if(index.records.cbegin(), index.records.cend(),
                                                        [](const MessageRecord &r) { return r.MsgType != u"TXT"; });
        const bool vouched = indexedMessages >= MaxListedMessages && listing.stamp().valid()
                             && listing.stampOf(indexName) == listing.stamp();
        bool full = false;
        const QList<ScannedMessage> files =
            scanMessageFiles(listing, ctx.retrievalRunning, ctx.retrievalFile, known, &full, vouched);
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
            const auto listed = listedByBase.constFind(f.baseKey);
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
            QDateTime sortDate;
            const MessageRecord *usable = nullptr;
            const auto rec = recordByBase.constFind(f.baseKey);
            if (rec != recordByBase.constEnd()) {
                const MessageRecord &r = index.records.at(*rec);
                sortDate = r.FileDate;
                // A record serves only the file it names.
                if (r.FileName.compare(f.fileName, Qt::CaseInsensitive) == 0)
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
            // A local date costs a look at the zone: made only when needed.
            entry.FileDate = sortDate.isValid() ? sortDate : QDateTime::fromMSecsSinceEpoch(f.modifiedMs);
            listedByBase.insert(f.baseKey, static_cast<int>(work.size()));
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
    if (listing.ok()) {
        QSet<QString> known;
        for (const MessageRecord &r : work)
            known.insert(key(r.FileName));
        QHash<QString, int> recordByName;
        for (int i = static_cast<int>(index.records.size()) - 1; i >= 0; --i)
            recordByName.insert(key(index.records.at(i).FileName), i);
        QStringList names = listing.files();
        // The acknowledgement log that this load's header reads began is
        // in the folder now, though not in its listing.
        if (!scan.ackLogPath.isEmpty() && QFileInfo(scan.ackLogPath).path() == folder) {
            const QString log = QFileInfo(scan.ackLogPath).fileName();
            if (!names.contains(log) && QFileInfo::exists(scan.ackLogPath))
                names.append(log);
        }
        // In pattern order, and in listing order within a pattern.
        QList<std::pair<int, qsizetype>> texts;
        for (qsizetype i = 0; i < names.size(); ++i)
            if (const int k = textPattern(names.at(i)); k >= 0)
                texts.append({k, i});
        std::stable_sort(texts.begin(), texts.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        for (const auto &text : texts) {
            const QString &name = names.at(text.second);
            if (known.contains(key(name)) || work.size() >= MaxListedMessages)
                continue;
            known.insert(key(name));
            const auto rec = recordByName.constFind(key(name));
            MessageRecord entry;
            if (rec != recordByName.constEnd()) {
                entry = index.records.at(*rec);
                entry.FileName = name;
            } else {
                const FolderListing::Facts facts = listing.facts(name);
                if (!facts.exists)
                    continue;
                entry.FileName = name;
                entry.DateText = mediumDate(QDateTime::fromMSecsSinceEpoch(facts.modifiedMs).date());
                entry.FileDate = TextFileDate;
                entry.MsgType = QStringLiteral("TXT");
            }
            entry.Flags = QStringLiteral(" ");
            work.append(entry);
            changed = true;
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

    // A fresh load ranks every file of the folder, unless a retrieval is
    // writing one. (A merge changes nothing here: a folder changed since the
    // ranking has another stamp, which SaveIndex sees.)
    if (mode == 1) {
        const bool ranked = listing.ok() && !ctx.retrievalRunning;
        rankedFolder_ = ranked ? folder : QString();
        ranking_ = ranked ? listing.ranking() : FolderRanking{};
    }
    fileLooks += listing.looks();

    outcome.changed = changed;
    if (changed)
        MessageList = work;
    return outcome;
}

Result FolderStore::SaveIndex(const QString &folder, const QString &appVersion) const
{
    const Result saved = saveFolderIndex(folder, MessageList, appVersion, now());
    if (!saved || MessageList.isEmpty())
        return saved;
    // The write itself moved the folder's stamp on: the index takes the new
    // one, or a time that no later stamp of the folder can equal. Only a
    // full list leaves messages out, so only then is there anything to
    // vouch for.
    const FileStamp after = fileStampAt(AT_FDCWD, folder);
    if (!after.valid())
        return saved;
    FolderRanking expected = ranking_;
    expected.stamp = after;
    const bool vouches = MessageList.size() >= MaxListedMessages && folder == rankedFolder_ && ranking_.valid()
                         && clockPassed(after) && FolderListing(folder).ranking() == expected;
    const timespec times[2] = {{0, UTIME_OMIT},
                               {static_cast<time_t>(after.sec - (vouches ? 0 : 1)), static_cast<long>(after.nsec)}};
    ::utimensat(AT_FDCWD, QFile::encodeName(findNoCase(folder, FolderIndexName)).constData(), times, 0);
    return saved;
}

} // namespace morvel
