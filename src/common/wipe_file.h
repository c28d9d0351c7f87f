// Destroying one file with the configured wipe command, run as a DOS
// session; the command "del" deletes the file directly.
#pragma once

#include "dos_session.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace morvel {

void WipeFile(const QString &fileName);
// Removes the files that matches() lists: all at once when plainDelete,
// else one at a time with WipeFile, ending at a file the wipe leaves.
void removeOrWipeFiles(const std::function<QStringList()> &matches, bool plainDelete);

// The first two lines of the wipe batch.
QStringList wipeBatchHeader();

// The wipe batch's line for one file: "if exist " + path + " " + the wipe
// command as stored + " " + path, the path quoted for the worker's splitter.
// Empty when the path holds a line break or a double quote, which no batch
// line can carry whole.
QString wipeBatchLine(const QString &path, const QString &wipeCommand);

// Writes the lines to WipeFile.BAT in the work folder, runs it in one DOS
// session ("Wiping Files") and removes it, also when the user cancelled
// while another session ran. error is set when the batch could not be
// written or the launcher not started.
struct WipeBatchRun {
    DOSSessionOutcome outcome = DOSSessionOutcome::Finished;
    QString error;
};
WipeBatchRun runWipeBatch(const QStringList &lines);

} // namespace morvel
