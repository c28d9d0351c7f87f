// One retrieved message as a file in the Inbox: a fresh random name, the
// "From " line, then the message as it arrives in pieces. NUL and character
// 26 become blanks, and lines that begin with "From " (after any ">") get
// one more ">" so that the file is never read as two messages (mboxrd).
// While it is written the file is "<tag>.ML0.PART", a name that no lister
// of a mail folder takes for a message or a text file; finish() syncs it to
// disk and only then gives it its "<tag>.ML0" name (and syncs the folder
// too when the message is then deleted on the server). A retrieval killed
// part-way leaves at most a ".PART" file, which the next pass removes.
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

    // Creates an empty file "<tag>.ML0.PART" whose base name is not yet in
    // the folder of names (one set serves a whole retrieval pass).
    Result create(NewMessageNames &names);
    // Where the message is: its unfinished name until finish() has put it in
    // place, its "<tag>.ML0" name after.
    QString path() const { return path_; }
    bool isOpen() const { return file_.isOpen(); }

    Result writeEnvelope(const QString &address, const QDateTime &when);
    Result writePiece(const QByteArray &piece);
    // Writes what is held back, syncs the file to disk, closes it and gives
    // it its ".ML0" name, never replacing a file of that name; when durable,
    // waits until the new name is on disk too (before the server is told to
    // delete the message).
    Result finish(bool durable = true);
    // Closes and removes the file, under whichever name it has.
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
    QString finalPath_; // "<tag>.ML0"
    MboxrdQuoter quoter_;
};

// The ending of a message file while it is written.
inline const QString UnfinishedMessageEnding = QStringLiteral(".ML0.PART");

// Removes the unfinished message files ("<tag>.ML0.PART") that a retrieval
// killed part-way left in the folder; the number removed.
int removeUnfinishedMessageFiles(const QString &folder);

} // namespace morvel
