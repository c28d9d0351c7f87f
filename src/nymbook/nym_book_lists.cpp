/*
 * Turns remailer list lines into the remailer combo's item text, and finds an account's key id in
 * the 201-row nym table, where column 0 is the address and column 2 the key id.
 */
#include "nym_book_lists.h"

namespace morvel {

// Only the first "(" and the next ")" bound the name, so "x (alpha)abc" gives "Alpha abc".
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

// The scan stops at the first empty address, so accounts listed after a gap are not found.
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

} // namespace morvel
