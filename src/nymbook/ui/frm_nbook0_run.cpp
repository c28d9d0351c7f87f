// The nym book run's start: the run controls, the checks before a run
// (account, reply blocks, remix compliance, the registry question), saving
// the book, and the hand-over to the book worker or the wait for a free
// session.
#include "frm_nbook0.h"

#include "desktop.h"
#include "dialogs.h"
#include "dos_session.h"
#include "folder_helpers.h"
#include "nym_run.h"
#include "shared_state.h"
#include "date_forms.h"
#include "text_helpers.h"
#include "vb_number.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

namespace morvel {

namespace {
// Poll intervals in milliseconds for tmrWait: one while waiting for a free session, one while the
// worker runs. They are file-wide, so setRunPollIntervals changes both for every window.
int g_waitingMs = 3000;
int g_runningMs = 2000;

const QString RunErrorTitle = QStringLiteral("Run Error");

// The part of a passphrase set after its first line (date and book name).
QString afterFirstLine(const QString &set)
{
    // "head\r\nA\r\nB" gives "\r\nA\r\nB", keeping the line break. A set with no line break is
    // returned whole.
    const qsizetype at = set.indexOf(QStringLiteral("\r\n"));
    return at < 0 ? set : set.mid(at);
}
} // namespace

void frmNBook0::setRunPollIntervals(int waitingMs, int runningMs)
{
    g_waitingMs = waitingMs;
    g_runningMs = runningMs;
}

// Adds the run buttons and menu entries in code. The buttons go into the last layout item of
// cmdLoadBook's parent only when that item is a QHBoxLayout; otherwise they are created but not
// placed.
void frmNBook0::buildRunControls()
{
    cmdRun = new QPushButton(QStringLiteral("&Run"), cmdLoadBook->parentWidget());
    cmdAndOpen = new QPushButton(QStringLiteral("&& Ope&n"), cmdLoadBook->parentWidget());
    if (auto *row = qobject_cast<QHBoxLayout *>(cmdLoadBook->parentWidget()->layout()->itemAt(
            cmdLoadBook->parentWidget()->layout()->count() - 1)->layout())) {
        // Both buttons are inserted at 0, so cmdRun ends up left of cmdAndOpen.
        row->insertWidget(0, cmdAndOpen);
        row->insertWidget(0, cmdRun);
    }
    mnuRunBook = new QAction(QStringLiteral("&Run Book"), mnuRun);
    mnuOpenBook = new QAction(QStringLiteral("&Open Message Book"), mnuRun);
    const QList<QAction *> bookEntries = mnuRun->actions();
    // Both entries and a separator go before the menu's existing first entry. With an empty menu
    // first is null and they are appended.
    QAction *first = bookEntries.isEmpty() ? nullptr : bookEntries.first();
    mnuRun->insertAction(first, mnuRunBook);
    mnuRun->insertAction(first, mnuOpenBook);
    mnuRun->insertSeparator(first);
    mnuTestBlock = new QAction(QStringLiteral("&Test Reply-Block"), mnuTools);
    mnuTools->insertAction(mnuUpdateNyms, mnuTestBlock);

    connect(cmdRun, &QPushButton::clicked, this, [this] { cmdRun_Click(); });
    connect(cmdAndOpen, &QPushButton::clicked, this, [this] { cmdAndOpen_Click(); });
    connect(mnuRunBook, &QAction::triggered, this, [this] { mnuRunBook_Click(); });
    connect(mnuOpenBook, &QAction::triggered, this, [this] { mnuOpenBook_Click(); });
    connect(mnuTestBlock, &QAction::triggered, this, [this] { mnuTestBlock_Click(); });
    // The same timer drives both the session wait and the run polling through tmrWait_Timer; only
    // its interval differs.
    connect(tmrWait, &QTimer::timeout, this, [this] { tmrWait_Timer(); });
}

// The check marks change themselves when chosen from the menu; these are
// for callers that turn them over in code.
void frmNBook0::mnuMixmaster_Click() { mnuMixmaster->setChecked(!mnuMixmaster->isChecked()); }
void frmNBook0::mnuQueue_Click() { mnuQueue->setChecked(!mnuQueue->isChecked()); }
void frmNBook0::mnuRemix_Click() { mnuRemix->setChecked(!mnuRemix->isChecked()); }
void frmNBook0::mnuEnum_Click() { mnuEnum->setChecked(!mnuEnum->isChecked()); }

void frmNBook0::cmdAndOpen_Click()
{
    // Set before the checks; a failed check clears it again in cmdRun_Click.
    OpenAfterRun = true;
    cmdRun_Click();
}

void frmNBook0::cmdRun_Click()
{
    // A failed check resets OpenAfterRun, so a later plain Run does not open the message book.
    if (!runChecks()) {
        OpenAfterRun = false;
        return;
    }
    // Called with false here and with true by StartNymBookRun's release.
    LockRunControls(false);
    // DOSTagFile is set while any session holds the DOS tag and cleared by release. Empty means
    // the run can start now; otherwise the timer polls at the waiting interval.
    if (shared().DOSTagFile.isEmpty()) {
        StartNymBookRun();
        return;
    }
    setStatusText(QStringLiteral("Waiting for available DOS session... (Click here to abort)"));
    tmrWait->setInterval(g_waitingMs);
    WaitingForSession = true;
    tmrWait->start();
}

bool frmNBook0::runChecks()
{
    SharedState &s = shared();
    StoreReplyBlock();
    const QString from = cboFrom->currentText();
    // indexOf below 1 rejects text with no '@' (-1) and text starting with '@' (0); "nym@host"
    // gives 3 and passes.
    if (from.isEmpty() || from.indexOf(u'@') < 1) {
        MsgBox(QStringLiteral("The From field must contain your full nym account address."), vbCritical, RunErrorTitle);
        return false;
    }
    // An empty UserID defaults to the From address.
    if (txtUserID->text().isEmpty())
        txtUserID->setText(from);
    if (chkSendKey->checkState() == Qt::Unchecked && chkNymCommands->checkState() == Qt::Unchecked &&
        chkReplyBlock->checkState() == Qt::Unchecked) {
        MsgBox(QStringLiteral("You have selected no account configuration options"), vbCritical, RunErrorTitle);
        return false;
    }
    // Deleting an account needs no reply blocks, so all block checks are skipped then.
    const bool deletion = chkNymCommands->isChecked() && optDelete->isChecked();
    if (chkReplyBlock->isChecked() && !deletion) {
        bool anyActive = false;
        bool warned = false;
        for (int b = 1; b <= NymBlockCount; ++b) {
            if (!blockIsActive(BlockFields[b][ColActive]))
                continue;
            anyActive = true;
            // Both the To header's name and its value must be non-blank in every active block.
            if (BlockFields[b][ColToHead].trimmed().isEmpty() || BlockFields[b][ColTo].trimmed().isEmpty()) {
                MsgBox(QStringLiteral("Reply Block ") + QString::number(b) +
                           QStringLiteral(" does not contain a To header."),
                       vbCritical, RunErrorTitle);
                return false;
            }
            // Only when option 1 converts to 1, and once per run: the first active block with an
            // empty first or second chain entry raises the warning. OK then lets the other blocks
            // through.
            if (vbValInt(s.Options[1]) == 1 && !warned &&
                (BlockChains[b][0].isEmpty() || BlockChains[b][1].isEmpty())) {
                if (MsgBox(QStringLiteral("One or more reply blocks use no remailers.  The terminating email address "
                                          "will be visible to the nym-server or anyone monitoring it."),
                           vbOKCancel | vbExclamation | vbDefaultButton2,
                           QStringLiteral("Zero Remailers Warning")) == vbCancel)
                    return false;
                warned = true;
            }
            // Remix checks apply only to chains with at least two entries, and only while the
            // Remix mark is on.
            if (mnuRemix->isChecked() && !BlockChains[b][1].isEmpty() && !remixChecks(b))
                return false;
        }
        if (!anyActive) {
            MsgBox(QStringLiteral("You have activated no reply blocks."), vbCritical, RunErrorTitle);
            return false;
        }
    }
    // The registry question is asked only when option 10 converts to 1.
    if (vbValInt(s.Options[10]) == 1 && !registryCheck())
        return false;
    const QString path = bookPath();
    setStatusText(QStringLiteral("Writing ") + path + QStringLiteral("..."));
    // The worker reads the book from its file: a book that was not written
    // must not be run from an older copy.
    if (!WriteNymBook(path)) {
        setStatusText(QString());
        return false;
    }
    return true;
}

bool frmNBook0::remixChecks(int block)
{
    QStringList chain;
    // Every chain slot is copied, empty ones included, for checkRemix to read against the remailer
    // stats lines.
    for (const QString &entry : BlockChains[block])
        chain.append(entry);
    const RemixFindings found = checkRemix(chain, remailers.lines);
    // One OK or Cancel per hop that lacks Remix-To support; Cancel stops the run at once.
    for (const QString &hop : found.remixToWithoutX) {
        const QString text =
            QStringLiteral("Remailer ") + hop + QStringLiteral(" does not appear to support Remix-To.\r\n\r\n") +
            QStringLiteral("Note: Using a Remix-To header with a remailer which does not support the 'remix2' option "
                           "(designated with an 'X' in stats) may cause mail to be discarded or remailed without "
                           "remixing.\r\n\r") +
            QStringLiteral("If you know this remailer does support Remix-To, you may ignore this warning.");
        if (MsgBox(text, vbOKCancel | vbExclamation, QStringLiteral("Remix-To Not Supported")) == vbCancel)
            return false;
    }
    if (!found.compliant &&
        MsgBox(QStringLiteral("Reply Block ") + QString::number(block) +
                   QStringLiteral(" does not appear to be remix compliant."),
               vbOKCancel | vbExclamation | vbDefaultButton2, QStringLiteral("Not Remix Compliant")) == vbCancel)
        return false;
    return true;
}

bool frmNBook0::registryCheck()
{
    const SharedState &s = shared();
    const QString from = cboFrom->currentText();
    // Rows are searched up to the first empty one; a full registry without
    // the account ends the search too.
    int row = -1;
    // Stops at the first match or the first empty row. row stays -1 when the account is not found.
    for (int n = 0; n < static_cast<int>(s.NymTable.size()); ++n) {
        if (s.NymTable[n][0] == from) {
            row = n;
            break;
        }
        if (s.NymTable[n][0].isEmpty())
            break;
    }
    QString question, title;
    if (row < 0) {
        question = QStringLiteral("This account does not appear in the Nym Accounts Registry.\r\nTip: Adding this "
                                  "account's data to the registry will allow for automatic\r\nmail decryption.\r\n"
                                  "Create a new entry?");
        title = QStringLiteral("Update Nym Accounts Registry?");
    } else {
        // The first line is cut from both sets before comparing, so sets that differ only in date
        // or book name match. The UserID must also equal column 2.
        const QString ours = afterFirstLine(BuildPassphraseSet(true));
        const QString theirs = afterFirstLine(s.NymConvPass[row][0]);
        if (ours == theirs && txtUserID->text() == s.NymTable[row][2])
            return true;
        question = QStringLiteral("The passphrases (or UserID) of this Nym Book do not match the Nym Accounts "
                                  "Registry.\r\nUpdate Nym Accounts Registry for this account before running?");
        title = QStringLiteral("Update Nym Accounts Registry");
    }
    // Yes updates the registry and runs, No runs without updating, and Cancel or closing the box
    // stops the run.
    switch (MsgBox(question, vbYesNoCancel | vbQuestion | vbDefaultButton2, title)) {
    case vbYes:
        // Returns true whatever the update did, so the run goes on after it.
        mnuUpdateNyms_Click();
        return true;
    case vbNo:
        return true;
    default:
        return false;
    }
}

// Claiming DOSTagFile makes later runs in other windows wait. Every failure path calls release,
// which frees the tag, run file name, flags and controls.
void frmNBook0::StartNymBookRun()
{
    SharedState &s = shared();
    // One random tag names both the .TAG and the .RUN file.
    const QString tag = RandomTag();
    s.DOSTagFile = tag + QStringLiteral(".TAG");
    RunFileName = tag + QStringLiteral(".RUN");
    WaitingForSession = false;

    auto release = [&] {
        s.DOSTagFile.clear();
        RunFileName.clear();
        OpenAfterRun = false;
        RunInProgress = false;
        LockRunControls(true);
    };
    const QString work = nymWorkPath(s.NymOptions[0], s.Settings[SetWorkPath], s.ProgramDir);
    if (!EnsureDir(work)) {
        release();
        return;
    }
    // The current folder becomes ProgramDir, the same folder the run file is written to.
    QDir::setCurrent(s.ProgramDir);
    RunJob job;
    job.version = s.AppVersion;
    job.created = shortDate(QDate::currentDate());
    job.bookPath = bookPath();
    job.mailPath = ParsePath(job.bookPath, 0);
    job.workPath = work;
    job.pgpCommand = s.Settings[SetPGPCommand];
    job.wipeCommand = s.Settings[SetWipeCommand];
    job.mixmasterPath = s.Settings[SetMixmasterPath];
    job.remailers = remailers.lines;
    auto fail = [&](const QString &why) {
        MsgBox(QStringLiteral("An error occurred initializing run session.\r\n") + why, vbCritical, RunErrorTitle);
        release();
    };
    // fail shows the reason and calls release; "return fail(...)" just leaves this void function.
    if (const Result written = writeNymRunJob(s.ProgramDir + u'/' + RunFileName, job); !written)
        return fail(written.errorString);
    // RunJobLines is counted from the same job that was written.
    RunJobLines = nymRunJobLines(job).size();
    const bool minimised = chkMin->isChecked();
    // The Min box picks both the minimised program file and the lower-case mode letter.
    RunProcess = startDOSProgram(minimised ? MinimizedPif : WindowedPif, minimised ? u'n' : u'N', tag, QString());
    if (!RunProcess) {
        // If the worker cannot start, the run file is deleted before release frees the tag.
        QFile::remove(s.ProgramDir + u'/' + RunFileName);
        return fail(QStringLiteral("The book worker could not be started."));
    }
    setStatusText(QStringLiteral("DOS Session running...  (Click here to abort)"));
    RunInProgress = true;
    // The timer switches from the waiting interval to the running interval.
    tmrWait->setInterval(g_runningMs);
    tmrWait->start();
}

} // namespace morvel
