#include "nym_book_lists.h"

#include "text_file.h"

#include <QFileInfo>

namespace morvel {

Result loadRemailerListFile(const QString &path, RemailerList &list)
{
    if (!QFileInfo::exists(path))
        return Result::ok();
    QString why;
    const std::optional<QStringList> lines = readTextLines(path, &why);
    if (!lines)
        return Result::failure(why);
    RemailerList read;
    for (const QString &line : *lines) {
        if (line == u"---Mixmaster")
            break;
        if (line.isEmpty())
            continue;
        if (line.startsWith(QStringLiteral("---Updated "))) {
            read.date = line.mid(11);
            continue;
        }
        read.lines.append(line);
        if (read.lines.size() >= RemailerLinesMax)
            break;
    }
    list = std::move(read);
    return Result::ok();
}

QString remailerItem(const QString &line)
{
    const qsizetype open = line.indexOf(u'(');
    if (open < 0)
        return line;
    const qsizetype close = line.indexOf(u')', open + 1);
    QString name = close < 0 ? line.mid(open + 1) : line.mid(open + 1, close - open - 1);
    if (!name.isEmpty())
        name[0] = name.at(0).toUpper();
    const qsizetype firstClose = line.indexOf(u')');
    const QString rest = firstClose < 0 ? QString() : line.mid(firstClose + 1);
    return name + u' ' + rest;
}

QStringList addressItems(const std::array<QString, 1001> &addresses)
{
    QStringList items;
    for (int i = 0; i < 1000 && addresses[i] != AddressListEnd; ++i)
        items.append(addresses[i]);
    return items;
}

QStringList nymAccountItems(const Table<QString, 201, 7> &nyms)
{
    QStringList items;
    for (const auto &row : nyms) {
        if (row[0].isEmpty())
            break;
        items.append(row[0]);
    }
    return items;
}

QStringList msgListItems(const std::array<QString, 101> &list)
{
    QStringList items;
    for (const QString &entry : list) {
        if (entry.isEmpty())
            break;
        items.append(entry);
    }
    return items;
}

std::optional<QString> nymKeyId(const Table<QString, 201, 7> &nyms, const QString &account)
{
    for (const auto &row : nyms) {
        if (row[0] == account)
            return row[2].isEmpty() ? std::nullopt : std::optional<QString>(row[2]);
        if (row[0].isEmpty())
            break;
    }
    return std::nullopt;
}

std::optional<ChannelCommand> parseChannelCommand(const QString &text)
{
    if (!text.contains(PartMarker))
        return std::nullopt;
    // The letter stands right after a marker that opens the text.
    const qsizetype at = PartMarker.size();
    ChannelCommand command;
    command.letter = at < text.size() ? text.at(at) : QChar();
    command.argument = text.mid(at + 1);
    return command;
}

} // namespace morvel
