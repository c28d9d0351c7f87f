// The queue folder's files: each queued message is Mail<i>.bk0 with its
// body Mail<i>.bk1 or parts Mail<i>.<n>. Queueing copies a run's mail files
// in so that a message is whole in the queue or not there at all; the
// record Mail<i>.snt keeps how many parts of a message already went out, so
// that a pass broken off between parts never sends a part twice.
#pragma once

#include "mail_message_files.h"
#include "result.h"

#include <QString>

namespace morvel {

// The highest queue number.
inline constexpr int LastQueueNumber = 9998;

// The smallest i from 0 to 9998 for which no Mail<i>.* exists in folder
// (any letter case), or -1 when every number is taken.
int freeQueueNumber(const QString &folder);

// Copies the mail files of mailBase (a path without extension) to queueBase:
// the body files first, the header file last under a temporary name that
// is then renamed into place. A failure removes what was copied; the
// sources are never touched.
Result copyMailFilesToQueue(const QString &mailBase, const QString &queueBase);

// The record of the parts already accepted by the server: 0 when none.
// The book window's direct send keeps the same record beside its mail files.
int sentPartCount(const QString &queueBase);
Result recordSentParts(const QString &queueBase, int parts);
// Removes the record (a new run's mail files, or the whole message sent).
Result clearSentParts(const QString &queueBase);

// Deletes a queued message: its mail files, header first, then the record.
// With an index of the queue folder its parts are looked up there.
Result deleteQueuedMail(const QString &queueBase, const MailPartIndex *index = nullptr);

} // namespace morvel
