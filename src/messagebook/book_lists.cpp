// The sources of the book window's lists.
#include "book_lists.h"

#include "text_file.h"
#include "text_helpers.h"

#include <QDir>

namespace morvel {

std::optional<RemailerListFile> readRemailerList(const QString &path)
{
    const std::optional<QStringList> lines = readTextLines(path);
    if (!lines)
        return std::nullopt;
    RemailerListFile list;
    for (const QString &line : *lines) {
        if (line == u"---Mixmaster")
            break;
        if (line.isEmpty())
            continue;
        if (line.startsWith(u"---Updated "))
            list.updated = line.mid(11);
        else
            list.lines.append(line);
        if (list.lines.size() >= 100)
            break;
    }
    return list;
}

std::optional<QStringList> readMixmasterNames(const QString &path)
{
    const std::optional<QStringList> lines = readTextLines(path);
    if (!lines)
        return std::nullopt;
    QStringList names;
    for (const QString &line : *lines) {
        const QStringList words = line.split(u' ', Qt::SkipEmptyParts);
        if (words.size() >= 2)
            names.append(words.first());
        if (names.size() >= 100)
            break;
    }
    return names;
}

QStringList choiceList(const std::array<QString, 101> &list)
{
    QStringList entries;
    for (const QString &e : list) {
        if (e.isEmpty())
            break;
        entries.append(e);
    }
    return entries;
}

QStringList addressBookEntries(const SharedState &s)
{
    QStringList entries;
    for (int e = 0; e < 1000 && s.AddressList[e] != AddressListEnd; ++e)
        entries.append(s.AddressList[e]);
    return entries;
}

QStringList nymAddresses(const SharedState &s)
{
    QStringList entries;
    for (const auto &row : s.NymTable) {
        if (row[0].isEmpty())
            break;
        entries.append(row[0]);
    }
    return entries;
}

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
