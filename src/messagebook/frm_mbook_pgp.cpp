// The book window's PGP commands: the PGP Clipboard and PGP File menus,
// the key ring view, Paste Key and Delete Key, and the Encrypt and Sign
// buttons beside the key boxes.
#include "frm_mbook.h"

#include "desktop.h"
#include "dialogs.h"
#include "frm_keys.h"
#include "key_buttons.h"
#include "pgp_menu.h"
#include "pgp_operations.h"
#include "shared_state.h"

namespace morvel {

void frmMBook::mnuPgp_Click(int entry)
{
    const QList<PgpMenuEntry> &entries = pgpMenuEntries();
    if (entry < 0 || entry >= entries.size())
        return;
    const PgpMenuEntry &e = entries[entry];
    RunPGPOperation(e.op, e.source, e.target);
}

void frmMBook::mnuViewRing_Click()
{
    PickKey(QStringLiteral("View Keyring"), QString());
}

void frmMBook::mnuPasteKey_Click(int index)
{
    if (index != 0) {
        KeyAction(1);
        return;
    }
    Desktop &clip = desktop();
    const ClipboardContents saved = clip.saveClipboard();
    // A cancelled choice leaves the clipboard as it was: nothing to insert.
    if (!KeyAction(0))
        return;
    const QString key = clip.clipboardText();
    if (key.isEmpty()) {
        MsgBox(QStringLiteral("Key not found."), vbCritical, QStringLiteral("Extract PGP Key Error"));
    } else {
        selectTab(1);
        insertAtCaret(key);
    }
    clip.restoreClipboard(saved);
}

void frmMBook::cmdEncrypt_Click(int index)
{
    const QString to = cboTo[0]->currentText();
    const QString addressee = addresseeKey(to);
    QComboBox *box = index == 2 ? cboArchiveEncrypt : cboEncrypt[index];
    QString value = encryptPressValue(index, addressee, {cboEncrypt[0]->currentText(), cboEncrypt[1]->currentText()});
    if (value.isEmpty())
        value = PickKey(QStringLiteral("Select Keys"), to);
    if (!value.isEmpty())
        box->setEditText(value);
}

void frmMBook::cmdSign_Click(int index)
{
    const QString from = cboFrom->currentText();
    const QString candidate = signCandidate(from, shared().NymTable);
    QString value = signPressValue(index, candidate, {cboSign[0]->currentText(), cboSign[1]->currentText()});
    if (value.isEmpty())
        value = PickKey(QStringLiteral("Select Keys"), from);
    if (!value.isEmpty())
        cboSign[index]->setEditText(value);
}

} // namespace morvel
