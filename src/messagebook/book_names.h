// Names of book files: the kind a name stands for, the window caption, and
// the automatic book name that keeps a template from being overwritten by
// the book made from it. A file's extension is what follows its last dot.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace morvel {

// "bk" (any case) is a message book; anything else shows as a replay book.
bool isMessageBookName(const QString &path);
bool isTemplateName(const QString &path);

// "name - Message Book" for a ".bk" file, "file.ext - Replay Book" otherwise;
// while sending, the book's name followed by the sending suffix.
QString bookCaption(const QString &path, const QString &sendingCaption = {});
// The file name with its extension, as the Window menu shows it.
QString bookFileName(const QString &path);

// The first free automatic name for path: the name cut to eight characters
// with the template extension turned into "bk", then numbered 1 to 999 in
// place of its trailing digits. A name is taken when one of takenPaths
// holds it (ignoring case) or, with checkFiles, when such a file exists.
QString autoBookName(const QString &path, bool checkFiles, const QStringList &takenPaths,
                     const std::function<bool(const QString &)> &fileExists);

} // namespace morvel
