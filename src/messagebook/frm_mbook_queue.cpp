// Queueing book mail: the Book menu's "&Queue Mail", which copies the mail
// files of the book's last run into the queue folder and tells an open
// queue window to reload, and the queue mode ("&Que", "Q&ueue On Send")
// that makes the send buttons queue.
#include "frm_mbook.h"

#include "dialogs.h"
#include "folder_helpers.h"
#include "mail_message_files.h"
#include "mail_queue_files.h"
#include "shared_state.h"
#include "text_helpers.h"

#include <QFileInfo>

namespace morvel {

namespace {
const QString CrLf = QStringLiteral("\r\n");
} // namespace

void frmMBook::buildQueueCommands(QMenu *book)
{
    mnuQueueMail = book->addAction(QStringLiteral("&Queue Mail"));
    connect(mnuQueueMail, &QAction::triggered, this, [this] { mnuQueueMail_Click(); });
}

void frmMBook::mnuQueueMail_Click()
{
    SharedState &s = shared();
    const QString bookFile = s.BookPaths[slot()];
    completeMailPath();
    const QString mailPath = cboMailpath->currentText();
    const QString mailBase = mailPath + u'/' + ParsePath(bookFile, 2);
    if (!QFileInfo(mailHeaderPath(mailBase)).isFile()) {
        MsgBox(QStringLiteral("Mail message files for %1 were not found in %2mailpath %3").arg(bookFile, CrLf, mailPath),
               vbCritical, QStringLiteral("Send Mail Error"));
        SendAfterRun = false;
        return;
    }
    if (s.Settings[SetQueueFolder].isEmpty()) {
        s.Settings[SetQueueFolder] = s.ProgramDir + QStringLiteral("/Queue");
        s.UserDataChanged = true;
    }
    const QString folder = StripSlash(s.Settings[SetQueueFolder]);
    if (!EnsureDir(folder)) {
        SetBookBusy(true);
        SendAfterRun = false;
        return;
    }
    auto failed = [&](const QString &why) {
        MsgBox(QStringLiteral("An error occurred queueing mail message files for ") + bookFile + CrLf + why, vbCritical,
               QStringLiteral("Mail Queue Error"));
        SendAfterRun = false;
    };
    // A number none of whose files exist, so that no file of an older
    // message is sent along with this one; a full queue overwrites nothing.
    const int number = freeQueueNumber(folder);
    if (number < 0) {
        failed(QStringLiteral("The mail queue is full: every queue number from 0 to %1 is taken in %2.")
                   .arg(LastQueueNumber)
                   .arg(folder));
        return;
    }
    // Every file is copied before any source goes, so that a failure leaves
    // the book's mail as it was and nothing half-copied in the queue.
    const Result copied = copyMailFilesToQueue(mailBase, folder + QStringLiteral("/Mail") + QString::number(number));
    if (!copied) {
        failed(copied.errorString);
        return;
    }
    const bool deleteSources = chkDelMail->isChecked();
    if (deleteSources) {
        const Result deleted = deleteMailFiles(mailBase);
        if (!deleted) {
            failed(deleted.errorString);
            return;
        }
    }
    QString status = QStringLiteral("Mail message files queued for ") + bookFile;
    if (deleteSources) {
        status += QStringLiteral("   (Original mail files deleted)");
        refreshMainLists();
    }
    barStat->showMessage(status);
    if (SendAfterRun) {
        SendAfterRun = false;
        if (chkReplay->isChecked())
            PrepareReplayBook();
    }
    SetBookBusy(true);
    if (s.QueueWindowOpen) {
        if (LinkedWindow *queue = windowLinks().loaded(WindowKind::Queue))
            queue->setChannelText(queue->channelText() + PartMarker);
    }
}

void frmMBook::chkQue_Click()
{
    FocusTextBox();
    const bool queue = chkQue->isChecked();
    mnuBookOpt[1]->setChecked(queue);
    cmdSend->setText(queue ? QStringLiteral("&Que") : QStringLiteral("Sen&d"));
    cmdAndSend->setText(queue ? QStringLiteral("&& Q&ue") : QStringLiteral("&& Se&nd"));
    chkQue->setText(queue ? QStringLiteral("Que") : QStringLiteral("&Que"));
    cmdView->setText(queue ? QStringLiteral("Ma&il") : QStringLiteral("V&iew"));
}

} // namespace morvel
