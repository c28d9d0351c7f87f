// The rules of the book file commands that need no window: the Save As and
// Open dialogs prepared from the current book, and the name that Name As
// makes of the user's answer.
#pragma once

#include "dialogs.h"

#include <QString>

namespace morvel {

// The Save As dialog for the book at path; confirmOverwrite adds the
// overwrite question.
FileDialogRequest saveBookRequest(const QString &path, bool confirmOverwrite);
// The open dialog of Load Book (index 0) or Load Template (index 1).
FileDialogRequest openBookRequest(const QString &path, int index);
// The full name Name As gives the trimmed answer for the book at path: an
// answer without ":" or "/" goes into the book's folder; an answer without
// extension or with "tbk" takes the book's extension.
QString nameAsTarget(const QString &answer, const QString &path);

} // namespace morvel
