// The registry stand-in: values in Registry.ini in the program folder. An
// INI group is a key; "(Default)" holds its default value and "(Key)" marks
// a key that holds nothing else yet.
#include "registry.h"

#include <QFile>
#include <QSettings>
#include <functional>

namespace morvel {

namespace {

const QString DefaultName = QStringLiteral("(Default)");
const QString KeyMark = QStringLiteral("(Key)");

// Every change goes through here. The file is its owner's alone, whatever
// mode it had: the rewrite keeps the mode of the file it replaces, so narrow
// it before and after.
bool editRegistry(const QString &programDir, const std::function<void(QSettings &)> &edit)
{
    const QString path = registryFile(programDir);
    const QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner;
    if (QFile::exists(path))
        QFile::setPermissions(path, ownerOnly);
    bool ok;
    {
        QSettings settings(path, QSettings::IniFormat);
        edit(settings);
        settings.sync();
        ok = settings.status() == QSettings::NoError;
    }
    QFile::setPermissions(path, ownerOnly);
    return ok;
}

bool hasContent(QSettings &settings, const QString &key)
{
    settings.beginGroup(key);
    const bool any = !settings.childKeys().isEmpty() || !settings.childGroups().isEmpty();
    settings.endGroup();
    return any;
}

void removeTree(QSettings &settings, const QString &key)
{
    settings.beginGroup(key);
    for (const QString &sub : settings.childGroups())
        removeTree(settings, sub);
    for (const QString &name : settings.childKeys())
        settings.remove(name);
    settings.endGroup();
}

} // namespace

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
    editRegistry(programDir, [&](QSettings &s) {
        s.setValue(key + u'/' + name, value);
        s.remove(key + u'/' + KeyMark);
    });
}

bool createRegistryKey(const QString &programDir, const QString &key)
{
    if (key.isEmpty())
        return false;
    return editRegistry(programDir, [&](QSettings &s) {
        if (!hasContent(s, key))
            s.setValue(key + u'/' + KeyMark, QString());
    });
}

bool registryKeyExists(const QString &programDir, const QString &key)
{
    QSettings settings(registryFile(programDir), QSettings::IniFormat);
    return !key.isEmpty() && hasContent(settings, key);
}

QString registryDefault(const QString &programDir, const QString &key)
{
    return registryValue(programDir, key, DefaultName);
}

bool setRegistryDefault(const QString &programDir, const QString &key, const QString &value)
{
    if (key.isEmpty())
        return false;
    return editRegistry(programDir, [&](QSettings &s) {
        s.setValue(key + u'/' + DefaultName, value);
        s.remove(key + u'/' + KeyMark);
    });
}

QStringList registrySubkeys(const QString &programDir, const QString &key)
{
    QSettings settings(registryFile(programDir), QSettings::IniFormat);
    settings.beginGroup(key);
    return settings.childGroups();
}

bool deleteRegistryTree(const QString &programDir, const QString &key)
{
    if (!registryKeyExists(programDir, key))
        return false;
    return editRegistry(programDir, [&](QSettings &s) { removeTree(s, key); });
}

} // namespace morvel
