// The DOS sessions of secure mode, without widgets: wiping the plain
// profile and its temporary copy, and encrypting the profile to a new name
// that then replaces the old encrypted profile.
#pragma once

#include "dos_session.h"
#include "secure_data.h"

namespace morvel {

// One DOS session through the launcher the settings name (mode "D").
DOSSessionOutcome runSecureSession(const QString &launcher, const QString &command, const QString &task);

// Wipes a plain profile; "Warning-  User Data not successfully wiped." when
// it is still there afterwards.
void wipeUserData(const SecureSettingArray &settings, const QString &file);

// The plain temporary profile holds every passphrase and password: it never
// stays behind without a word. It is wiped when no other DOS session holds
// the lock; when it is still there, the warning names it.
void wipeSecureTemp(const SecureSettingArray &settings, const QString &temp);

enum class SecureEncryption {
    Encrypted, // the target was replaced by the new encrypted profile
    Failed,    // no new encrypted file; the old target is untouched
    Cancelled, // the user cancelled at the lock question; nothing ran
};
// Encrypts temp to the target's temporary name and renames it over target.
SecureEncryption encryptProfile(const SecureSettingArray &settings, const QString &passphrase, const QString &temp,
                                const QString &target);

} // namespace morvel
