// The queue window's list and details box, the notification through
// txtAbout, Delete, Clear, Abort, and the send timer and its check box.
#include "frm_queue.h"

#include "dialogs.h"
#include "shared_state.h"
#include "text_helpers.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextCursor>

namespace morvel {

namespace {
const QString CrLf = QStringLiteral("\r\n");
} // namespace

// The folder is read from the settings on each use, so a changed setting applies from the next
// refresh, details or delete.
void frmQueue::takeFolder()
{
    queue.folder = StripSlash(shared().Settings[SetQueueFolder]);
}

// Signals are blocked while the row changes, so lstMail_Click runs exactly once, even when the row
// was already current and no signal would have fired.
void frmQueue::selectLine(int index)
{
    {
        const QSignalBlocker block(lstMail);
        lstMail->setCurrentRow(index);
    }
    lstMail_Click();
}

void frmQueue::updateListLine(int row)
{
    // A row without a list line is skipped.
    if (QListWidgetItem *item = lstMail->item(row))
        item->setText(QueueEntryText(row));
}

void frmQueue::showDetails(const QString &text)
{
    // The box shows lines; the log and the details keep CR LF.
    QString shown = text;
    shown.replace(CrLf, QStringLiteral("\n"));
    txtAbout->setPlainText(shown);
}

QString frmQueue::channelText() const
{
    return txtAbout->toPlainText();
}

// The text is set as given, so writing text that ends in PartMarker triggers txtAbout_Change's
// refresh.
void frmQueue::setChannelText(const QString &text)
{
    txtAbout->setPlainText(text);
}

void frmQueue::RefreshQueue()
{
    takeFolder();
    int oldCount = 0;
    const Result r = queue.refresh(oldCount);
    {
        // List line i always shows row i, also after a failed refresh.
        const QSignalBlocker block(lstMail);
        for (int i = oldCount; i < queue.QueueCount; ++i)
            lstMail->insertItem(lstMail->count() - 1, QueueEntryText(i));
    }
    // A failed refresh shows the error and does not arm the send timer.
    if (!r) {
        MsgBox(QStringLiteral("An error occurred refreshing the mail queue.") + CrLf + r.errorString, vbCritical,
               QStringLiteral("Mail Queue Refresh Error"));
        return;
    }
    // The timer is started only while Send Queued is ticked and no row is being sent.
    if (chkSend->isChecked() && queue.SendingRow == -1)
        tmrSend.start();
}

void frmQueue::lstMail_Click()
{
    const int index = lstMail->currentRow();
    // No selection, or the Log line (always the last), shows the log scrolled to its end.
    if (index == -1 || index == lstMail->count() - 1) {
        showDetails(queue.QueueLog);
        txtAbout->moveCursor(QTextCursor::End);
        txtAbout->ensureCursorVisible();
        return;
    }
    takeFolder();
    QString text;
    const Result r = queue.details(index, text);
    if (!r) {
        MsgBox(QStringLiteral("An error occurred accessing the mail queue.") + CrLf + r.errorString, vbCritical,
               QStringLiteral("Mail Queue Access Error"));
        return;
    }
    showDetails(text);
}

void frmQueue::txtAbout_Change()
{
    const QString text = txtAbout->toPlainText();
    // Only text ending in PartMarker counts as a notification; any other change, such as
    // showDetails, does nothing here.
    if (!text.endsWith(PartMarker))
        return;
    // Takes the marker off where it stands, so the shown text keeps its place.
    QTextCursor cursor(txtAbout->document());
    cursor.movePosition(QTextCursor::End);
    cursor.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, PartMarker.size());
    // This removal fires the handler again. It then returns, unless the text still ends in the
    // marker.
    cursor.removeSelectedText();
    RefreshQueue();
}

void frmQueue::cmdDelete_Click()
{
    txtAbout->setFocus();
    const int index = lstMail->currentRow();
    // On the Log line, Delete clears only the log text, after a confirmation.
    if (index == lstMail->count() - 1) {
        if (MsgBox(QStringLiteral("Delete log?"), vbOKCancel, QStringLiteral("Confirm Delete")) == vbOK) {
            queue.QueueLog.clear();
            lstMail_Click();
        }
        return;
    }
    // A row can be deleted only when it is not being sent, still has a file, and is queued or in
    // error.
    auto deletable = [this, index] {
        const QueueRow &r = queue.row(index);
        return index != queue.SendingRow && !r.file.isEmpty() &&
               (r.state == QueueState::Queued || r.state == QueueState::Error);
    };
    if (index == -1 || index >= queue.QueueCount || !deletable())
        return;
    if (MsgBox(QStringLiteral("Delete selected message from queue?"), vbOKCancel, QStringLiteral("Confirm Delete")) !=
        vbOK)
        return;
    // A pass may have started, or even sent the row, while the box was open.
    if (isUnloaded() || !deletable())
        return;
    QueueRow &r = queue.row(index);
    const QString fileName = r.file;
    // The file name is cleared first. The row stays in the table as Deleted, so list line i still
    // shows row i.
    r.file.clear();
    takeFolder();
    DeleteMailFiles(queue, fileName);
    r.state = QueueState::Deleted;
    r.remark.clear();
    updateListLine(index);
    lstMail_Click();
}

void frmQueue::cmdClear_Click()
{
    txtAbout->setFocus();
    // A list with only the Log line has nothing to clear, and the queue is never cleared during a
    // pass.
    if (lstMail->count() <= 1 || queue.SendingRow != -1)
        return;
    if (MsgBox(QStringLiteral("Delete all messages from mail queue?"), vbOKCancel | vbExclamation | vbDefaultButton2,
               QStringLiteral("Confirm Clear")) != vbOK)
        return;
    // A pass that started while the box was open keeps its queue.
    if (isUnloaded() || queue.SendingRow != -1)
        return;
    takeFolder();
    // The folder's part index is built once and used by every deletion.
    const MailPartIndex parts(queue.folder);
    for (int i = 0; i < queue.QueueCount; ++i)
        if (!queue.row(i).file.isEmpty())
            DeleteMailFiles(queue, queue.row(i).file, &parts);
    {
        // The list is rebuilt with only its Log line, without signals. The details are reloaded
        // once, after the table and the log are empty.
        const QSignalBlocker block(lstMail);
        lstMail->clear();
        lstMail->addItem(QStringLiteral("Log"));
    }
    queue.clear();
    queue.QueueLog.clear();
    lstMail_Click();
    lblStat->setText(QStringLiteral("Mail queue cleared."));
}

void frmQueue::cmdAbort_Click()
{
    sender_->abort();
}

void frmQueue::tmrSend_Timer()
{
    // Stopping at once makes each start a single run. The pass starts only if no row is being
    // sent, Send Queued is ticked and no retrieval runs; otherwise it waits for the next start.
    tmrSend.stop();
    if (queue.SendingRow == -1 && chkSend->isChecked() && !shared().RetrievalRunning)
        SendQueue();
}

void frmQueue::SendQueue()
{
    takeFolder();
    sender_->SendQueue(); // the window may be unloaded when this returns
}

void frmQueue::chkSend_Click()
{
    txtAbout->setFocus();
    // Ticking starts the timer; unticking does not stop a pass that is already running.
    if (chkSend->isChecked() && queue.SendingRow == -1)
        tmrSend.start();
}

} // namespace morvel
