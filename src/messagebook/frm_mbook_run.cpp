// The Run command: the checks before a run, the hand-over to the book
// worker, the wait timer in both its roles, the status bar's abort and
// statistics line, and the busy state.
#include "frm_mbook.h"

#include "clock_shift.h"
#include "desktop.h"
#include "dialogs.h"
#include "dos_session.h"
#include "attachment_entry.h"
#include "folder_helpers.h"
#include "run_job.h"
#include "shared_state.h"
#include "text_helpers.h"
#include "vb_number.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace morvel {

namespace {
// These are file-scope, so setRunPollIntervals changes them for every book window: the first is
// the tick while waiting for another run's tag to clear, the second while polling a running
// worker.
int g_waitingMs = 3000;
int g_runningMs = 2000;

const QString RunErrorTitle = QStringLiteral("Run Error");

// The list's count as the book keeps it: its real entries and the one empty
// entry on which a new one is typed.
int listCount(const QListWidget *list)
{
    const int n = list->count();
    // A trailing empty item is the typing entry; otherwise one is counted for it. ["a",""] gives
    // 2, ["a"] gives 2, an empty list gives 1, so 1 means no real entries.
    return n > 0 && list->item(n - 1)->text().isEmpty() ? n : n + 1;
}

QString entry(const QListWidget *list, int i)
{
    // Indexes past the widget's items give an empty string, standing for the counted typing entry.
    return i < list->count() ? list->item(i)->text() : QString();
}

// A path combo holds the path before its first blank; the rest is a remark.
QString comboPath(const QComboBox *combo)
{
    return LeftOf(combo->currentText(), QStringLiteral(" "));
}

bool isPostTo(const QString &name, const QString &value)
{
    // A Post-To row counts only when its value is filled, and its name must match exactly, colon
    // and case included.
    return (name == QStringLiteral("Anon-Post-To:") || name == QStringLiteral("Post-To:")) && !value.isEmpty();
}

bool askOkCancel(const QString &text, int style, const QString &title)
{
    // Any answer but Cancel means go on.
    return MsgBox(text, vbOKCancel | style, title) != vbCancel;
}

const QString SubjectMissingText =
    QStringLiteral("You have not included a Subject.  This is generally required when posting to newsgroups.");
} // namespace

void frmMBook::setRunPollIntervals(int waitingMs, int runningMs)
{
    g_waitingMs = waitingMs;
    g_runningMs = runningMs;
}

bool frmMBook::bookNeedsRun() const
{
    // A run is needed for text of 34000 or more characters, folder archiving, a From nym, any
    // encryption or signing key, at least one attachment or remailer (a count other than 1),
    // 8-bit, or the option that cmdSend_Click treats as queueing; otherwise Send alone is enough.
    return txtMessage->Text().size() >= 34000 ||
           (optArchive[0]->isChecked() && !cboArchiveFolder->currentText().isEmpty()) ||
           !cboFrom->currentText().isEmpty() || !cboArchiveEncrypt->currentText().isEmpty() ||
           !cboEncrypt[0]->currentText().isEmpty() || !cboSign[0]->currentText().isEmpty() ||
           listCount(lstAttach) != 1 || chk8Bit->isChecked() || listCount(lstRemailers) != 1 ||
           mnuBookOpt[1]->isChecked();
}

void frmMBook::cmdRunBook_Click()
{
    SharedState &s = shared();
    // Both helpers clear SendAfterRun, so a Run and Send started by cmdAndSend_Click does not send
    // after a refused or cancelled run.
    auto refuse = [this](const QString &text) {
        MsgBox(text, vbCritical, RunErrorTitle);
        SendAfterRun = false;
    };
    auto ask = [this](const QString &text, int style, const QString &title) {
        if (askOkCancel(text, style, title))
            return true;
        SendAfterRun = false;
        return false;
    };

    // The test chain is filled before the need check, so it alone makes the remailer count differ
    // from 1 and forces a run.
    if (mnuBookOpt[2]->isChecked() && listCount(lstRemailers) == 1)
        FillTestChain();
    if (!bookNeedsRun()) {
        barStat->showMessage(QStringLiteral("This message book does not need to be run.  Press &Send to send."));
        // Nothing is run, and SetBookBusy(true) leaves the book's commands enabled.
        SetBookBusy(true);
        SendAfterRun = false;
        return;
    }

    const bool mix = mixModeOn();
    const QString from = cboFrom->currentText();
    const QString to = cboTo[0]->currentText();
    const bool noSubject = txtSubject->text().trimmed().isEmpty();
    const bool postTo = isPostTo(cboHeader[1]->currentText(), cboHeaderValue[1]->currentText()) ||
                        isPostTo(cboHeader[0]->currentText(), cboHeaderValue[0]->currentText());
    // A Post-To in either header row changes the rules: it cannot go with Mixmaster or a nym, and
    // To is expected to be blank.
    if (postTo) {
        if (mix)
            return refuse(QStringLiteral("Anon-Post-To and Post-To headers cannot be used with Mixmaster remailers."));
        if (!from.isEmpty())
            return refuse(QStringLiteral("Anon-Post-To and Post-To headers cannot be used with nym messages."));
        if (!to.isEmpty() &&
            !ask(QStringLiteral("You have included both Post-To and To headers.\r\nNormally the To header should be "
                                "left blank when using Post-To.\r\nContinue run?"),
                 vbInformation, QStringLiteral("Advisory Note")))
            return;
        if (noSubject && !ask(SubjectMissingText, vbExclamation, QStringLiteral("Subject Missing")))
            return;
    } else {
        if (to.isEmpty())
            return refuse(QStringLiteral("The To header must contain an address."));
        if (to.contains(QStringLiteral("mail2news")) && noSubject &&
            !ask(SubjectMissingText, vbExclamation, QStringLiteral("Subject Missing")))
            return;
    }
    // The '@' must come after the first character: "nym" and "@host" are refused, "a@host" passes.
    if (!from.isEmpty() && from.indexOf(u'@') < 1)
        return refuse(QStringLiteral("The From field must contain your full nym account address."));
    // Replay stays off when there is neither a nym nor encryption, and always in test-chain mode.
    if ((from.trimmed().isEmpty() && cboEncrypt[0]->currentText().isEmpty()) || mnuBookOpt[2]->isChecked())
        chkReplay->setChecked(false);
    const int chainCount = listCount(lstRemailers);
    // Options[1] set to 1 turns on the warning; a count below 2 means no remailer is listed.
    if (vbValInt(s.Options[1]) == 1 && chainCount < 2 &&
        !ask(QStringLiteral("You have selected no remailers.\r\nYour email address will be visible to the recipient.\r\n"),
             vbExclamation | vbDefaultButton2, QStringLiteral("Zero Remailers Warning")))
        return;

    const int chains = static_cast<int>(vbVal(txtChains->text()));
    // last is the index of the final real remailer; with three remailers the count is 4, last is
    // 2, and i runs 0 to 2.
    const int last = chainCount - 2;
    int i = 0;
    for (; i <= last; ++i) {
        const QString e = entry(lstRemailers, i);
        // In Mixmaster mode the scan stops at the first RANDOM entry, refused only when first, and
        // with fewer than two chains it stops at the first entry, before the header checks.
        if (mix) {
            if (e.trimmed().startsWith(QStringLiteral("RANDOM"), Qt::CaseInsensitive)) {
                if (i == 0)
                    return refuse(QStringLiteral("The first Mixmaster remailer cannot be random."));
                break;
            }
            if (chains < 2)
                break;
        }
        if (e.contains(QStringLiteral("remix-to"), Qt::CaseInsensitive) ||
            e.contains(QStringLiteral("encrypt-to"), Qt::CaseInsensitive) ||
            e.contains(QStringLiteral("remail-to"), Qt::CaseInsensitive)) {
            if (mix)
                return refuse(QStringLiteral("You cannot use Remix-To, Encrypt-To, or Remail-To headers when sending a "
                                             "Mixmaster message."));
            if (i == last)
                return refuse(QStringLiteral("You cannot use a Remix-To, Encrypt-To, or Remail-To header with the last "
                                             "remailer in a chain."));
        }
    }
    // i at or past count-2 means no RANDOM before the final remailer. With three remailers (count
    // 4), no RANDOM leaves i at 3 and a RANDOM only at index 2 leaves i at 2, both warned; a
    // RANDOM at index 1 leaves i at 1, no warning.
    if (i >= chainCount - 2 && chains > 1 && mix &&
        !ask(QStringLiteral("You have selected multiple chains with no intermediate random remailers.  All chains will "
                            "be identical."),
             vbExclamation | vbDefaultButton2, QStringLiteral("No Random Remailers in Chain")))
        return;

    ResolveAutoRemailers();
    // ResolveAutoRemailers reports failure by setting SavedRemailerCount to -1.
    if (SavedRemailerCount == -1) {
        SendAfterRun = false;
        return;
    }

    // Each attachment's path, the part before OptionSeparator, must be an existing file; when
    // GetShortPath returns another spelling the entry is rewritten with it, keeping the options
    // after the separator.
    for (int k = 0; k < lstAttach->count(); ++k) {
        const QString a = entry(lstAttach, k);
        if (a.isEmpty())
            continue;
        const QString written = LeftOf(a, OptionSeparator);
        const QString shortPath = GetShortPath(written.trimmed());
        if (shortPath.isEmpty() || !QFileInfo(shortPath).isFile())
            return refuse(QStringLiteral("Attachment ") + written + QStringLiteral(" not found."));
        if (shortPath.compare(written, Qt::CaseInsensitive) != 0) {
            const qsizetype options = a.indexOf(OptionSeparator);
            lstAttach->item(k)->setText(options < 0 ? shortPath : shortPath + a.mid(options));
        }
    }

    completeWorkPath();
    if (!EnsureDir(comboPath(cboWorkWork))) {
        SendAfterRun = false;
        return;
    }
    if (optArchive[0]->isChecked() && !cboArchiveFolder->currentText().isEmpty() &&
        !EnsureDir(comboPath(cboArchiveFolder))) {
        SendAfterRun = false;
        return;
    }
    // Archive modes 1 and 2 write to a file, so a directory there is refused.
    if ((optArchive[1]->isChecked() || optArchive[2]->isChecked()) && !cboArchiveFile->currentText().isEmpty() &&
        QFileInfo(comboPath(cboArchiveFile)).isDir())
        return refuse(QStringLiteral("The file specified in Message Archive is a directory, not a file."));
    if (mnuBookOpt[0]->isChecked()) {
        mnuSplitLines_Click();
        txtMessage->update();
    }
    const QString book = s.BookPaths[slot()];
    completeMailPath();
    if (!EnsureDir(comboPath(cboMailpath))) {
        SendAfterRun = false;
        return;
    }

    barStat->showMessage(QStringLiteral("Writing ") + book + QStringLiteral("..."));
    // The worker reads the book from its file: a book that was not written
    // must not be run from an older copy.
    if (!WriteBook(book)) {
        barStat->clearMessage();
        SendAfterRun = false;
        return;
    }
    // The book's commands are disabled from here until the run ends or is abandoned.
    SetBookBusy(false);
    // A non-empty DOSTagFile in the shared state means a run is in progress, possibly from another
    // window; this book then waits with RunPending set, and tmrWait polls until the tag clears.
    if (s.DOSTagFile.isEmpty()) {
        StartBookRun();
        return;
    }
    barStat->showMessage(QStringLiteral("Waiting for available DOS session... (Click here to abort)"));
    tmrWait.setInterval(g_waitingMs);
    RunPending = true;
    tmrWait.start();
}

void frmMBook::completeWorkPath()
{
    // The work path falls back first to the stored setting, then to the program folder.
    if (cboWorkWork->currentText().trimmed().isEmpty())
        cboWorkWork->setEditText(shared().Settings[SetWorkPath]);
    if (cboWorkWork->currentText().trimmed().isEmpty())
        cboWorkWork->setEditText(shared().ProgramDir);
}

void frmMBook::completeMailPath()
{
    // An empty mail path takes ParsePath(book path, 0), and any path then goes through StripSlash.
    if (cboMailpath->currentText().isEmpty())
        cboMailpath->setEditText(ParsePath(shared().BookPaths[slot()], 0));
    cboMailpath->setEditText(StripSlash(cboMailpath->currentText()));
}

void frmMBook::cmdAndSend_Click()
{
    if (listCount(lstRemailers) == 1 && mnuBookOpt[2]->isChecked())
        FillTestChain();
    // Without a needed run and without queueing, the mail goes out at once through the active SMTP
    // profile; otherwise SendAfterRun makes afterSuccessfulRun send or queue.
    if (needsNoRun() && !mnuBookOpt[1]->isChecked()) {
        SendPlainMail(shared().ActiveSMTP);
        return;
    }
    SendAfterRun = true;
    cmdRunBook_Click();
}

void frmMBook::StartBookRun()
{
    SharedState &s = shared();
    // With a tag present this only refreshes the main lists and starts nothing.
    if (!s.DOSTagFile.isEmpty()) {
        refreshMainLists();
        return;
    }
    const QString from = cboFrom->currentText();
    const QString signKey = cboSign[0]->currentText();
    QStringList attachments;
    for (int k = 0; k < lstAttach->count(); ++k)
        attachments.append(entry(lstAttach, k));
    // The list always ends with one empty entry, matching the book's own count.
    if (attachments.isEmpty() || !attachments.last().isEmpty())
        attachments.append(QString());

    // With Options[8] set to 1 the clock is shifted for any signing run: a nym From, a sign key,
    // or an attachment carrying the ";Sign:" marker. The fail path, abort and finish each call
    // ClockShift(0).
    if (vbValInt(s.Options[8]) == 1) {
        if (!from.isEmpty() || !signKey.isEmpty()) {
            ClockShift(1);
        } else {
            for (const QString &a : attachments)
                if (a.contains(QStringLiteral("     ;Sign:"))) {
                    ClockShift(1);
                    break;
                }
        }
    }
    // One random tag names both files: tag.TAG, held in the shared state, marks the session busy
    // for every window, and tag.RUN is the job file for the worker.
    const QString tag = RandomTag();
    s.DOSTagFile = tag + QStringLiteral(".TAG");
    RunFile = tag + QStringLiteral(".RUN");
    RunPending = false;
    const RunSigner signer = findRunSigner(s.NymTable, from, signKey, attachments);
    // More than one entry means at least one real attachment; a "PGP Conv" encoding unchecks
    // chkMin, which selects the windowed worker below.
    if (attachments.size() > 1)
        for (const QString &a : attachments)
            if (attachmentEncoding(a) == u"PGP Conv")
                chkMin->setChecked(false);

    completeWorkPath();
    const QString book = s.BookPaths[slot()];
    completeMailPath();
    QDir::setCurrent(s.ProgramDir);

    RunJob job;
    job.version = s.AppVersion;
    job.created = MailDate();
    job.bookPath = book;
    job.mailPath = comboPath(cboMailpath);
    job.workPath = comboPath(cboWorkWork);
    job.pgpCommand = s.Settings[SetPGPCommand];
    job.wipeCommand = s.Settings[SetWipeCommand];
    job.mixmasterPath = s.Settings[SetMixmasterPath];
    job.handOver = signer.handOver;
    job.remailers = mixModeOn() ? MixNames.mid(0, MixNameCount) : RemailerNames.mid(0, RemailerNameCount);

    // Failure undoes the clock shift, re-enables the book, and clears RunFile and the shared tag
    // so later runs are not kept waiting.
    auto fail = [&](const QString &why) {
        ClockShift(0);
        MsgBox(QStringLiteral("An error occurred initializing run session.\r\n") + why, vbCritical, RunErrorTitle);
        SetBookBusy(true);
        RunFile.clear();
        s.DOSTagFile.clear();
        RunActive = false;
    };
    if (const Result written = writeRunJob(s.ProgramDir + u'/' + RunFile, job); !written)
        return fail(written.errorString);
    // The job's line count is kept for readRunResult in FinishBookRun.
    RunJobLines = runJobLines(job).size();
    const bool minimised = chkMin->isChecked();
    // The tail may carry the signer's passphrase: it reaches the worker on
    // its standard input only.
    RunProcess = startDOSProgram(minimised ? MinimizedPif : WindowedPif, minimised ? u'm' : u'M', tag,
                                 runCommandTail(signer));
    if (!RunProcess)
        return fail(QStringLiteral("The book worker could not be started."));
    barStat->showMessage(QStringLiteral("DOS Session running...  (Click here to Abort)"));
    RunActive = true;
    // The timer now polls for the worker's marker file instead of a free session.
    tmrWait.setInterval(g_runningMs);
    tmrWait.start();
    refreshMainLists();
}

void frmMBook::tmrWait_Timer()
{
    SharedState &s = shared();
    // A tick starts a waiting run once the shared tag is free, or finishes a running one once the
    // marker exists; ticks matching neither do nothing.
    if (s.DOSTagFile.isEmpty() && RunPending) {
        tmrWait.stop();
        StartBookRun();
        return;
    }
    if (RunActive && !s.DOSTagFile.isEmpty() && QFileInfo::exists(dosMarkerPath())) {
        tmrWait.stop();
        FinishBookRun();
    }
}

void frmMBook::abortRunningWorker()
{
    SharedState &s = shared();
    // Stopping the timer first keeps a later tick from finishing the aborted run.
    tmrWait.stop();
    RunActive = false;
    SendAfterRun = false;
    ClockShift(0);
    // The worker first, so it cannot write into the next run's files.
    if (RunProcess) {
        desktop().stopProgram(*RunProcess);
        RunProcess.reset();
    }
    // Removing the tag file and clearing the tag frees the session for books waiting in other
    // windows.
    if (!s.DOSTagFile.isEmpty())
        QFile::remove(s.ProgramDir + u'/' + s.DOSTagFile);
    if (!RunFile.isEmpty())
        QFile::remove(s.ProgramDir + u'/' + RunFile);
    s.DOSTagFile.clear();
}

void frmMBook::barStat_click()
{
    SharedState &s = shared();
    // A click cancels, in order: a waiting run, a running worker, a send in progress, a send still
    // marked active; with none of these it shows the book's statistics line.
    if (tmrWait.isActive() && RunPending) {
        tmrWait.stop();
        RunPending = false;
        SendAfterRun = false;
        barStat->clearMessage();
        SetBookBusy(true);
        barStat->clearMessage();
        return;
    }
    if (tmrWait.isActive() && RunActive) {
        abortRunningWorker();
        barStat->showMessage(QStringLiteral("Run aborted."));
        SetBookBusy(true);
        return;
    }
    if (abortBookSend())
        return;
    if (SendActive) {
        SendActive = false;
        SetBookBusy(true);
        barStat->showMessage(QStringLiteral("Send aborted by user."));
        return;
    }
    const int n = s.ActiveSMTP;
    QString server;
    // Profile field 3 is shown when set; otherwise field 2 with field 0 in parentheses; with
    // neither, no server part appears.
    if (!s.SMTPServers[n][3].isEmpty())
        server = QStringLiteral("SMTP: ") + s.SMTPServers[n][3];
    else if (!s.SMTPServers[n][2].isEmpty())
        server = QStringLiteral("SMTP: ") + s.SMTPServers[n][2] + QStringLiteral(" (") + s.SMTPServers[n][0] + u')';
    barStat->showMessage(s.BookPaths[slot()] + QStringLiteral("     Text: ") +
                         QString::number(txtMessage->Text().size()) + QStringLiteral(" bytes     ") + server +
                         QStringLiteral("     Stats: ") + StatsUpdated);
}

void frmMBook::SetBookBusy(bool enabled)
{
    // false disables the menus and commands for a run or send, true brings them back; the status
    // bar is not in the list, so it stays clickable as the abort control.
    for (QMenu *m : {mnuFile, mnuEdit, mnuRun, mnuTools})
        m->menuAction()->setEnabled(enabled);
    for (QWidget *w : std::initializer_list<QWidget *>{cmdRunBook, cmdAndSend, cmdSend, cmdSaveBook, cmdSaveAsBook,
                                                       cmdLoadBook[0], cmdLoadBook[1], cmdClearBook, chkQue, chkMix,
                                                       chkReplay, chkMin, chkDiag})
        w->setEnabled(enabled);
}

void frmMBook::refreshMainLists()
{
    if (MainWindowLink *main = windowLinks().mainWindow())
        main->refreshBookLists();
}

} // namespace morvel
