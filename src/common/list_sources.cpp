// The sources of the book windows' lists.
#include "list_sources.h"

#include "text_file.h"

namespace morvel {

std::optional<RemailerListFile> readRemailerList(const QString &path, QString *error)
{
    const std::optional<QStringList> lines = readTextLines(path, error);
    if (!lines)
        return std::nullopt;
    RemailerListFile list;
    for (const QString &line : *lines) {
        // The type-1 part ends at this marker; nothing after it is read.
        if (line == u"---Mixmaster")
            break;
        if (line.isEmpty())
            continue;
        // "---Updated " is 11 characters long, so mid(11) keeps the stamp itself; the line is not
        // counted as a remailer, and a later one replaces an earlier one.
        if (line.startsWith(u"---Updated "))
            list.updated = line.mid(11);
        else
            list.lines.append(line);
        // Checked after each added line, so the list stops at exactly 100 lines.
        if (list.lines.size() >= 100)
            break;
    }
    return list;
}

QStringList choiceList(const std::array<QString, 101> &list)
{
    QStringList entries;
    for (const QString &e : list) {
        // The first empty entry ends the list even if later entries are filled; a list with no
        // empty entry gives all 101.
        if (e.isEmpty())
            break;
        entries.append(e);
    }
    return entries;
}

QStringList addressBookEntries(const SharedState &s)
{
    QStringList entries;
    // Stops at the end mark or after 1000 entries, whichever comes first.
    for (int e = 0; e < 1000 && s.AddressList[e] != AddressListEnd; ++e)
        entries.append(s.AddressList[e]);
    return entries;
}

QStringList nymAddresses(const SharedState &s)
{
    QStringList entries;
    for (const auto &row : s.NymTable) {
        // Only column 0 of each row, the address, is taken; the first empty one ends the list.
        if (row[0].isEmpty())
            break;
        entries.append(row[0]);
    }
    return entries;
}

} // namespace morvel
