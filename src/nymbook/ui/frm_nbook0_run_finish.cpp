// The nym book run's end: the wait timer in both its roles, taking the
// worker's result, the clean-up of its temporary files, the status bar's
// abort and status line, and the locking of the run controls.
#include "frm_nbook0.h"

#include "desktop.h"
#include "dialogs.h"
#include "dos_session.h"
#include "file_lookup.h"
#include "nym_run.h"
#include "run_job.h"
#include "shared_state.h"
#include "text_helpers.h"
#include "vb_number.h"
#include "wipe_file.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

namespace morvel {

// The timer has two roles: while WaitingForSession is set and no tag file is named, the first tick
// stops it and starts the run; while a run is in progress, each tick checks for the tag file and
// finishes the run once it exists.
void frmNBook0::tmrWait_Timer()
{
    SharedState &s = shared();
    if (s.DOSTagFile.isEmpty() && WaitingForSession) {
        tmrWait->stop();
        StartNymBookRun();
        return;
    }
    // The tag file appearing in ProgramDir is the sign that the worker is done; until it appears,
    // each tick does nothing.
    if (RunInProgress && !s.DOSTagFile.isEmpty() && QFileInfo::exists(s.ProgramDir + u'/' + s.DOSTagFile)) {
        tmrWait->stop();
        FinishNymBookRun();
    }
}

// Stops the timer, drops the worker and tag file, reads the result from the job file, shows either
// the status or an error box, and deletes the job file. It then offers to clean up temporaries,
// re-enables the controls, refreshes the main window's book lists and, on success, opens the
// message book if asked.
void frmNBook0::FinishNymBookRun()
{
    SharedState &s = shared();
    bool success = false;
    tmrWait->stop();
    RunInProgress = false;
    RunProcess.reset();
    // The tag is taken before RunFileName is cleared below, because it names this run's temporary
    // files; a name shorter than eight characters is taken whole.
    const QString tag = RunFileName.left(8);
    if (!s.DOSTagFile.isEmpty())
        QFile::remove(s.ProgramDir + u'/' + s.DOSTagFile);
    s.DOSTagFile.clear();
    setStatusText(QString());

    // The result is read after the lines this run wrote, so a remailer line
    // that looks like a result block never counts as the worker's.
    const QString jobFile = s.ProgramDir + u'/' + RunFileName;
    const RunResult result = readRunResult(jobFile, RunJobLines);
    success = result.kind == RunResult::Kind::Success;
    if (success)
        setStatusText(result.status);
    else
        MsgBox(runErrorText(result), vbCritical, QStringLiteral("Run Error"));
    // The job file is removed whether the run succeeded or failed.
    QFile::remove(jobFile);
    RunFileName.clear();

    removeRunTemporaries(tag);
    LockRunControls(true);
    if (MainWindowLink *main = windowLinks().mainWindow())
        main->refreshBookLists();
    if (OpenAfterRun && success)
        mnuOpenBook_Click();
    // Cleared in either case, so a later run opens the book only if it asks again.
    OpenAfterRun = false;
}

void frmNBook0::removeRunTemporaries(const QString &tag)
{
    const SharedState &s = shared();
    QString work = nymWorkPath(s.NymOptions[0], s.Settings[SetWorkPath], s.ProgramDir);
    // A trailing slash is dropped unless the path is a single character, so "/w/work/" becomes
    // "/w/work" while "/" stays.
    if (work.size() > 1 && work.endsWith(u'/'))
        work.chop(1);
    const QString pattern = nymTempPrefix(tag) + QStringLiteral("*.tmp");
    // The match is run again on each call, so the check before the prompt, the removal and the
    // final check each see the files present at that moment.
    auto temporaries = [&] { return matchNoCase(work, pattern); };
    if (temporaries().isEmpty())
        return;
    if (MsgBox(QStringLiteral("Temporary files from this run remain in the workpath (") + work +
                   QStringLiteral(")\r\nDelete/Wipe them now?"),
               vbOKCancel | vbExclamation, QStringLiteral("Temporary Files Remain")) != vbOK)
        return;
    // An Options(11) value of 1 selects the configured wipe command and any other value selects
    // "del". A wipe command set to "DEL" also compares equal, so it is treated as plain deletion.
    const QString command =
        vbValInt(s.Options[11]) == 1 ? s.Settings[SetWipeCommand] : QStringLiteral("del");
    removeOrWipeFiles(temporaries, command.compare(QStringLiteral("del"), Qt::CaseInsensitive) == 0);
    if (!temporaries().isEmpty())
        MsgBox(QStringLiteral("Some temporary files still remain in the workpath (") + work + u')', vbExclamation,
               QStringLiteral("Temporary Files Remain"));
}

// Leaves the status line and the controls to its caller; clearing OpenAfterRun keeps an aborted
// run from opening the book.
void frmNBook0::abortNymRun()
{
    SharedState &s = shared();
    tmrWait->stop();
    RunInProgress = false;
    OpenAfterRun = false;
    // The worker first, so it cannot write into the next session's files.
    if (RunProcess) {
        desktop().stopProgram(*RunProcess);
        RunProcess.reset();
    }
    // Both files are deleted while their names are still set, since the names are cleared only
    // after this.
    if (!s.DOSTagFile.isEmpty())
        QFile::remove(s.ProgramDir + u'/' + s.DOSTagFile);
    if (!RunFileName.isEmpty())
        QFile::remove(s.ProgramDir + u'/' + RunFileName);
    RunFileName.clear();
    s.DOSTagFile.clear();
}

// Returns true when the click cancelled a start that was still waiting (no worker yet, so only the
// flags are reset) or aborted a running run. Returns false when the timer is idle or neither flag
// is set.
bool frmNBook0::barStatRunClick()
{
    if (tmrWait->isActive() && WaitingForSession) {
        tmrWait->stop();
        WaitingForSession = false;
        OpenAfterRun = false;
        setStatusText(QString());
        LockRunControls(true);
        return true;
    }
    if (tmrWait->isActive() && RunInProgress) {
        abortNymRun();
        setStatusText(QStringLiteral("Run aborted."));
        LockRunControls(true);
        return true;
    }
    return false;
}

// True enables and false disables the four menus and every run and book button and check box; each
// path that ends a run passes true.
void frmNBook0::LockRunControls(bool enabled)
{
    for (QMenu *m : {mnuFile, mnuEdit, mnuRun, mnuTools})
        m->menuAction()->setEnabled(enabled);
    for (QWidget *w : std::initializer_list<QWidget *>{cmdRun, cmdAndOpen, cmdSaveBook, cmdSaveAsBook, cmdLoadBook,
                                                       cmdSaveCloseBook, cmdClose, chkReplay, chkMin, chkDiag})
        w->setEnabled(enabled);
}

} // namespace morvel
