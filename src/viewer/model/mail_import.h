// Importing a mail file into a folder: a Unix mailbox is split at its
// "From " lines, a text file at its PGP message blocks, or the whole file
// is taken as one message. Each message becomes a new "<TAG>.ML0" file (one
// mailbox entry). The file is read line by line and never held whole.
#pragma once

#include "result.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace morvel {

// The scans, in the order they are tried.
enum ImportPass : int { UnixMailboxPass = 0, PgpMessagesPass = 1, SingleMessagePass = 2 };

// The first scan for the entry chosen in the dialog's filter list (from 1:
// All Files, UNIX Message Files, PGP Messages, Single Message Files).
int importStartPass(int filterIndex);

struct ImportCallbacks {
    // A progress text for the status label.
    std::function<void(const QString &)> status;
    // Asked when neither mailbox entries nor PGP messages were found:
    // true imports the whole file as one message.
    std::function<bool()> importAnyway;
};

struct ImportOutcome {
    Result result;     // failure: what went wrong; the files written before stay
    int count = 0;     // messages written
    QStringList files; // their paths, in order
};

ImportOutcome importMailFile(const QString &path, int startPass, const QString &folder,
                             const ImportCallbacks &callbacks);

} // namespace morvel
