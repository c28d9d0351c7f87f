// Finding the program's own files without regard to letter case, and file
// facts the program asks of the system.
#pragma once

#include <QString>
#include <QStringList>

namespace morvel {

// The path of the entry in folder whose name equals name ignoring case; an
// exact match wins. When none exists, folder/name as given (for creating it).
QString findNoCase(const QString &folder, const QString &name);
bool existsNoCase(const QString &folder, const QString &name);
// Entries of folder whose names match a wildcard pattern ("*.TAG") ignoring case.
QStringList matchNoCase(const QString &folder, const QString &pattern);

// The text after the last dot of a file name; empty when it has none.
QString fileExtension(const QString &fileName);
// The file name without the text from its last dot on.
QString fileBaseName(const QString &fileName);
// A chosen file name whose extension is longer than three characters keeps
// only the first three of them ("notes.text" becomes "notes.tex").
QString applyExtensionRule(const QString &name);

} // namespace morvel
