// The Stats Book window's commands that fetch: the finger command and the
// news page, with the status bar abort and the lock of the window's controls
// during a transfer.
#include "frm_stats.h"

#include "clock.h"
#include "dialogs.h"
#include "shared_state.h"
#include "stats_text.h"
#include "text_codec.h"

namespace morvel {

// The Update, Close and Corvix buttons, the File and Tools menus and each of their actions follow
// enabled. The Window menu, the scroll buttons and the status bar stay live; a click on the status
// bar is the abort.
void frmStats::EnableStatsControls(bool enabled)
{
    cmdUpdate->setEnabled(enabled);
    cmdClose->setEnabled(enabled);
    cmdCorvix->setEnabled(enabled);
    for (QMenu *menu : {mnuFile, mnuTools}) {
        menu->menuAction()->setEnabled(enabled);
        for (QAction *action : menu->actions())
            action->setEnabled(enabled);
    }
    if (enabled)
        unsetCursor();
    else
        setCursor(Qt::BusyCursor);
}

void frmStats::barStat_click()
{
    // A running finger is always stopped.
    fetch.stopFinger();
    const SharedState &s = shared();
    const bool othersBusy = s.BookSending[0] || s.BookSending[1] || s.RetrievalRunning || s.QueueSending;
    // When another part of the program is sending or retrieving and this window's HTTP fetch is
    // not busy, the HTTP layer and the status line are left alone.
    if (othersBusy && !fetch.HTTPBusy)
        return;
    barStat->showMessage(QStringLiteral("Connection terminated."));
    fetch.stopHttp();
}

void frmStats::mnuFinger_Click()
{
    const std::optional<QString> answer = InputBox(
        QStringLiteral("Enter address to finger:\r\r(Note: Finger response is added to the Info page.)"),
        QStringLiteral("Finger Address"), LastFingerAddress);
    // A cancelled or blank answer does nothing, before any command is marked.
    if (!answer || answer->trimmed().isEmpty())
        return;
    Command command(*this);
    LastFingerAddress = *answer;
    setTab(2);
    txtStats[2]->moveCursor(QTextCursor::Start);
    EnableStatsControls(false);
    barStat->showMessage(QStringLiteral("Accessing Finger: ") + *answer + QStringLiteral(" (Click Here to Abort)"));
    barStat->repaint();

    fetch.FetchFinger(*answer);
    // The reply's line ends are fixed and it is decoded, then stackFingerReply combines it with
    // the Info page's current text.
    const QString reply = decodeText(FixLineEnds(fetch.ReceiveBuffer));
    txtStats[2]->setText(stackFingerReply(*answer, reply, txtStats[2]->Text()));
    fetch.ReceiveBuffer.clear();
    barStat->showMessage(QStringLiteral("Finger done."));
    EnableStatsControls(true);
}

void frmStats::cmdCorvix_Click()
{
    const QString url = shared().Settings[SetUpdateURL];
    // An unusable URL only shows in the status bar; no command is marked and no fetch is made.
    if (!isFetchableUrl(url)) {
        barStat->showMessage(QStringLiteral("Invalid URL: ") + url);
        return;
    }
    Command command(*this);
    setTab(4);
    EnableStatsControls(false);
    barStat->showMessage(QStringLiteral("Accessing ") + url + QStringLiteral(" (Click Here to Abort)"));
    barStat->repaint();

    const int status = fetch.FetchHTTP(url);
    const QByteArray text = fetch.ReceiveBuffer;
    fetch.ReceiveBuffer.clear();
    // Page 4 is replaced only by a successful, non-empty fetch, and the buffer is cleared either
    // way. Status 1 with an error text names that error; any other failure shows "Unknown".
    if (status == 0 && !text.isEmpty()) {
        txtStats[4]->setText(decodeText(FixLineEnds(text)));
        barStat->showMessage(QStringLiteral("Corvix page updated."));
    } else {
        // An HTTP error was shown in a message box: the status line names it.
        const QString error = status == 1 && !fetch.HTTPError.isEmpty() ? fetch.HTTPError : QStringLiteral("Unknown");
        barStat->showMessage(QStringLiteral("Error: ") + error);
    }
    EnableStatsControls(true);
}

void frmStats::mnuCorvix_Click()
{
    cmdCorvix_Click();
}

} // namespace morvel
