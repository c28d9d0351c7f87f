// A stand-in for the system registry: an INI file in the program folder.
// The program only reads from it (where the system-information program is).
#pragma once

#include <QString>
#include <optional>

namespace morvel {

QString registryFile(const QString &programDir);
QString registryValue(const QString &programDir, const QString &key, const QString &name);
// The value when the stand-in holds it, else nullopt; opens nothing for writing.
std::optional<QString> findRegistryValue(const QString &programDir, const QString &key, const QString &name);
void setRegistryValue(const QString &programDir, const QString &key, const QString &name,
                      const QString &value);

} // namespace morvel
