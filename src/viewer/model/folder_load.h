// The listing of one mail folder: scanning its message files, reconciling
// them with the entries already listed and with the folder index, reading
// the headers of messages not known yet, and ordering them newest first.
// The window shows what a load produced; this layer holds no widgets.
#pragma once

#include "message_header.h"
#include "message_record.h"
#include "result.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace morvel {

// A last-modified time to the nanosecond. A folder's moves on whenever a
// file is made, removed or renamed in it.
struct FileStamp {
    qint64 sec = -1;
    qint64 nsec = 0;
    bool valid() const { return sec >= 0; }
    friend bool operator==(const FileStamp &, const FileStamp &) = default;
};

// What a load saw of a folder when it ranked every file in it: the
// folder's stamp and an order-free digest of the names in it (the index's
// own left out).
struct FolderRanking {
    FileStamp stamp;
    qsizetype names = 0;
    size_t digest = 0;
    bool valid() const { return stamp.valid(); }
    void addName(const QString &name);
    friend bool operator==(const FolderRanking &, const FolderRanking &) = default;
};

// What a load needs of the rest of the program.
struct FolderLoadContext {
    QString currentFolder;   // the folder to list, no trailing "/"
    QString inboxFolder;     // the root of the folder tree
    QString retrievalInbox;  // the retrieval's Inbox folder, no trailing "/"
    bool retrievalRunning = false;
    QString retrievalFile;   // the file a running retrieval writes
    QString decryptSessionTag;
    QStringList decryptOutput;
    int decryptOutputCount = 0;
    const AliasTable *aliases = nullptr;
};

// A message box the load asks the window to show, in order.
struct LoadNotice {
    QString text;
    int style = 0;
    QString title;
};

struct FolderLoadOutcome {
    bool changed = false;     // the list was rebuilt: the window redraws it whole
    QList<int> redrawn;       // rows to redraw when it was not
    QList<LoadNotice> notices;
};

class FolderStore {
public:
    // The listed entries of the current folder in list order (row i = entry i).
    QList<MessageRecord> MessageList;
    int MessageCount() const { return static_cast<int>(MessageList.size()); }

    // Mode 1 lists afresh; mode 0 keeps the list and merges new or changed
    // files into it.
    FolderLoadOutcome LoadFolder(int mode, const FolderLoadContext &context);

    // Writes the folder's index from the list (deletes it when the list is
    // empty).
    //
    // The index's own last-modified time says whether it vouches for the
    // whole folder. When the list was ranked from every file of the folder
    // (newest first) and is full, the folder still holds the names the
    // ranking saw once the index is in, and the clock has moved past the
    // folder's stamp (so that whatever comes later moves the stamp on),
    // every message file the index leaves out is older than those it names:
    // the index's time is then set to the folder's stamp, else to a second
    // before it, so that a load can tell the two apart with one look at each.
    Result SaveIndex(const QString &folder, const QString &appVersion) const;

    // How many message files the loads opened to read their headers, and
    // how many files they looked at for a size or date.
    int headerReads = 0;
    int fileLooks = 0;

    // The subfolders the last load saw when it listed the root of the
    // folder tree (its rows of the folder list); empty otherwise.
    std::optional<QStringList> rootFolders;

private:
    // The folder and what was seen of it when the list was last ranked from
    // every file in it (a fresh load that skipped none). SaveIndex lets the
    // index vouch from it.
    QString rankedFolder_;
    FolderRanking ranking_;
};

// One listing of a folder, made once per load: the names of its files
// (hidden ones too), in name order. Size and date are asked of the files
// one by one, only where the load needs them.
class FolderListing {
public:
    explicit FolderListing(const QString &folder);
    ~FolderListing();
    FolderListing(const FolderListing &) = delete;
    FolderListing &operator=(const FolderListing &) = delete;

    bool ok() const { return fd_ >= 0; } // the folder could be listed
    // The folder's stamp, taken before it was read: whatever changed while
    // or after it was read moved the stamp on.
    const FileStamp &stamp() const { return ranking_.stamp; }
    // The stamp and every name read, for a ranking of the folder.
    const FolderRanking &ranking() const { return ranking_; }
    const QStringList &files() const { return files_; }
    const QStringList &folders() const { return folders_; }
    // The listed name that equals name ignoring case; empty when none.
    QString findNoCase(const QString &name) const;

    struct Facts {
        bool exists = false;
        qint64 size = 0;
        qint64 modifiedMs = 0;
    };
    Facts facts(const QString &name) const;
    FileStamp stampOf(const QString &name) const;
    int looks() const { return looks_; } // files looked at by facts()

private:
    int fd_ = -1;
    FolderRanking ranking_;
    mutable int looks_ = 0;
    QStringList files_;
    QStringList folders_;
};

// The messages a load lists, newest first: one (name, base) pair per
// message, its .ML1 when there is one; a running retrieval's file is left
// out. At most MaxScannedFiles pairs; full is set when more were there.
// known gives the size and sort date of a file named as it says (an index
// record, a listed entry), so only files it does not know are looked at;
// with unknownAreOlder (the index vouches for the folder) those are not
// looked at either and sort after every known one.
struct ScannedMessage {
    QString fileName;
    QString baseKey; // the base name in lower case: what pairs the files
    qint64 size = 0;
    qint64 modifiedMs = 0; // of the raw file when there is one
};
using KnownFile = std::function<const MessageRecord *(const QString &fileName, const QString &baseKey)>;
QList<ScannedMessage> scanMessageFiles(const FolderListing &listing, bool retrievalRunning,
                                       const QString &retrievalFile, const KnownFile &known, bool *full,
                                       bool unknownAreOlder = false);

} // namespace morvel
