// What a run does besides the layers: the book's attachments read and
// sealed to their own keys, the replay output beside the book, and the
// archive copy of the run as the book's "---Archive" section says.
#pragma once

#include "attachments.h"
#include "message_book.h"
#include "pgp_runner.h"
#include "result.h"

#include <QDateTime>

namespace mrvbook {

struct ExtraError {
    QString message;
    QString detailC; // what PGP said, when anything
};

// Every attachment of the book, read and, when its entry asks, signed and
// encrypted (armoured) before it is encoded.
std::optional<ExtraError> prepareAttachments(const QStringList &entries, const PgpRunner &pgp,
                                             const QByteArray &passphrase, QList<ReadyAttachment> &out);

// <book folder>/<book name without its last extension>.asc
morvel::Result writeReplayOutput(const QString &bookPath, const QByteArray &message);

// The run's archive entry; nothing when the book names no archive. The
// text is encrypted to the archive key when one is set.
std::optional<ExtraError> writeRunArchive(const morvel::MessageBook &book, const QString &bookPath,
                                          const QString &headerFile, const PgpRunner &pgp, const QDateTime &now);

} // namespace mrvbook
