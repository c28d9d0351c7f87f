#include "registry.h"

#include <QSettings>

namespace morvel {

QString registryFile(const QString &programDir)
{
    return programDir + QStringLiteral("/Registry.ini");
}

QString registryValue(const QString &programDir, const QString &key, const QString &name)
{
    QSettings settings(registryFile(programDir), QSettings::IniFormat);
    return settings.value(key + u'/' + name).toString();
}

void setRegistryValue(const QString &programDir, const QString &key, const QString &name,
                      const QString &value)
{
    QSettings settings(registryFile(programDir), QSettings::IniFormat);
    settings.setValue(key + u'/' + name, value);
}

} // namespace morvel
