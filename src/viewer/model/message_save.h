// What the viewer writes when it saves the text pane, the selected messages
// or the clipboard to a file. A saved message is one mailbox entry: a fresh
// "From " line, the full header block and the body, in the line ends and
// the character set its file was read with, so that saving an unedited
// message changes nothing but that line. Every file is written to a
// temporary name and renamed over the target, so a failed or killed write
// leaves the old file whole.
#pragma once

#include "message_display.h"
#include "result.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace morvel {

// The name the viewer suggests for the shown message: its base name and
// ".ML0" (raw view) or ".ML1" (decrypted view); a text file keeps its name.
QString suggestedSaveName(const QString &fileName, bool textFile, bool decryptedView);

// True when a target file (a name or a path) is written as a mail message (its extension,
// after the first ".", is ML0 or ML1 in any case), false for plain text.
bool isMailFileName(const QString &fileName);

// The pane's text as the file it is saved to holds it.
struct PaneSave {
    QString text;                           // the pane's text, "\n" line ends
    bool allHeaders = false;                // the full header block is shown
    const MessageDisplay *shown = nullptr;  // the shown message, or none
};
// mail: an envelope line stamped when, then the entry; else the text alone.
QByteArray savedPaneBytes(const PaneSave &pane, bool mail, const QDateTime &when);

// Text in the line ends and character set of a message as read (CR LF and
// UTF-8 when there is none).
QByteArray encodeLike(const QString &paneText, const MessageDisplay *like);

// Each source file whole, each followed by three CR LF, into target: a new
// file, or (append) the old content first.
Result saveSelectedMessages(const QString &target, bool append, const QStringList &sources);

// Bytes written to target, or (append) added behind its old content.
Result saveOrAppend(const QString &target, bool append, const QByteArray &bytes);

} // namespace morvel
