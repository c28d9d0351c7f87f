// Showing one message of the listed folder: its raw or decrypted file, all
// header lines or four of them, the status line; and the handlers that
// switch these views and the full-text layout.
#include "frm_viewer.h"

#include "dialogs.h"
#include "file_lookup.h"
#include "folder_tree.h"
#include "hourglass.h"
#include "list_row.h"
#include "shared_state.h"
#include "text_codec.h"
#include "vb_number.h"

#include <QFile>
#include <QFileInfo>
#include <optional>

namespace morvel {

namespace {

// Carriage return placed between a message box's sentence and the error text, so the error starts
// on its own line.
const QChar CR(13);

// The whole file, or the error's text.
QByteArray readWhole(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return {};
    }
    QByteArray bytes = file.readAll();
    // A read error after a successful open still returns whatever bytes were read, with the error
    // set. Callers go by the error text, not by the bytes, so an empty file loads as an empty
    // message.
    if (file.error() != QFileDevice::NoError)
        *error = file.errorString();
    return bytes;
}

} // namespace

// Loads the current row into the pane. A TXT record shows its own file. Any other record shows
// base.ML1 when the Decrypt box is checked and base.ML0 when it is not.
void frmViewer::ShowMessage()
{
    const int row = lstMail->currentRow();
    // With no valid row, nothing is shown: ShownIndex becomes -1 and the pane is left editable
    // with the lock unchecked.
    if (lstMail->count() == 0 || row < 0 || row >= MessageCount()) {
        ShownIndex = -1;
        txtMail->setReadOnly(false);
        mnuLock->setChecked(false);
        return;
    }
    clearNewMailWhenInbox();
    ShownIndex = row;
    // State from the previous message is reset before reading, so a failed read leaves nothing
    // stale behind.
    Shown = MessageDisplay();
    ConvDecryptNumber = -1;
    ReplyBlockName.clear();
    txtMail->clear();
    applyDisplayFont();
    lblStat->setText(QStringLiteral("Reading..."));
    lblTMode->setText(QStringLiteral("Reading..."));
    // The read below runs before control returns to the event loop, so the labels are repainted
    // now to show "Reading..." during it.
    lblStat->repaint();
    lblTMode->repaint();

    MessageRecord &r = store.MessageList[ShownIndex];
    const bool textFile = r.MsgType == u"TXT";
    const QString base = messageBaseName(r.FileName);
    // The guard makes chkDecrypt_click return at once, so the setChecked calls below only pick the
    // file and trigger no decrypt prompt.
    DecryptViewGuard = true;
    QString fileName;
    if (textFile) {
        chkDecrypt->setChecked(false);
        fileName = r.FileName;
    } else {
        const auto mailFile = [&base](bool decrypted) {
            return base + (decrypted ? QStringLiteral(".ML1") : QStringLiteral(".ML0"));
        };
        // If the part the box asks for is missing, the box is flipped. For example, with the box
        // checked and no base.ML1, the box is unchecked and base.ML0 is read. If neither part
        // exists, the missing-file check below reports the flipped name.
        if (!existsNoCase(CurrentFolder, mailFile(chkDecrypt->isChecked())))
            chkDecrypt->setChecked(!chkDecrypt->isChecked());
        fileName = mailFile(chkDecrypt->isChecked());
    }
    DecryptViewGuard = false;

    if (!existsNoCase(CurrentFolder, fileName)) {
        MsgBox(QStringLiteral("The file ") + CurrentFolder + u'/' + fileName + QStringLiteral(" is missing."),
               vbCritical, QStringLiteral("Mail View Error"));
        lblStat->setText(QStringLiteral("Error: File Not Found"));
        return;
    }

    {
        // The hourglass is held in an optional so it can be dropped before the error box.
        // Otherwise it ends with this block.
        std::optional<Hourglass> busy(std::in_place);
        QString error;
        const QByteArray bytes = readWhole(findNoCase(CurrentFolder, fileName), &error);
        if (!error.isEmpty()) {
            busy.reset();
            MsgBox(QStringLiteral("An error occurred loading this message.") + CR + error, vbCritical,
                   QStringLiteral("Display Message Error"));
            return;
        }
        if (textFile) {
            Shown = readTextDisplay(bytes);
            const QString text = paneText(Shown.Body);
            txtMail->setPlainText(text);
            // A text file's size is its shown text length in characters. The status line divides
            // it by 1024, so 2047 shows as 1K.
            r.Size = text.size();
            chkDecrypt->setText(QStringLiteral("&Decrypt"));
            // Text files stay editable, while mail parts are shown read-only. mnuLock mirrors this
            // further down.
            txtMail->setReadOnly(false);
            FormatListRow(ShownIndex);
        } else {
            Shown = readMessageDisplay(bytes);
            HeaderText = Shown.HeaderText;
            ShortHeader = Shown.ShortHeader;
            ConvDecryptNumber = Shown.ConvDecryptNumber;
            ReplyBlockName = Shown.ReplyBlockName;
            txtMail->setPlainText(shownMessageText(Shown, chkHeader->isChecked()));
            txtMail->setReadOnly(true);
            // An asterisk on the label shows that a decrypted copy exists even while the raw part
            // is on screen.
            chkDecrypt->setText(existsNoCase(CurrentFolder, base + QStringLiteral(".ML1")) ? QStringLiteral("&Decrypt*")
                                                                                          : QStringLiteral("&Decrypt"));
            // A leading '*' flag is replaced by a blank once the message is shown, and the row is
            // redrawn to match.
            if (r.Flags.startsWith(u'*')) {
                r.Flags = QStringLiteral(" ");
                FormatListRow(ShownIndex);
            }
        }
        lblStat->setText(folderShortName(CurrentFolder) + QStringLiteral(": ") + vbStr(ShownIndex + 1)
                         + QStringLiteral(" of") + vbStr(MessageCount()) + QStringLiteral("  (")
                         + QString::number(static_cast<qint64>(r.Size / 1024)) + QStringLiteral("K)")
                         + Shown.statusSuffix());
        lblTMode->setText(lstMail->item(ShownIndex)->text());
        QTextCursor cursor = txtMail->textCursor();
        // AckSend.txt opens with the cursor at its end; every other file opens at the start.
        cursor.movePosition(r.FileName == u"AckSend.txt" ? QTextCursor::End : QTextCursor::Start);
        txtMail->setTextCursor(cursor);
        mnuLock->setChecked(txtMail->isReadOnly());
        FindPosition = 1;
    }
}

void frmViewer::lstMail_Click()
{
    // Selection changes the code makes itself set SelectionGuard, so they do not reload the pane.
    if (SelectionGuard)
        return;
    DecryptViewGuard = true;
    // Each click first asks for the decrypted part. ShowMessage falls back to the raw part when no
    // .ML1 exists.
    chkDecrypt->setChecked(true);
    DecryptViewGuard = false;
    ViewerBusy = true;
    ShowMessage();
    txtMail->setFocus();
    ViewerBusy = false;
}

void frmViewer::chkDecrypt_click()
{
    if (ShownIndex < 0 || ShownIndex >= MessageCount() || DecryptViewGuard)
        return;
    ViewerBusy = true;
    SelectionGuard = true;
    // The selection is narrowed to the shown row, so a decrypt started from the box acts on that
    // message alone.
    for (int i = 0; i < lstMail->count(); ++i)
        lstMail->item(i)->setSelected(i == ShownIndex);
    SelectionGuard = false;
    txtMail->setFocus();
    DecryptViewGuard = true;
    MessageRecord &r = store.MessageList[ShownIndex];
    const QString base = messageBaseName(r.FileName);
    const auto done = [this] {
        DecryptViewGuard = false;
        ViewerBusy = false;
    };
    if (chkDecrypt->isChecked()) {
        // Asking for a decrypted view that does not exist reverts the box and offers to decrypt
        // the message instead.
        if (!existsNoCase(CurrentFolder, base + QStringLiteral(".ML1"))) {
            chkDecrypt->setChecked(false);
            // A "Dec" record with no .ML1 is reclassified from the pane's text: PGP when an
            // armored message block is present, Msg otherwise.
            if (r.MsgType == u"Dec")
                r.MsgType = txtMail->toPlainText().contains(QStringLiteral("-----BEGIN PGP MESSAGE"))
                                ? QStringLiteral("PGP")
                                : QStringLiteral("Msg");
            if (MsgBox(QStringLiteral("This message has not been decrypted.  Decrypt it now?"), vbOKCancel | vbQuestion,
                       QStringLiteral("Confirm Decrypt"))
                == vbCancel) {
                done();
                return;
            }
            SelectionGuard = true;
            const int current = lstMail->currentRow();
            for (int i = 0; i < lstMail->count(); ++i)
                if (i != current)
                    lstMail->item(i)->setSelected(false);
            SelectionGuard = false;
            // Target 4 is the same target that mnuDecSelect_Click passes for its index 1.
            DecryptSelected(4);
            done();
            return;
        }
    } else if (!existsNoCase(CurrentFolder, base + QStringLiteral(".ML0"))) {
        chkDecrypt->setChecked(true);
        MsgBox(QStringLiteral("The original mail message is missing."), vbInformation,
               QStringLiteral("Original Message Missing"));
        done();
        return;
    }
    DecryptViewGuard = false;
    ShownIndex = -1;
    ShowMessage();
    ViewerBusy = false;
}

void frmViewer::mnuDecrypt_Click()
{
    chkDecrypt->setChecked(!chkDecrypt->isChecked());
}

void frmViewer::chkHeader_click()
{
    txtMail->setFocus();
    if (ShownIndex < 0 || ShownIndex >= MessageCount() || message(ShownIndex).MsgType == u"TXT")
        return;
    const ShownTextParts parts = splitShownText(txtMail->toPlainText());
    if (!parts.found)
        return;
    // The full header drops HeaderText's first two characters. The short header gets a CRLF so the
    // body still starts on its own line.
    const QString head = chkHeader->isChecked() ? HeaderText.mid(2) : ShortHeader + QStringLiteral("\r\n");
    txtMail->setPlainText(paneText(head) + parts.body);
}

void frmViewer::lblStat_Click()
{
    if (ShownIndex >= 0 && ShownIndex < MessageCount())
        lblStat->setText(message(ShownIndex).FileName);
}

void frmViewer::txtMail_GotFocus()
{
    SelectionGuard = true;
    // NoUpdate moves only the current row, leaving the selection alone. The guard keeps the move
    // from reloading the message or the folder.
    if (ShownIndex >= 0 && ShownIndex < lstMail->count())
        lstMail->setCurrentRow(ShownIndex, QItemSelectionModel::NoUpdate);
    const QString wanted =
        CurrentFolder.compare(InboxFolder, Qt::CaseInsensitive) == 0 ? QStringLiteral("Inbox") : folderShortName(CurrentFolder);
    const QList<QListWidgetItem *> rows = lstDrik->findItems(wanted, Qt::MatchExactly);
    if (!rows.isEmpty())
        lstDrik->setCurrentItem(rows.first(), QItemSelectionModel::NoUpdate);
    SelectionGuard = false;
    // Typed text takes the display font.
    applyDisplayFont();
}

void frmViewer::txtMail_DblClick()
{
    // The double-click toggle works only while option 12 is "1".
    if (shared().Options[12] != u"1")
        return;
    FullTextView = !FullTextView;
    Form_Resize();
    mnuFullText->setChecked(FullTextView);
    lblTMode->setVisible(FullTextView);
}

void frmViewer::mnuFullText_Click()
{
    // The menu forces option 12 to "1" for one toggle and then restores the user's setting, so the
    // menu works even when double-click toggling is off.
    QString &option = shared().Options[12];
    const QString saved = option;
    option = QStringLiteral("1");
    txtMail_DblClick();
    option = saved;
}

} // namespace morvel
