// The Mixmaster list files in the Mixmaster folder: type2.lis (the remailer
// list) and pubring.mix (the key ring), each with a one-generation backup
// (type2.bak, pubring.bak). What arrives is checked before it replaces
// anything.
#pragma once

#include "result.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace morvel {

inline const QString Type2ListName = QStringLiteral("type2.lis");
inline const QString Type2BackupName = QStringLiteral("type2.bak");
inline const QString MixRingName = QStringLiteral("pubring.mix");
inline const QString MixRingBackupName = QStringLiteral("pubring.bak");

// The text between "<pre>" (and the character after it) and "</pre>", any
// case. A text without "<pre>" comes back as it is; nullopt when "<pre>"
// has no "</pre>" after it.
std::optional<QByteArray> extractPreText(const QByteArray &text);

// A remailer list: every non-empty line is a name, an address, a key id of
// 32 hex digits, a version and flags, optionally followed by two dates; at
// least one such line.
bool isValidType2List(const QByteArray &text);
// A key ring: at least one "-----Begin Mix Key-----" block, each closed by
// its "-----End Mix Key-----".
bool isValidMixKeyRing(const QByteArray &text);

// Writes both files (line ends made CR LF, one CR LF added) and keeps the
// old ones as backups; a failed write changes nothing.
Result writeMixFiles(const QString &mixFolder, const QByteArray &list, const QByteArray &ring);

} // namespace morvel
