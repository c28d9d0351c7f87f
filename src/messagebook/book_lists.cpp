// The sources of the book window's lists.
#include "book_lists.h"

#include "text_file.h"
#include "text_helpers.h"

#include <QDir>

namespace morvel {

QStringList archiveFolderChoices(const QString &inbox)
{
    const QString i = StripSlash(inbox);
    QStringList entries{i + QStringLiteral("/Sent     (Sent Folder)"), i + QStringLiteral("     (Inbox Folder)")};
    if (i.isEmpty())
        return entries;
    // Folder names without an extension, in directory order.
    const QStringList folders = QDir(i).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Unsorted);
    int added = 0;
    for (const QString &name : folders) {
        if (name.startsWith(u'.') || name.contains(u'.'))
            continue;
        entries.append(i + u'/' + name + QStringLiteral("     (") + name + QStringLiteral(" Folder)"));
        if (++added >= 500)
            break;
    }
    return entries;
}

} // namespace morvel
