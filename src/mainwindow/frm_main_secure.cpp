// Secure mode in the main window: opening an encrypted profile through the
// login and a decrypt session, the secure-mode settings window, and
// encrypting the profile after the plain text was written.
#include "frm_main.h"

#include "dialogs.h"
#include "dos_session.h"
#include "file_lookup.h"
#include "frm_login.h"
#include "frm_secure.h"
#include "secure_data.h"
#include "secure_sessions.h"
#include "shared_state.h"
#include "startup_files.h"
#include "text_helpers.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <exception>

namespace morvel {

namespace {

// Used as the title of the secure-mode message boxes in this file.
const QString SecureModeError = QStringLiteral("Secure Mode Error");

} // namespace

QAction *frmMain::createSecureMenu()
{
    auto *action = new QAction(QStringLiteral("S&ecure Mode"), this);
    action->setCheckable(true);
    // The check mark follows the passphrase, not the click.
    connect(action, &QAction::triggered, this, [this, action] {
        // Triggering a checkable action flips its check first; this line resets it to whether a
        // passphrase is set, and mnuSecure_Click sets it again after OK.
        action->setChecked(!SecurePassPhrase.isEmpty());
        mnuSecure_Click();
    });
    return action;
}

void frmMain::LoadSecureUserData(const QString &fileName)
{
    SharedState &s = shared();
    try {
        // Without an encrypted profile there is no login: the panes are set up from the current
        // settings and the call ends.
        const QString encrypted = encryptedProfilePath(fileName);
        if (!QFileInfo::exists(encrypted)) {
            InitBookPanes();
            return;
        }

        // Settings beside the encrypted profile win over the program folder's.
        SecureDataPath = findSecureData(encrypted, s.ProgramDir);
        // An empty result means no settings file was found; the default path in the program folder
        // is then only remembered for a later write.
        if (!SecureDataPath.isEmpty())
            readSecureData(SecureDataPath, SecureSettings);
        else
            SecureDataPath = s.ProgramDir + u'/' + SecureDataFileName;
        fillSecureDefaults(SecureSettings);

        frmLogin &login = LoginWindow::get();
        // Each pass shows the login. The Settings tag opens the settings window and comes back to
        // the login; a login without OK leaves the loop.
        for (;;) {
            s.DialogOK = false;
            login.Tag.clear();
            login.setWindowTitle(QStringLiteral("Secure Mode Login  [") + encrypted + u']');
            login.txtPass->setText(SecurePassPhrase);
            login.showModal();
            if (login.Tag == QStringLiteral("Settings")) {
                // The passphrase field is disabled while settings are changed from the login; peek
                // re-enables it only if that window is still loaded.
                SecureWindow::get().txtSecurePass->setEnabled(false);
                mnuSecure_Click();
                if (frmSecure *settings = SecureWindow::peek())
                    settings->txtSecurePass->setEnabled(true);
                continue;
            }
            if (!s.DialogOK)
                break;

            // The fourth setting chooses how the session window runs (WindowedPif or
            // MinimizedPif); the second builds the wipe command and the third the decrypt command.
            const QString temp = secureTempFile(SecureSettings, s.ProgramDir);
            // A plain copy left by an earlier run would pass for the
            // decrypted profile (PGP does not overwrite it): wipe it first.
            if (QFileInfo::exists(temp)) {
                runSecureSession(SecureSettings[3], secureWipeCommand(SecureSettings[1], temp),
                                 QStringLiteral("Wiping User Data"));
            }
            const QString passphrase = login.txtPass->text();
            const DOSSessionOutcome decrypted = runSecureSession(
                SecureSettings[3], secureDecryptCommand(SecureSettings[2], passphrase, encrypted, temp),
                QStringLiteral("PGP: Decrypting User Data"));
            if (decrypted == DOSSessionOutcome::Cancelled) {
                // The wipe before may have been refused too: a stale copy goes now.
                wipeSecureTemp(SecureSettings, temp);
                break;
            }
            // An aborted decryption may have left part of the file: never read it.
            if (decrypted == DOSSessionOutcome::Aborted)
                wipeSecureTemp(SecureSettings, temp);
            // Whether the temporary file exists is the only test of success; Retry goes back to
            // the login.
            if (!QFileInfo::exists(temp)) {
                if (MsgBox(QStringLiteral("Decryption of User Data Failed."), vbRetryCancel | vbCritical,
                           SecureModeError) == vbRetry)
                    continue;
                break;
            }

            // The passphrase is kept only after a decrypt that succeeded. The profile name stays
            // the encrypted file's name given to this call, not the temporary file's.
            SecurePassPhrase = passphrase;
            mnuSecure->setChecked(true);
            s.UserDataPath = fileName;
            s.UserDataChanged = false;
            setWindowTitle(profileCaption(s.UserDataPath));
            ReadUserData(temp);

            // The plain copy is wiped once it has been read.
            wipeUserData(SecureSettings, temp);
            break;
        }
        // Both a finished login and a cancelled one unload the login window and set up the panes.
        LoginWindow::unload();
        InitBookPanes();
    } catch (const std::exception &e) {
        LoginWindow::unload();
        MsgBox(QStringLiteral("An error occurred opening user data file\r\n") + QString::fromLocal8Bit(e.what()),
               vbCritical | vbOKOnly, QStringLiteral("Read Error"));
        // A cleared tag means EncryptUserData will not report a pending session left by this
        // failure.
        s.DOSTagFile.clear();
    }
}

void frmMain::mnuSecure_Click()
{
    SharedState &s = shared();
    frmSecure &f = SecureWindow::get();
    f.txtSecurePass->setText(SecurePassPhrase);
    f.txtSecurePass2->setText(SecurePassPhrase);
    for (int i = 0; i < 3; ++i)
        f.txtSecure[i]->setText(SecureSettings[i]);
    // Any value other than WindowedPif counts as minimized and is rewritten to MinimizedPif.
    if (SecureSettings[3] == WindowedPif) {
        f.chkMin->setChecked(false);
    } else {
        f.chkMin->setChecked(true);
        SecureSettings[3] = MinimizedPif;
    }

    s.DialogOK = false;
    f.showModal();
    if (s.DialogOK) {
        s.UserDataChanged = true;
        SecurePassPhrase = f.txtSecurePass->text();
        for (int i = 0; i < 3; ++i)
            SecureSettings[i] = f.txtSecure[i]->text();
        // Only the first setting has StripSlash applied.
        SecureSettings[0] = StripSlash(SecureSettings[0]);
        SecureSettings[3] = f.chkMin->isChecked() ? MinimizedPif : WindowedPif;
        fillSecureDefaults(SecureSettings);
        mnuSecure->setChecked(!SecurePassPhrase.isEmpty());
        if (SecureDataPath.isEmpty())
            SecureDataPath = QDir::currentPath() + u'/' + SecureDataFileName;
        // A failed write is only reported; the new settings stay in memory and UserDataChanged
        // stays set.
        const Result written = writeSecureData(SecureDataPath, SecureSettings, s.AppVersion, QDate::currentDate());
        if (!written)
            MsgBox(QStringLiteral("An error occurred writing secure.dat\r\n") + written.errorString,
                   vbCritical | vbOKOnly, QStringLiteral("Write Error"));
    }
    SecureWindow::unload();
}

bool frmMain::EncryptUserData(const QString &fileName)
{
    SharedState &s = shared();
    const QString temp = secureTempFile(SecureSettings, s.ProgramDir);
    const QString target = encryptedProfilePath(fileName);
    bool encrypted = false;
    for (;;) {
        fillSecureDefaults(SecureSettings);
        bool ignore = false;
        // A non-empty DOSTagFile means another session is pending. Abort wipes the temporary file
        // and fails; Retry refills the defaults and checks again; Ignore goes ahead.
        while (!s.DOSTagFile.isEmpty() && !ignore) {
            const int answer = MsgBox(
                QStringLiteral("Attempting to Encrypt User Data\r\nAnother DOS Session is Pending Completion"),
                vbAbortRetryIgnore | vbExclamation, SecureModeError);
            if (answer == vbAbort) {
                wipeSecureTemp(SecureSettings, temp);
                return false;
            }
            if (answer == vbRetry)
                fillSecureDefaults(SecureSettings);
            else
                ignore = true;
        }

        const SecureEncryption result = encryptProfile(SecureSettings, SecurePassPhrase, temp, target);
        // After Ignore the runner asks again while the lock is held; its
        // Cancel ends the save like Abort.
        if (result == SecureEncryption::Cancelled) {
            wipeSecureTemp(SecureSettings, temp);
            return false;
        }
        encrypted = result == SecureEncryption::Encrypted;
        if (encrypted)
            break;
        // Only Retry tries again, going back through the pending-session check; Abort and Ignore
        // leave the loop with encrypted false.
        if (MsgBox(QStringLiteral("Encryption of User Data Failed"), vbAbortRetryIgnore | vbCritical,
                   SecureModeError) != vbRetry)
            break;
    }

    // A temporary file still present after the loop means its wipe failed, and the user is told
    // where it remains.
    if (QFileInfo::exists(temp))
        MsgBox(QStringLiteral("File Wipe of Temporary File Failed\r\n") + temp + QStringLiteral(" remains"),
               vbCritical | vbOKOnly, SecureModeError);

    // The plain profile under its own name goes only once the encrypted one is safe.
    if (encrypted && QFileInfo::exists(fileName) && QFileInfo(fileName) != QFileInfo(target))
        wipeUserData(SecureSettings, fileName);
    return encrypted;
}

} // namespace morvel
