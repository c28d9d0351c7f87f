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
Result saveFolderIndex(const QString &folder, const QList<MessageRecord> &records, const QString &appVersion,
                       const QDateTime &now);

} // namespace morvel
