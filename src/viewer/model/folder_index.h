// The folder index MRVMail.IDX: a cache of what the message list shows
// about each message, so a folder lists without opening every file. It
// holds nothing that cannot be rebuilt from the message files.
#pragma once

#include "message_record.h"
#include "result.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

namespace morvel {

inline const QString FolderIndexName = QStringLiteral("MRVMail.IDX");

// A last-modified time to the nanosecond. A folder's moves on whenever a
// file is made, removed or renamed in it.
struct FileStamp {
    qint64 sec = -1;
    qint64 nsec = 0;
    bool valid() const { return sec >= 0; }
    friend bool operator==(const FileStamp &, const FileStamp &) = default;
};
FileStamp fileStamp(const QString &path);
// The stamp of name in the folder open as dirFd (".": the folder's own).
FileStamp fileStampAt(int dirFd, const QString &name);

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

// The file's bytes: the seven header lines, then one ten-line block per
// record. A value never carries a line break into the file.
QByteArray folderIndexBytes(const QList<MessageRecord> &records, const QString &appVersion,
                            const QDateTime &now);

struct FolderIndexRead {
    bool found = false;     // the file existed
    bool badHeader = false; // its first line was not the tag: the caller deletes it
    QList<MessageRecord> records;
};

// Reads the records of an index text. A block counts only when it is whole
// (its closing ":::" where it belongs) and its size and date lines read; a
// cut or garbled block is skipped and reading resumes at the next "---".
// Records typed "ERR" or not yet read are left out, so their files are read
// again. At most MaxListedMessages records are taken.
FolderIndexRead parseFolderIndex(const QByteArray &bytes);
FolderIndexRead readFolderIndex(const QString &folder);
// The same for an index file whose path is known.
FolderIndexRead readFolderIndexFile(const QString &path);

// Writes the index of a folder (atomically), or deletes it when there are
// no records.
//
// The index's own last-modified time says whether it vouches for the whole
// folder: ranked is what the load saw that ranked the records from every
// file of the folder (newest first). When the folder still holds the same
// names once the index is in, and the clock has moved past the folder's
// stamp (so that whatever comes later moves the stamp on), every message
// file the index leaves out is older than those it names. The index's time
// is then set to the folder's stamp after the write, else to a second
// before it, so that a load can tell the two apart with one look at each.
Result saveFolderIndex(const QString &folder, const QList<MessageRecord> &records, const QString &appVersion,
                       const QDateTime &now, const FolderRanking &ranked = {});

} // namespace morvel
