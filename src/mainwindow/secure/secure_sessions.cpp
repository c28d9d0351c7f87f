// Secure mode's DOS sessions: wiping and encrypting the profile.
#include "secure_sessions.h"

#include "dialogs.h"
#include "shared_state.h"

#include <QFile>
#include <QFileInfo>

namespace morvel {

namespace {

// The title of the busy message and of the wipe warning.
const QString SecureModeError = QStringLiteral("Secure Mode Error");
const QString WipingTask = QStringLiteral("Wiping User Data");

} // namespace

// Every secure session runs in mode 'D' through the given launcher, with SecureModeError as the
// busy title; the outcome is passed back unchanged.
DOSSessionOutcome runSecureSession(const QString &launcher, const QString &command, const QString &task)
{
    DOSSessionRequest request;
    request.pif = launcher;
    request.mode = u'D';
    request.command = command;
    request.task = task;
    request.busyTitle = SecureModeError;
    return RunDOSSession(request);
}

void wipeUserData(const SecureSettingArray &settings, const QString &file)
{
    // The session's outcome is not used: the wipe counts as done only when the file is gone
    // afterwards.
    runSecureSession(settings[3], secureWipeCommand(settings[1], file), WipingTask);
    if (QFileInfo::exists(file))
        MsgBox(QStringLiteral("Warning-  User Data not successfully wiped.\r\n") + file + QStringLiteral(" remains"),
               vbCritical | vbOKOnly, SecureModeError);
}

void wipeSecureTemp(const SecureSettingArray &settings, const QString &temp)
{
    // A temporary profile that is not there needs no wipe and no warning.
    if (!QFileInfo::exists(temp))
        return;
    // With DOSTagFile set no session runs, so the check below finds the file still there and
    // warns.
    if (shared().DOSTagFile.isEmpty())
        runSecureSession(settings[3], secureWipeCommand(settings[1], temp), WipingTask);
    if (QFileInfo::exists(temp))
        MsgBox(QStringLiteral("Warning-  File ") + temp + QStringLiteral(" not successfully wiped.\r\n") + temp +
                   QStringLiteral(" remains"),
               vbCritical | vbOKOnly, QStringLiteral("File Wipe Error"));
}

SecureEncryption encryptProfile(const SecureSettingArray &settings, const QString &passphrase, const QString &temp,
                                const QString &target)
{
    // The encryption writes a new file; the old one is replaced only when
    // the new one is there.
    const QString fresh = encryptedProfileTempPath(target);
    // A leftover from an earlier run is removed first, so that only output of this session can
    // pass the check below.
    QFile::remove(fresh);
    const DOSSessionOutcome outcome = runSecureSession(
        settings[3], secureEncryptCommand(settings[2], passphrase, temp, fresh), QStringLiteral("PGP: Encrypting User Data"));
    // Cancelled returns before any file check; the fresh name was already cleared and the target
    // is untouched.
    if (outcome == DOSSessionOutcome::Cancelled)
        return SecureEncryption::Cancelled;
    // Encrypted only when the session left a file and it has replaced the target; otherwise
    // whatever it left is removed and the old target stays.
    if (QFileInfo::exists(fresh) && renameOver(fresh, target))
        return SecureEncryption::Encrypted;
    QFile::remove(fresh);
    return SecureEncryption::Failed;
}

} // namespace morvel
