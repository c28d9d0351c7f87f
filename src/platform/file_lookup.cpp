/*
 * Finds files by name without regard to letter case, and reads and shortens file extensions.
 * findNoCase tries the exact name first and lists the folder only when that fails; an unmatched
 * name comes back as the exact path, which existsNoCase then tests and the dialog helpers use as
 * typed.
 */
#include "file_lookup.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace morvel {

QString findNoCase(const QString &folder, const QString &name)
{
    const QString exact = folder + u'/' + name;
    // An exact match wins even when another entry differs from it only in case.
    if (QFileInfo::exists(exact))
        return exact;
    const QStringList entries =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    // Of several entries that differ only in case, the first in QDir's listing order is returned.
    for (const QString &entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return folder + u'/' + entry;
    return exact;
}

bool existsNoCase(const QString &folder, const QString &name)
{
    return QFileInfo::exists(findNoCase(folder, name));
}

QStringList matchNoCase(const QString &folder, const QString &pattern)
{
    // The pattern is a shell-style wildcard, "*" and "?"; only files are matched, hidden ones
    // included, in name order.
    const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(pattern),
                                QRegularExpression::CaseInsensitiveOption);
    QStringList out;
    const QStringList entries =
        QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString &entry : entries)
        if (re.match(entry).hasMatch())
            out.append(folder + u'/' + entry);
    return out;
}

QString fileExtension(const QString &fileName)
{
    const QString name = fileName.section(u'/', -1);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot + 1);
}

QString fileBaseName(const QString &fileName)
{
    const qsizetype slash = fileName.lastIndexOf(u'/');
    const qsizetype dot = fileName.lastIndexOf(u'.');
    // A dot counts only after the last slash: "a.b/c" stays whole.
    return dot > slash ? fileName.left(dot) : fileName;
}

QString applyExtensionRule(const QString &name)
{
    const QString extension = fileExtension(name);
    // An extension longer than three letters is cut to three: "notes.html" becomes "notes.htm"; a
    // name without a dot has an empty extension and is kept.
    if (extension.size() <= 3)
        return name;
    return fileBaseName(name) + u'.' + extension.left(3);
}

} // namespace morvel
