// The folder tree of the viewer: the Inbox root and the folders directly
// below it, their names and the rules for new ones, the Trash state, and
// the reply templates offered beside the list.
#pragma once

#include <QString>
#include <QStringList>

namespace morvel {

constexpr int MaxFolders = 750;
constexpr int MaxTemplates = 200;
constexpr int FolderMenuEntries = 13;

// The subfolders of the root: directories whose names hold no "." (and so
// do not begin with one), at most MaxFolders, by name.
QStringList listSubfolders(const QString &root);
// The same rule over the folder names of a listing already made, in name order.
QStringList subfolderRows(const QStringList &folderNames);

// The folder's own name: the last part of its path up to its first ".".
QString folderShortName(const QString &folderPath);

// The typed answer cut to a folder name: its first 8 characters, then the
// text before the first "." and before the first blank.
QString cleanFolderName(const QString &answer);
// Empty, "Inbox", a name holding "/" and (for a new folder) a name already
// in the root are refused.
bool folderNameAllowed(const QString &name, const QString &root, bool newFolder);

// The folders of the move and copy menu entries 2 to 14: the first 13
// rows that are neither "Inbox" nor "Trash", by their full names (a name
// cut short would send messages into a new folder of the cut name).
QStringList folderMenuTargets(const QStringList &rows);

// True when the Trash folder holds any file besides its index.
bool trashHasMail(const QString &root);

// The names before the first "." of the book folder's "*.tbk" files.
QStringList replyTemplateNames(const QString &bookFolder);

} // namespace morvel
