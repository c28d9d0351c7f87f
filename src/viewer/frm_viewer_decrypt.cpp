// The viewer's Decrypt menus: selected messages become a request of the
// shared decryption request, which the main window's session timer takes;
// new mail, the clipboard and the input files run the main window's own
// entries. Also the PGP front end, the key ring and the diagnostic switch.
#include "frm_viewer.h"

#include "decrypt_session.h"
#include "dialogs.h"
#include "file_lookup.h"
#include "frm_keys.h"
#include "pgp_operations.h"
#include "shared_state.h"
#include "vb_number.h"
#include "wipe_file.h"

#include <QFile>
#include <algorithm>

namespace morvel {

namespace {

constexpr int WipeTemporaryFiles = 18; // retrieval check: wipe instead of delete

} // namespace

void frmViewer::DecryptSelected(int target)
{
    SharedState &s = shared();
    ViewerBusy = true;
    const auto rawName = [](const MessageRecord &r) { return messageBaseName(r.FileName) + QStringLiteral(".ML0"); };
    // Messages whose raw mail is gone are reported and left out.
    int counted = 0;
    for (int i = 0; i < lstMail->count() && i < MessageCount(); ++i) {
        if (!lstMail->item(i)->isSelected())
            continue;
        const MessageRecord &r = message(i);
        if (r.MsgType != u"TXT" && !existsNoCase(CurrentFolder, rawName(r))) {
            MsgBox(QStringLiteral("Original mail message for message") + vbStr(i + 1) + QStringLiteral(" of")
                       + vbStr(MessageCount()) + QStringLiteral(" was not found."),
                   vbExclamation, QStringLiteral("Original Message Missing"));
            SelectionGuard = true;
            lstMail->item(i)->setSelected(false);
            SelectionGuard = false;
            continue;
        }
        ++counted;
    }
    if (counted == 0) {
        ViewerBusy = false;
        return;
    }
    // The request holds a fixed number of files: a larger selection is
    // refused before any copy is deleted or any mark set.
    if (counted > static_cast<int>(s.DecryptInput.size())) {
        MsgBox(QStringLiteral("Too many messages are selected.  At most") + vbStr(static_cast<double>(s.DecryptInput.size()))
                   + QStringLiteral(" messages can be decrypted at once."),
               vbExclamation, QStringLiteral("Decrypt Selected Messages"));
        ViewerBusy = false;
        return;
    }
    if (!ConfirmAbortDecrypt()) {
        ViewerBusy = false;
        return;
    }
    s.DecryptSource = 1;
    s.DecryptTarget = static_cast<quint8>(target);
    s.DecryptFolder = CurrentFolder;
    s.DecryptCount = 0;
    bool copiesDeleted = false;
    for (int i = 0; i < lstMail->count() && i < MessageCount(); ++i) {
        if (!lstMail->item(i)->isSelected())
            continue;
        MessageRecord &r = store.MessageList[i];
        s.DecryptInput[s.DecryptCount++] =
            CurrentFolder + u'/' + (r.MsgType == u"TXT" ? r.FileName : rawName(r));
        const QString copyName = messageBaseName(r.FileName) + QStringLiteral(".ML1");
        if (r.MsgType != u"TXT" && existsNoCase(CurrentFolder, copyName)) {
            // The copy is decrypted plain text: wiped when the user asks for wiping.
            const QString copy = findNoCase(CurrentFolder, copyName);
            if (s.RetCheck[WipeTemporaryFiles] == 1)
                WipeFile(copy);
            else
                QFile::remove(copy);
            copiesDeleted = true;
        }
        r.Flags = QStringLiteral("!");
        FormatListRow(i);
    }
    if (MainWindowLink *main = windowLinks().mainWindow())
        main->requestDecryptSession(1, static_cast<quint8>(target));
    if (copiesDeleted) {
        RefreshFolder();
        // The reload reads the rows afresh; the requested ones keep their mark
        // until the session's results replace them.
        for (int i = 0; i < MessageCount(); ++i) {
            const MessageRecord &r = message(i);
            const QString path = CurrentFolder + u'/' + (r.MsgType == u"TXT" ? r.FileName : rawName(r));
            if (std::find(s.DecryptInput.begin(), s.DecryptInput.begin() + s.DecryptCount, path)
                != s.DecryptInput.begin() + s.DecryptCount) {
                store.MessageList[i].Flags = QStringLiteral("!");
                FormatListRow(i);
            }
        }
    }
    ViewerBusy = false;
}

void frmViewer::mnuDecSelect_Click(int index)
{
    DecryptSelected(index == 1 ? 4 : index);
}

void frmViewer::mnuDecMail_Click(int index)
{
    if (MainWindowLink *main = windowLinks().mainWindow())
        main->decryptNewMail(index);
}

void frmViewer::mnuDecClip_Click(int index)
{
    if (MainWindowLink *main = windowLinks().mainWindow())
        main->decryptClipboard(index);
}

void frmViewer::mnuDecInput_Click(int index)
{
    if (MainWindowLink *main = windowLinks().mainWindow())
        main->decryptInputFiles(index);
}

void frmViewer::mnuDecDiag_Click()
{
    mnuDecDiag->setChecked(!mnuDecDiag->isChecked());
    if (MainWindowLink *main = windowLinks().mainWindow())
        main->setDecryptDiagnosticMode(mnuDecDiag->isChecked());
}

void frmViewer::mnuViewRing_Click()
{
    PickKey(QStringLiteral("View Keyring"), QString());
}

void frmViewer::mnuCopyKey_Click(int index)
{
    KeyAction(index);
}

} // namespace morvel
