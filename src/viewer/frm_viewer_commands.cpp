// The viewer's other commands: a new text, printing, the text pane's
// selection and lock, the message information box, the retrieval log, the
// Tools entries that drive the main window's retrieval, and the Window,
// Help and Exit entries.
#include "frm_viewer.h"

#include "date_forms.h"
#include "desktop.h"
#include "dialogs.h"
#include "file_lookup.h"
#include "folder_helpers.h"
#include "folder_tree.h"
#include "printer.h"
#include "shared_state.h"
#include "vb_number.h"

#include <QFileInfo>

namespace morvel {

namespace {

const QChar CR(13);
// Only the last 31,000 characters of the log are shown.
constexpr qsizetype MaxLogShown = 31000;

// "path     modification time", or the text for a missing file.
QString fileLine(const QString &folder, const QString &name, const QString &missing)
{
    const QFileInfo info(findNoCase(folder, name));
    if (!info.exists())
        return missing;
    // The file's name is taken as found on disk, so its case may differ from the name asked for.
    return folder + u'/' + info.fileName() + QStringLiteral("     ") + generalDate(info.lastModified());
}

} // namespace

void frmViewer::mnuNew_Click()
{
    txtMail->clear();
    ShownIndex = -1;
    // SelectionGuard keeps the row change from showing a message, and NoUpdate moves the current
    // row to -1 without touching the selection.
    SelectionGuard = true;
    lstMail->clearSelection();
    lstMail->setCurrentRow(-1, QItemSelectionModel::NoUpdate);
    SelectionGuard = false;
    // The new text starts editable, with the lock item unchecked to match.
    txtMail->setReadOnly(false);
    mnuLock->setChecked(false);
}

void frmViewer::mnuPrint_Click()
{
    // An empty line first, then the whole text.
    const PrintOutcome printed = printText(u'\n' + txtMail->toPlainText(), txtMail->font());
    if (!printed.result)
        MsgBox(QStringLiteral("An error occurred printing text.") + CR + printed.result.errorString, vbCritical,
               QStringLiteral("Print Error"));
}

void frmViewer::mnuSelAll_Click()
{
    txtMail->setFocus();
    txtMail->selectAll();
}

void frmViewer::mnuLock_Click()
{
    txtMail->setReadOnly(!txtMail->isReadOnly());
    // The menu check follows the pane's actual state after the toggle.
    mnuLock->setChecked(txtMail->isReadOnly());
}

void frmViewer::mnuView_Click()
{
    // The two view items act as a pair: exactly one is checked.
    mnuDecrypt[0]->setChecked(chkDecrypt->isChecked());
    mnuDecrypt[1]->setChecked(!chkDecrypt->isChecked());
}

void frmViewer::mnuInfo_Click()
{
    const QString title = QStringLiteral("Info On Currently Displayed Message");
    if (ShownIndex < 0 || ShownIndex >= MessageCount()) {
        MsgBox(QStringLiteral("Please display a message."), vbInformation, title);
        return;
    }
    const MessageRecord &r = message(ShownIndex);
    QString text = QStringLiteral("Folder: ") + folderShortName(CurrentFolder) + CR;
    text += QStringLiteral("Message:") + vbStr(ShownIndex + 1) + QStringLiteral(" of") + vbStr(MessageCount()) + CR;
    text += QStringLiteral("Status: ");
    if (r.MsgType == u"Msg")
        text += QStringLiteral("Plain Text Message");
    else if (r.MsgType == u"Dec")
        text += QStringLiteral("Decrypted Message");
    else if (r.MsgType == u"PGP")
        text += QStringLiteral("PGP Message");
    else if (r.MsgType == u"Snt")
        text += QStringLiteral("Copy of Sent Message");
    else if (r.MsgType == u"TXT")
        text += QStringLiteral("Text File");
    // -1 means no conventional decryption is recorded; only then is the reply-block line left out
    // as well.
    if (ConvDecryptNumber != -1) {
        text += CR + QStringLiteral("Conventional Decryptions:") + vbStr(ConvDecryptNumber);
        if (!ReplyBlockName.isEmpty()) {
            // Split at the first dot: "7.a.b" gives number 7 and "(Created a.b)"; a name without a
            // dot shows the number alone.
            text += CR + QStringLiteral("Reply-Block Number: ") + ReplyBlockName.section(u'.', 0, 0);
            if (ReplyBlockName.contains(u'.'))
                text += QStringLiteral("    (Created ") + ReplyBlockName.section(u'.', 1) + u')';
        }
    }
    const QString base = messageBaseName(r.FileName);
    // Wrapped in QString so that the two QChars join as text.
    text += QString(CR) + CR + QStringLiteral("Raw Message Filename: ");
    // A text file is listed under its own name; any other message under its raw .ML0 file.
    if (r.MsgType == u"TXT")
        text += fileLine(CurrentFolder, r.FileName, QStringLiteral(" - File Not Found -"));
    else
        text += fileLine(CurrentFolder, base + QStringLiteral(".ML0"), QStringLiteral(" - None -"));
    text += CR + QStringLiteral("Decrypted Message Filename: ")
            + fileLine(CurrentFolder, base + QStringLiteral(".ML1"), QStringLiteral(" - None -"));
    text += QString(CR) + CR;
    // The size line is left out when the size is zero.
    if (r.Size != 0)
        text += QStringLiteral("File Size:") + vbStr(r.Size) + QStringLiteral(" bytes") + CR;
    MsgBox(text, vbInformation, title);
}

void frmViewer::mnuViewLog_Click()
{
    ShownIndex = -1;
    const QString &log = shared().RetrievalLog;
    const qsizetype n = std::min(log.size(), MaxLogShown);
    txtMail->setPlainText(log.right(n));
    txtMail->setReadOnly(true);
    mnuLock->setChecked(true);
    lblStat->setText(QStringLiteral("Retrieval Log"));
    QTextCursor cursor = txtMail->textCursor();
    // The caret goes to the end, so the newest log entries are in view.
    cursor.movePosition(QTextCursor::End);
    txtMail->setTextCursor(cursor);
}

void frmViewer::mnuCheckMail_Click()
{
    SharedState &s = shared();
    s.POPMinutes.fill(-1);
    // The check timer is started only when no retrieval is running and a main window exists.
    if (!s.RetrievalRunning)
        if (MainWindowLink *main = windowLinks().mainWindow())
            main->startCheckMailTimer();
}

void frmViewer::mnuAbortRetrieve_Click()
{
    // Only a flag is set here; the retrieval itself has to read it.
    shared().AbortRetrieval = true;
    if (MainWindowLink *main = windowLinks().mainWindow())
        main->setMainStatusText(QStringLiteral("Aborting retrieval..."));
}

void frmViewer::mnuDisconnect_Click()
{
    shared().AbortRetrieval = true;
    if (MainWindowLink *main = windowLinks().mainWindow()) {
        const QString error = main->disconnectMail();
        // An empty error text means the disconnect went through.
        if (!error.isEmpty())
            MsgBox(QStringLiteral("An error has occurred.") + CR + error, vbCritical, QStringLiteral("POP3 Error"));
    }
}

void frmViewer::mnuWin_Click(int index)
{
    // Item 1 is this viewer, so it stays checked; any other index shows its own window.
    mnuWin[1]->setChecked(true);
    if (index != 1) // the viewer itself
        showWindowMenuTarget(index);
}

void frmViewer::mnuContents_Click(int index)
{
    ShowHelp(index);
}

void frmViewer::mnuExit_Click()
{
    unload();
}

void frmViewer::lblStat_DblClick()
{
    if (ShownIndex < 0 || ShownIndex >= MessageCount())
        return;
    const QString name = message(ShownIndex).FileName;
    lblStat->setText(name);
    // The status line shows the bare file name, while the clipboard gets the full path.
    desktop().clearClipboard();
    desktop().setClipboardText(CurrentFolder + u'/' + name);
}

} // namespace morvel
