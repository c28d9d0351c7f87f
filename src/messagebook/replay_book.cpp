/*
 * Derives the replay book's file names and attachment entry from the book path, and picks its
 * recipient from the book's From or To. ParsePath part 0 supplies the folder and part 1 the file
 * name.
 */
#include "replay_book.h"

#include "file_lookup.h"
#include "shared_state.h"
#include "text_helpers.h"

namespace morvel {

namespace {
QString folderAndBase(const QString &bookPath)
{
    return ParsePath(bookPath, 0) + fileBaseName(ParsePath(bookPath, 1));
}
} // namespace

QString replayOutputPath(const QString &bookPath)
{
    return folderAndBase(bookPath) + QStringLiteral(".asc");
}

QString replayBookPath(const QString &bookPath)
{
    // Only this name cuts the base to eight characters, so a base "longbookname" gives
    // "longbook.bk_" while the output keeps "longbookname.asc".
    return ParsePath(bookPath, 0) + fileBaseName(ParsePath(bookPath, 1)).left(8) + QStringLiteral(".bk_");
}

QString replayAttachmentEntry(const QString &bookPath)
{
    return replayOutputPath(bookPath) + OptionSeparator + QStringLiteral("Encode: None");
}

std::optional<QString> replayRecipient(const QString &from, const QString &to)
{
    if (!from.trimmed().isEmpty()) {
        const qsizetype at = from.indexOf(u'@');
        if (at < 0)
            return std::nullopt;
        return QStringLiteral("send") + from.mid(at);
    }
    if (to.trimmed().isEmpty())
        return std::nullopt;
    return to;
}

} // namespace morvel
