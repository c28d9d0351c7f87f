// Book file names, captions, automatic names and channel commands.
#include "book_names.h"

#include "file_lookup.h"
#include "shared_state.h"

namespace morvel {

// The whole path when it holds no "/".
QString bookFileName(const QString &path)
{
    return path.section(u'/', -1);
}

bool isMessageBookName(const QString &path)
{
    // Case is ignored, so "A.BK" counts; "bk_" replay names do not.
    return fileExtension(bookFileName(path)).compare(u"bk", Qt::CaseInsensitive) == 0;
}

bool isTemplateName(const QString &path)
{
    return fileExtension(bookFileName(path)).compare(u"tbk", Qt::CaseInsensitive) == 0;
}

QString bookCaption(const QString &path, const QString &sendingCaption)
{
    const QString name = bookFileName(path);
    const bool book = isMessageBookName(path);
    const QString shown = book ? fileBaseName(name) : name;
    // While a send runs, its caption takes the place of the kind suffix.
    if (!sendingCaption.isEmpty())
        return shown + sendingCaption;
    return shown + (book ? QStringLiteral(" - Message Book") : QStringLiteral(" - Replay Book"));
}

QString autoBookName(const QString &path, bool checkFiles, const QStringList &takenPaths,
                     const std::function<bool(const QString &)> &fileExists)
{
    const QString name = bookFileName(path);
    const QString folder = path.left(path.size() - name.size());
    const QString name8 = fileBaseName(name).left(8);
    QString base = name8;
    // Trailing digits are dropped so that a new number replaces the old one: "book12" becomes the
    // base "book".
    while (!base.isEmpty() && base.back().isDigit())
        base.chop(1);
    QString ext = fileExtension(name).left(3);
    if (ext.compare(u"tbk", Qt::CaseInsensitive) == 0)
        ext = QStringLiteral("bk");

    // Listed paths match regardless of case and empty ones are skipped; the disk is asked only
    // when checkFiles is set.
    const auto taken = [&](const QString &candidate) {
        for (const QString &p : takenPaths)
            if (!p.isEmpty() && p.compare(candidate, Qt::CaseInsensitive) == 0)
                return true;
        return checkFiles && fileExists(candidate);
    };
    QString candidate;
    for (int n = 0; n <= 999; ++n) {
        const QString digits = QString::number(n);
        // n = 0 tries the first eight characters unchanged; later numbers cut the base so that the
        // stem stays within eight characters: "longname" with 12 gives "longna12".
        const QString stem = n == 0 ? name8 : base.left(8 - digits.size()) + digits;
        candidate = folder + stem + u'.' + ext;
        if (!taken(candidate))
            return candidate;
    }
    // After 999 the last name tried is returned.
    return candidate; // every name taken: the last one all the same
}

} // namespace morvel
