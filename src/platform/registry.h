// A stand-in for the system registry: an INI file in the program folder.
// Keys are paths with "/" between their parts ("CLSID/{...}/InprocServer32");
// a key holds named values, a default value and subkeys.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace morvel {

QString registryFile(const QString &programDir);
QString registryValue(const QString &programDir, const QString &key, const QString &name);
// The value when the stand-in holds it, else nullopt; opens nothing for writing.
std::optional<QString> findRegistryValue(const QString &programDir, const QString &key, const QString &name);
void setRegistryValue(const QString &programDir, const QString &key, const QString &name,
                      const QString &value);

// Creates key (and the keys above it) when missing.
bool createRegistryKey(const QString &programDir, const QString &key);
bool registryKeyExists(const QString &programDir, const QString &key);
// The default value of key, and writing it (creating the key).
QString registryDefault(const QString &programDir, const QString &key);
bool setRegistryDefault(const QString &programDir, const QString &key, const QString &value);
// The names of key's direct subkeys.
QStringList registrySubkeys(const QString &programDir, const QString &key);
// Removes key with its values and subkeys, depth first: each subkey with
// its own subkeys, then the key. False when there was no such key.
bool deleteRegistryTree(const QString &programDir, const QString &key);

} // namespace morvel
