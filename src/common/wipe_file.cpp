// Destroying one file with the configured wipe command (see wipe_file.h).
#include "wipe_file.h"

#include "dialogs.h"
#include "dos_session.h"
#include "shared_state.h"
#include "text_file.h"
#include "text_helpers.h"

#include <QFile>
#include <QFileInfo>

namespace morvel {

namespace {
// It also clears DOSTagFile, dropping the record of the DOS session after a failure.
void reportError(const QString &fileName)
{
    MsgBox(QStringLiteral("An error occurred wiping file ") + fileName, vbCritical, QStringLiteral("Wipe File Error"));
    shared().DOSTagFile.clear();
}
} // namespace

void WipeFile(const QString &fileName)
{
    const QString wipe = shared().Settings[SetWipeCommand];
    // The setting "del", in any letter case, deletes the file in-process; any other value runs as
    // a DOS command with the quoted file name appended.
    if (wipe.toLower() == QStringLiteral("del")) {
        // A missing path or a directory is not an error here; only a failed remove of an existing
        // file is reported.
        if (QFileInfo(fileName).isFile() && !QFile::remove(fileName)) {
            reportError(fileName);
            return;
        }
    } else {
        DOSSessionRequest request;
        request.pif = MinimizedPif;
        request.mode = u'D';
        // Quoted, so that a name with blanks reaches the wipe program whole.
        request.command = wipe + u' ' + quoteDosArgument(fileName);
        request.task = QStringLiteral("Wiping File ") + fileName;
        request.busyTitle = QStringLiteral("DOS Session Error");
        request.busyText = QStringLiteral("Another DOS session is running.");
        // Cancelled returns without the check for remains. Finished and Aborted both fall through
        // to it, because either may leave the file in place.
        switch (RunDOSSession(request)) {
        case DOSSessionOutcome::Cancelled:
            return;
        case DOSSessionOutcome::StartFailed:
            reportError(fileName);
            return;
        case DOSSessionOutcome::Finished:
        case DOSSessionOutcome::Aborted:
            break;
        }
    }
    // After either branch, the file's absence is the only test of success.
    if (QFileInfo::exists(fileName)) {
        MsgBox(QStringLiteral("Warning-  File ") + fileName + QStringLiteral(" not successfully wiped.\r\n") + fileName +
                   QStringLiteral(" remains"),
               vbCritical, QStringLiteral("File Wipe Error"));
    }
}

// With plainDelete, every match is removed once and failures are ignored. Otherwise matches() is
// called again after each wipe, and the loop stops at the first file that survives, so a failing
// wipe cannot repeat on the same name forever.
void removeOrWipeFiles(const std::function<QStringList()> &matches, bool plainDelete)
{
    if (plainDelete) {
        for (const QString &f : matches())
            QFile::remove(f);
        return;
    }
    for (QStringList left = matches(); !left.isEmpty(); left = matches()) {
        WipeFile(left.first());
        if (QFileInfo::exists(left.first()))
            break;
    }
}

QStringList wipeBatchHeader()
{
    return {QStringLiteral("@echo off"), QStringLiteral("REM Morvel Temporary File - Delete at will")};
}

QString wipeBatchLine(const QString &path, const QString &wipeCommand)
{
    // A path holding a line break or a double quote gets an empty line instead of a batch command.
    if (path.contains(u'\r') || path.contains(u'\n') || path.contains(u'"'))
        return {};
    const QString word = quoteDosArgument(path);
    // The same quoted word is both tested and passed, so the wipe runs only on a file that still
    // exists when the batch reaches that line.
    return QStringLiteral("if exist ") + word + u' ' + wipeCommand + u' ' + word;
}

WipeBatchRun runWipeBatch(const QStringList &lines)
{
    WipeBatchRun run;
    // The batch goes in the work folder; StripSlash keeps a trailing slash in the setting from
    // doubling.
    const QString batch = StripSlash(shared().Settings[SetWorkPath]) + QStringLiteral("/WipeFile.BAT");
    CrLfWriter text;
    text.lines(lines);
    // The lines are written with CRLF ends. If writing fails, only the error is returned, the
    // outcome keeps its default, and nothing runs.
    if (const Result written = writePrivateFile(batch, text.bytes()); !written) {
        run.error = written.errorString;
        return run;
    }
    DOSSessionRequest request;
    request.pif = MinimizedPif;
    request.mode = u'd';
    request.command = quoteDosArgument(batch);
    request.task = QStringLiteral("Wiping Files");
    request.busyTitle = QStringLiteral("Wipe Selected Files");
    request.busyText = DOSSessionBusyText;
    run.outcome = RunDOSSession(request);
    // The batch is removed whatever the outcome; only a failed start sets an error text.
    QFile::remove(batch);
    if (run.outcome == DOSSessionOutcome::StartFailed)
        run.error = QStringLiteral("Could not start ") + MinimizedPif;
    return run;
}

} // namespace morvel
