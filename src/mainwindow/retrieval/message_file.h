// One retrieved message as a file in the Inbox: a fresh random name, the
// "From " line, then the message as it arrives in pieces. NUL and character
// 26 become blanks, and lines that begin with "From " (after any ">") get
// one more ">" so that the file is never read as two messages (mboxrd).
// The file counts as written only once finish() has flushed it (to disk,
// with its folder, when the message is then deleted on the server).
#pragma once

#include "mbox_quoting.h"
#include "new_message_name.h"
#include "result.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QString>

namespace morvel {

class InboxMessageFile {
public:
    ~InboxMessageFile();

    // Creates an empty file "<tag>.ML0" under a name not yet in the folder
    // of names (one set serves a whole retrieval pass).
    Result create(NewMessageNames &names);
    QString path() const { return path_; }
    bool isOpen() const { return file_.isOpen(); }

    Result writeEnvelope(const QString &address, const QDateTime &when);
    Result writePiece(const QByteArray &piece);
    // Writes what is held back, flushes, closes; with sync, waits until the
    // file is on disk first (before the server is told to delete it).
    Result finish(bool sync = true);
    // Closes and removes the file.
    void discard();

    // The piece as it goes into the file, given the state at its start;
    // updates the state. Exposed for the piece-boundary tests.
    QByteArray escape(const QByteArray &piece);
    QByteArray flushHeld();

private:
    Result put(const QByteArray &bytes);

    QFile file_;
    QString folder_;
    QString path_;
    MboxrdQuoter quoter_;
};

} // namespace morvel
