// Dialog settings and names of the book file commands.
#include "book_file_commands.h"

#include "book_names.h"
#include "file_lookup.h"

namespace morvel {

namespace {
// The book's folder, with its trailing "/".
QString folderOf(const QString &path)
{
    // Cuts the file name off the end of the path, so "C:/books/a.bk" gives "C:/books/" and a path
    // without "/" gives "".
    return path.left(path.size() - bookFileName(path).size());
}
} // namespace

FileDialogRequest saveBookRequest(const QString &path, bool confirmOverwrite)
{
    FileDialogRequest r;
    r.title = QStringLiteral("Save Message Book");
    r.filter = QStringLiteral(
        "Message Books (*.BK)|*.bk|Template (*.TBK)|*.tbk|Replay Books (*.BK_)|*.bk_|All Files (*.*)|*.*");
    r.initDir = folderOf(path);
    const QString name = bookFileName(path);
    const QString ext = fileExtension(name).toUpper();
    // Book and replay names show only their base name, with filter 1 or 3 selected; any other
    // extension keeps the full name under All Files, filter 4.
    if (ext == u"BK" || ext == u"BK_") {
        r.fileName = fileBaseName(name);
        r.filterIndex = ext == u"BK" ? 1 : 3;
    } else {
        r.fileName = name;
        r.filterIndex = 4;
    }
    // Hide the read-only box, the path must exist, no read-only result.
    r.flags = 34820 | (confirmOverwrite ? cdlOFNOverwritePrompt : 0);
    return r;
}

FileDialogRequest openBookRequest(const QString &path, int index)
{
    FileDialogRequest r;
    r.title = QStringLiteral("Open Message Book");
    r.filter = QStringLiteral("Message Books (*.BK)|*.bk;*.bk_|Templates (*.TBK)|*.tbk|All Files (*.*)|*.*");
    r.flags = cdlOFNFileMustExist | cdlOFNHideReadOnly;
    r.initDir = folderOf(path);
    const QString name = bookFileName(path);
    const QString ext = fileExtension(name).toUpper();
    if (ext == u"BK" || ext == u"BK_") {
        r.fileName = fileBaseName(name);
        r.filterIndex = 1;
    } else {
        r.fileName = name;
        r.filterIndex = 3;
    }
    // Load Template ignores the extension test above: the base name shows under the Templates
    // filter.
    if (index == 1) {
        r.fileName = fileBaseName(name);
        r.filterIndex = 2;
    }
    return r;
}

QString nameAsTarget(const QString &answer, const QString &path)
{
    QString name = answer.trimmed();
    // An answer of only spaces comes back empty.
    if (name.isEmpty())
        return name;
    // A name without a drive colon or slash is taken as relative: "new" for the book "C:/b/a.bk"
    // becomes "C:/b/new".
    if (!name.contains(u':') && !name.contains(u'/'))
        name.prepend(folderOf(path));
    const QString file = bookFileName(name);
    const QString ext = fileExtension(file);
    // "C:/b/new" then takes the current book's extension and becomes "C:/b/new.bk"; a "tbk"
    // extension is replaced the same way.
    if (ext.isEmpty() || ext.compare(u"tbk", Qt::CaseInsensitive) == 0)
        name = folderOf(name) + fileBaseName(file) + u'.' + fileExtension(bookFileName(path));
    return name;
}

} // namespace morvel
