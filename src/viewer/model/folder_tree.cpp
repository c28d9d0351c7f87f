// The viewer's folder tree.
#include "folder_tree.h"

#include "file_lookup.h"
#include "folder_index.h"

#include <QDir>
#include <QFileInfo>

namespace morvel {

QStringList listSubfolders(const QString &root)
{
    // Hidden entries are asked for, but subfolderRows drops every name holding a ".", so dot-named
    // directories never reach the rows.
    return subfolderRows(QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name));
}

QStringList subfolderRows(const QStringList &names)
{
    QStringList out;
    for (const QString &name : names) {
        // A skipped name does not count toward MaxFolders; only kept names fill the cap.
        if (name.contains(u'.'))
            continue;
        out.append(name);
        if (out.size() >= MaxFolders)
            break;
    }
    return out;
}

QString folderShortName(const QString &folderPath)
{
    // Takes the last path part, then the text before its first ".": "/mail/Inbox/Work.old" gives
    // "Work".
    return folderPath.section(u'/', -1).section(u'.', 0, 0);
}

QString cleanFolderName(const QString &answer)
{
    // "My folder.txt" is cut to "My folde", holds no ".", and the blank then leaves "My".
    return answer.left(8).section(u'.', 0, 0).section(u' ', 0, 0);
}

bool folderNameAllowed(const QString &name, const QString &root, bool newFolder)
{
    if (name.isEmpty() || name == u"Inbox" || name.contains(u'/') || name.contains(QChar(0)))
        return false;
    // The existing-name check runs only for a new folder.
    return !(newFolder && existsNoCase(root, name));
}

QStringList folderMenuTargets(const QStringList &rows)
{
    QStringList out;
    for (const QString &row : rows) {
        // The cap is tested before each append, so at most FolderMenuEntries names are kept;
        // skipped "Inbox" and "Trash" rows do not use up places.
        if (out.size() >= FolderMenuEntries)
            break;
        if (row != u"Inbox" && row != u"Trash")
            out.append(row);
    }
    return out;
}

bool trashHasMail(const QString &root)
{
    const QString trash = findNoCase(root, QStringLiteral("Trash"));
    const QStringList files = QDir(trash).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString &f : files)
        if (f.compare(FolderIndexName, Qt::CaseInsensitive) != 0)
            return true;
    return false;
}

QStringList replyTemplateNames(const QString &bookFolder)
{
    QStringList out;
    for (const QString &path : matchNoCase(bookFolder, QStringLiteral("*.tbk"))) {
        // "Reply.Std.tbk" gives "Reply".
        out.append(QFileInfo(path).fileName().section(u'.', 0, 0));
        if (out.size() >= MaxTemplates)
            break;
    }
    return out;
}

} // namespace morvel
