// Secure mode without widgets: the Secure.dat reader and writer, which
// settings file applies, the defaults of the secure settings, the names of
// the encrypted profile and its temporaries, and the command lines of the
// DOS sessions that decrypt, encrypt and wipe the profile.
#pragma once

#include "passphrase_switch.h"
#include "result.h"

#include <QDate>
#include <QString>
#include <array>

namespace morvel {

// SecureSettings: 0 work path, 1 wipe command, 2 PGP command, 3 launcher.
using SecureSettingArray = std::array<QString, 4>;

inline const QString SecureDataFileName = QStringLiteral("Secure.dat");
inline const QString SecureTempFileName = QStringLiteral("Temp.MRV");

// The PGP command that empty settings get, and the one of a fresh start.
inline const QString SecureDefaultPgp = QStringLiteral("pgp +v=0");
inline const QString SecureStartPgp = QStringLiteral("pgp +armorlines=0");

// Fills empty wipe, PGP and launcher settings with "zapfile /3",
// "pgp +v=0" and "MRVMin.pif".
void fillSecureDefaults(SecureSettingArray &settings);
// The settings at start-up and before another profile is loaded: no work
// path, "zapfile /3", "pgp +armorlines=0", "MRVMin.pif".
SecureSettingArray startSecureSettings();

// Reads Secure.dat into settings (work path, wipe command, PGP command,
// session file). False, with settings untouched, when the file is missing or
// its first line is not the tag. A short file fills what it has.
bool readSecureData(const QString &path, SecureSettingArray &settings);
// The settings file of an encrypted profile: Secure.dat beside it, else the
// program folder's; empty when there is neither.
QString findSecureData(const QString &encryptedPath, const QString &programDir);

// The Secure.dat text, CR LF lines: tag, two notes, version, date, the four
// settings, ten empty lines.
QByteArray secureDataBytes(const SecureSettingArray &settings, const QString &appVersion, const QDate &today);
// Writes it over path (temporary name, then rename).
Result writeSecureData(const QString &path, const SecureSettingArray &settings, const QString &appVersion,
                       const QDate &today);

// The folder that receives the plain temporary profile: the work path, or
// the program folder when the work path is empty.
QString secureWorkFolder(const SecureSettingArray &settings, const QString &programDir);
// <work folder>/Temp.MRV
QString secureTempFile(const SecureSettingArray &settings, const QString &programDir);

// The encrypted twin of a profile name: its folder and name up to the last
// dot, with ".PGP" (an existing twin in another letter case is found).
QString encryptedProfilePath(const QString &fileName);
// The name the encryption writes before it replaces the twin.
QString encryptedProfileTempPath(const QString &encryptedPath);
// Replaces target by source in one step, so that a reader sees the old or
// the new file, never neither.
bool renameOver(const QString &source, const QString &target);

// PGP +bat -z"pass" <encrypted> -o <temp>
QString secureDecryptCommand(const QString &pgpCommand, const QString &passphrase, const QString &encrypted,
                             const QString &tempFile);
// PGP +bat -cw -z"pass" <temp> -o <target>
QString secureEncryptCommand(const QString &pgpCommand, const QString &passphrase, const QString &tempFile,
                             const QString &target);
// WIPE <file>
QString secureWipeCommand(const QString &wipeCommand, const QString &file);

} // namespace morvel
