// The sent-mail archive: a copy of what was sent kept as one mailbox entry,
// either as a new message file in a mail folder, appended to an archive
// file, or (headers only) appended to a log file. The direct send and the
// book worker's archive copy of a run both write through here.
#pragma once

#include "result.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace morvel {

// The archive choice of a book ("Mode: " of its "---Archive" section).
enum class ArchiveMode : int { CopyToFolder = 0, ArchiveToFile = 1, LogToFile = 2 };

// What an entry records, each value as it was handed to the mail server.
struct ArchiveEntry {
    QString messageDate;
    QString bookPath;
    QString bookName;
    QString mailFile = QStringLiteral("None"); // "MRV-Mail: " (a run's header file)
    QString to, from, cc, bcc, subject;
    QString otherHeaders; // header lines joined by CR LF, no line end after the last
    QByteArray text;      // the message text as sent
};

// The entry's bytes: for the folder and the archive file the "From " line
// with the sent-copy address and `now`, the header block, one empty line and
// the text quoted as every mailbox entry is; for the log the header block
// only. Lines end in CR LF.
QByteArray archiveEntryBytes(const ArchiveEntry &entry, ArchiveMode mode, const QDateTime &now);

// Writes the entry: a new file in the folder `target`, or appended to the
// file `target` after seven empty lines when it exists. `written` gets the
// file written.
Result writeArchiveEntry(ArchiveMode mode, const QString &target, const ArchiveEntry &entry, const QDateTime &now,
                         QString *written = nullptr);

} // namespace morvel
