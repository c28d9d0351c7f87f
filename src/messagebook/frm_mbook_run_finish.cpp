// The end of a book run: the worker's result, the clean-up of its temporary
// files, the book-wipe check, the viewer's refresh, and what follows a
// successful run (send, queue or the replay book).
#include "frm_mbook.h"

#include "clock_shift.h"
#include "dialogs.h"
#include "file_lookup.h"
#include "run_job.h"
#include "shared_state.h"
#include "text_helpers.h"
#include "wipe_file.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>

namespace morvel {

void frmMBook::FinishBookRun()
{
    SharedState &s = shared();
    bool success = false;
    // The running state, the clock shift and the shared tag are released before the result is
    // read, so other windows may start their runs.
    tmrWait.stop();
    RunActive = false;
    RunProcess.reset();
    ClockShift(0);
    if (!s.DOSTagFile.isEmpty())
        QFile::remove(s.ProgramDir + u'/' + s.DOSTagFile);
    s.DOSTagFile.clear();
    barStat->clearMessage();

    const QString jobFile = s.ProgramDir + u'/' + RunFile;
    // The result is read from the job file with the stored line count, and the file is deleted
    // whatever the outcome.
    const RunResult result = readRunResult(jobFile, RunJobLines);
    if (result.kind == RunResult::Kind::Success) {
        QString status = result.status;
        if (chkWipeBook->isChecked())
            status += QStringLiteral("    (Book file wiped)");
        barStat->showMessage(status);
        success = true;
        RunSinceOpen = true;
        // When archiving to a folder and the viewer is open, it refreshes that folder after 500
        // ms; the path is cut before its first blank, stripped of its slash and given a trailing
        // space.
        if (optArchive[0]->isChecked() && !cboArchiveFolder->currentText().isEmpty() && s.ViewerLoaded) {
            if (LinkedWindow *viewer = windowLinks().loaded(WindowKind::Viewer))
                viewer->refreshFolderSoon(
                    StripSlash(LeftOf(cboArchiveFolder->currentText(), QStringLiteral(" "))) + u' ', 500);
        }
    } else {
        MsgBox(runErrorText(result), vbCritical, QStringLiteral("Run Error"));
    }
    QFile::remove(jobFile);

    removeTemporaryFiles();
    const QString book = s.BookPaths[slot()];
    // A book that still exists after a run with wiping checked draws a warning both in a box and
    // on the status bar.
    if (chkWipeBook->isChecked() && QFileInfo::exists(book)) {
        const QString text = QStringLiteral("Warning: Book file ") + book + QStringLiteral(" not successfully wiped.");
        MsgBox(text, vbExclamation, QStringLiteral("Book File Remains"));
        barStat->showMessage(text);
    }
    if (success) {
        // Its send may end with the window closed by the user.
        const QPointer<frmMBook> self(this);
        afterSuccessfulRun();
        if (!self)
            return;
    }
    SetBookBusy(true);
    refreshMainLists();
}

void frmMBook::removeTemporaryFiles()
{
    SharedState &s = shared();
    QString work = LeftOf(cboWorkWork->currentText(), QStringLiteral(" "));
    if (!work.isEmpty())
        work = StripSlash(work);
    // The run's leftovers are found by name in the work path, ignoring case: prefix*.tmp and
    // prefix0.bat.
    const QString prefix = runTempPrefix(RunFile);
    const QString bat = prefix + QStringLiteral("0.bat");
    auto temporaries = [&] { return matchNoCase(work, prefix + QStringLiteral("*.tmp")); };
    auto batLeft = [&] { return existsNoCase(work, bat); };
    // With nothing left over there is no prompt.
    if (temporaries().isEmpty() && !batLeft())
        return;
    if (MsgBox(QStringLiteral("Temporary files from this run remain in the workpath (") + work +
                   QStringLiteral(")\r\nDelete/Wipe them now?"),
               vbOKCancel | vbExclamation, QStringLiteral("Temporary Files Remain")) != vbOK)
        return;
    // The batch file and the 5.tmp file are always wiped; the other temporaries are deleted
    // plainly when temp wiping is off or the wipe command is "del".
    if (batLeft())
        WipeFile(findNoCase(work, bat));
    if (existsNoCase(work, prefix + QStringLiteral("5.tmp")))
        WipeFile(findNoCase(work, prefix + QStringLiteral("5.tmp")));
    const bool plainDelete =
        !chkWipeTemp->isChecked() || s.Settings[SetWipeCommand].compare(QStringLiteral("del"), Qt::CaseInsensitive) == 0;
    // The lister is passed as a function so removeOrWipeFiles can list the files afresh.
    removeOrWipeFiles(temporaries, plainDelete);
    if (!temporaries().isEmpty() || batLeft())
        MsgBox(QStringLiteral("Some temporary files still remain in the workpath (") + work + u')', vbExclamation,
               QStringLiteral("Temporary Files Remain"));
}

void frmMBook::afterSuccessfulRun()
{
    auto sendOrQueue = [this] {
        if (mnuBookOpt[1]->isChecked())
            mnuQueueMail_Click();
        else
            cmdSend_Click();
    };
    // A pending send or queue comes first; otherwise only a replay run asks. Yes sets SendAfterRun
    // so the send path can follow with the replay book, while No turns the window into the replay
    // book at once.
    if (SendAfterRun) {
        sendOrQueue();
        return;
    }
    if (!chkReplay->isChecked())
        return;
    const int answer = MsgBox(QStringLiteral("A mail message and replay file have been created.\r\nIf you do not "
                                             "send/queue the mail message now,\r\nthe original mail message will be "
                                             "overwritten when the Replay Book is run.\r\nSend/Queue message now?"),
                              vbYesNo, QStringLiteral("Send Mail Query"));
    if (answer == vbYes) {
        SendAfterRun = true;
        sendOrQueue();
    } else {
        PrepareReplayBook();
    }
}

} // namespace morvel
