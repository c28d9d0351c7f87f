// The nym book window's side of the registry: recording the book's account
// and passphrase set (Update), the passphrase texts for the clipboard, and
// the DEC.INI export of the account's registry row.
#include "frm_nbook0.h"

#include "clickable_status_bar.h"
#include "desktop.h"
#include "dialogs.h"
#include "export_dec_ini.h"
#include "frm_keys.h"
#include "hourglass.h"
#include "registry_update.h"
#include "shared_state.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>

namespace morvel {

namespace {
const QString UpdateErrorTitle = QStringLiteral("Update Nym Accounts Registry Error");

const QString SecretPrompt = QStringLiteral(
    "This account has been added to the registry.  For greater convenience you may "
    "add your secret-key passphrase to the registry.  Doing so will allow for automatic mail decryption "
    "and signing of outgoing messages.  If you do not add your secret-key passphrase, be sure the "
    "Min button is out when running Message Books (or you will get a PGP error.)  You can also add "
    "your passphrase later using Window|Nym Accounts.\r\n"
    "Please type your secret-key passphrase for this account, or press Cancel.");

const QString KeyIdTip = QStringLiteral(
    "Tip:  If you have multiple nym accounts, it is recommended that you enter the KeyID for this account's PGP key "
    "in the Nym Account Registry.  This will make decryption much more efficient.  Enter the KeyID as a UserID, in "
    "the form 0xABCDEFGH, where 'ABCDEFGH' is the KeyID, preceded by a zero and an 'x'.  For additional "
    "instructions, please consult Help.\r\rFind KeyID now?");
} // namespace

// Built from BlockFields and BlockChains, so callers run StoreReplyBlock first. Every call also
// writes the set's status text to the status bar.
QString frmNBook0::BuildPassphraseSet(bool withHeader)
{
    const PassphraseSet set = buildPassphraseSet(BlockFields, BlockChains, withHeader,
                                                 passphraseSetHeader(cboFrom->currentText(), bookPath()));
    setStatusText(set.statusText());
    return set.text;
}

void frmNBook0::mnuUpdateNyms_Click()
{
    StoreReplyBlock();
    const QString account = cboFrom->currentText();
    // An empty account stops before any control is disabled.
    if (account.isEmpty()) {
        MsgBox(QStringLiteral("You must specify an account address."), vbCritical, UpdateErrorTitle);
        return;
    }
    mnuUpdateNyms->setEnabled(false);
    cmdUpdate->setEnabled(false);
    // The guard re-enables both controls on every way out, including the full-registry return.
    const auto enableAgain = qScopeGuard([this] {
        mnuUpdateNyms->setEnabled(true);
        cmdUpdate->setEnabled(true);
    });

    // updateRegistry asks the user only through these callbacks, so all of its dialogs stay in
    // this window's code.
    RegistryUpdateQuestions ask;
    // The secret-key passphrase is typed into a box that hides it.
    ask.secretPassphrase = [] { return PasswordBox(SecretPrompt, QStringLiteral("Secret Key Passphrase")); };
    ask.findKeyId = [] {
        return MsgBox(KeyIdTip, vbYesNo | vbQuestion, QStringLiteral("KeyID Recommended")) == vbYes;
    };
    ask.pickKey = [](const QString &forAccount) {
        return PickKey(QStringLiteral("Select Nym Account Key"), forAccount);
    };
    ask.replaceUserId = [](const QString &userId, const QString &registryId, const QString &forAccount) {
        return MsgBox(QStringLiteral("The UserID you have specified (") + userId +
                          QStringLiteral(") is different from the registry (") + registryId +
                          QStringLiteral(")\r\n Update registry with new UserID for ") + forAccount +
                          QStringLiteral(" ?"),
                      vbYesNo | vbQuestion, QStringLiteral("Update Nym Accounts Registry")) == vbYes;
    };
    // Returns the raw Yes, No or Cancel answer for updateRegistry to act on.
    ask.sets.removeSet = [](const QString &header) {
        return MsgBox(QStringLiteral("Prior conventional passphrase set found:\r\n\r\n") + header +
                          QStringLiteral("\r\n\r\nTip: You need to keep prior passphrases until your new "
                                         "reply-block is confirmed.\r\n\r\nRemove this set?"),
                      vbYesNoCancel | vbQuestion | vbDefaultButton2, QStringLiteral("Remove Prior Passphrase Set"));
    };
    // Returns the raw OK or Cancel answer.
    ask.sets.endNotFound = [] {
        return MsgBox(QStringLiteral("Warning: No ---endblock line found.  Continue?"), vbOKCancel | vbExclamation,
                      QStringLiteral("End of Block Not Found"));
    };

    NymRegistry registry(shared());
    const RegistryUpdateResult result = updateRegistry(
        registry, {account, txtUserID->text(), bookPath(), BuildPassphraseSet(true)}, ask);
    // When the registry is full nothing is recorded and the user is told; every other outcome goes
    // on.
    if (result.outcome == RegistryUpdateResult::Outcome::Full) {
        MsgBox(QStringLiteral("No space left in registry."), vbCritical, UpdateErrorTitle);
        return;
    }
    // updateRegistry may return another UserID, for example from a picked key, and the box follows
    // it.
    if (result.userId != txtUserID->text())
        txtUserID->setText(result.userId);

    // The registry window reloads its list and tells the book windows.
    {
        Hourglass busy;
        if (LinkedWindow *nyms = windowLinks().get(WindowKind::NymRegistry))
            nyms->setChannelText(PartMarker + nyms->channelText());
    }
    setStatusText(QStringLiteral("Nym Accounts Registry updated.     ") + statusText());
    shared().UserDataChanged = true;
}

void frmNBook0::mnuCopyPass_Click()
{
    StoreReplyBlock();
    // Copy Pass copies the set without its header line; Copy CPass copies it with the header.
    desktop().clearClipboard();
    desktop().setClipboardText(BuildPassphraseSet(false));
}

void frmNBook0::mnuCopyCPass_Click()
{
    StoreReplyBlock();
    desktop().clearClipboard();
    desktop().setClipboardText(BuildPassphraseSet(true));
}

void frmNBook0::mnuDECINI_Click()
{
    const QString account = cboFrom->currentText();
    if (account.isEmpty()) {
        MsgBox(QStringLiteral("You must specify an account address."), vbCritical, QStringLiteral("Update DEC.INI Error"));
        return;
    }
    // Only a match of kind Account is exported; any other search result is reported as not found.
    const NymRegistry::Search found = NymRegistry(shared()).findAccount(account);
    if (found.found != NymRegistry::Found::Account) {
        MsgBox(QStringLiteral("Account ") + account + QStringLiteral(" not found in registry."), vbCritical,
               QStringLiteral("Update DEC.INI Error"));
        return;
    }
    const int r = found.row;
    // ExportDECINI uses registry row r, not the book, which is why the question names the
    // registry's own account text.
    if (MsgBox(QStringLiteral("Note:  This version of Morvel with Decrypt does not require DEC.INI.  \r\n"
                              "Unless you are using Decrypt as a separate application, you do not need to update "
                              "DEC.INI.  DEC.INI will be updated using the current Nym Accounts Registry entry for "
                              "this account, not this Nym Book's contents.  Thus, if you have not yet updated the "
                              "registry, you should do that first.\r\nUpdate DEC.INI for ") +
                   shared().NymTable[r][0] + QStringLiteral(" ?"),
               vbYesNo | vbQuestion, QStringLiteral("Update DEC.INI")) == vbYes)
        ExportDECINI(r);
}

} // namespace morvel
