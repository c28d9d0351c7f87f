// Book files as the main window sees them (see book_files.h).
#include "book_files.h"

#include "file_lookup.h"
#include "text_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace morvel {

namespace {
// The first lines of the two book files, compared byte for byte.
constexpr char MessageBookTag[] = "MRV_MSGBOOK";
constexpr char NymBookTag[] = "MRV_NYMBOOK";
} // namespace

BookProbe probeBookFile(const QString &path)
{
    const QFileInfo info(path);
    // Only a plain file is a book: opening a pipe or a device would hang.
    if (path.isEmpty() || !info.isFile())
        return {BookKind::Missing, {}};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {BookKind::Unreadable, file.errorString()};
    // A tag is short: what lies beyond the first few bytes cannot make one.
    QByteArray head = file.read(64);
    if (head.isNull() && file.error() != QFileDevice::NoError)
        return {BookKind::Unreadable, file.errorString()};
    for (qsizetype i = 0; i < head.size(); ++i) {
        if (head[i] == '\r' || head[i] == '\n') {
            head.truncate(i);
            break;
        }
    }
    if (head == MessageBookTag)
        return {BookKind::MessageBook, {}};
    if (head == NymBookTag)
        return {BookKind::NymBook, {}};
    return {BookKind::Other, {}};
}

bool sameBookFile(const QString &held, const QString &path)
{
    if (held.isEmpty() || path.isEmpty())
        return false;
    const QFileInfo a(held), b(path);
    const QString ca = a.canonicalFilePath(), cb = b.canonicalFilePath();
    if (!ca.isEmpty() && !cb.isEmpty())
        return ca == cb;
    return QDir::cleanPath(a.absoluteFilePath()) == QDir::cleanPath(b.absoluteFilePath());
}

QByteArray defaultBookBytes(BookKind kind)
{
    CrLfWriter out;
    out.line(QString::fromLatin1(kind == BookKind::NymBook ? NymBookTag : MessageBookTag));
    for (int i = 0; i < 5; ++i)
        out.line();
    return out.bytes();
}

Result findOrMakeDefaultBook(const QString &folder, const QStringList &names, BookKind kind, DefaultBook &book)
{
    for (const QString &name : names) {
        const QString found = findNoCase(folder, name);
        if (QFileInfo(found).isFile()) {
            book = {found, false};
            return Result::ok();
        }
    }
    book = {folder + u'/' + names.last(), true};
    return saveAtomically(book.path, defaultBookBytes(kind));
}

} // namespace morvel
