// The registry stand-in: values in Registry.ini in the program folder.
#include "registry.h"

#include <QFile>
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

std::optional<QString> findRegistryValue(const QString &programDir, const QString &key, const QString &name)
{
    if (!QFile::exists(registryFile(programDir)))
        return std::nullopt;
    const QSettings settings(registryFile(programDir), QSettings::IniFormat);
    const QVariant value = settings.value(key + u'/' + name);
    if (!value.isValid())
        return std::nullopt;
    return value.toString();
}

void setRegistryValue(const QString &programDir, const QString &key, const QString &name,
                      const QString &value)
{
    // The file is its owner's alone, whatever mode it had: the rewrite keeps
    // the mode of the file it replaces, so narrow it before and after.
    const QString path = registryFile(programDir);
    const QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner;
    if (QFile::exists(path))
        QFile::setPermissions(path, ownerOnly);
    {
        QSettings settings(path, QSettings::IniFormat);
        settings.setValue(key + u'/' + name, value);
        settings.sync();
    }
    QFile::setPermissions(path, ownerOnly);
}

} // namespace morvel
