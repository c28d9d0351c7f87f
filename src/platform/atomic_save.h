// Whole-file rewrites that never leave a cut file: the bytes go to a
// temporary file beside the target, which is then renamed over it. Kept
// apart from the text file rules so the shared libraries can use it too.
#pragma once

#include "result.h"

#include <QByteArray>
#include <QString>

namespace morvel {

// Writes bytes to a temporary file beside path and renames it over path.
Result saveAtomically(const QString &path, const QByteArray &bytes);

// As saveAtomically, but the file is readable and writable by its owner
// only, from its first byte on, whatever the old file's permissions were.
Result savePrivateAtomically(const QString &path, const QByteArray &bytes);

} // namespace morvel
