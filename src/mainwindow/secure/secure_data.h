// Secure mode without widgets: the Secure.dat writer, the defaults of the
// secure settings, the names of the encrypted profile and its temporaries,
// and the command lines of the DOS sessions that decrypt, encrypt and wipe
// the profile. (Secure.dat is read by readSecureData in startup_files.h.)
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

// Fills empty wipe, PGP and launcher settings with "zapfile /3",
// "pgp +v=0" and "MRVMin.pif".
void fillSecureDefaults(SecureSettingArray &settings);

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

// PGP +bat -z"pass" <encrypted> -o <temp>
QString secureDecryptCommand(const QString &pgpCommand, const QString &passphrase, const QString &encrypted,
                             const QString &tempFile);
// PGP +bat -cw -z"pass" <temp> -o <target>
QString secureEncryptCommand(const QString &pgpCommand, const QString &passphrase, const QString &tempFile,
                             const QString &target);
// WIPE <file>
QString secureWipeCommand(const QString &wipeCommand, const QString &file);

} // namespace morvel
