/*
 * Gives row-wise access to two tables held by reference, NymTable's seven cells and NymConvPass's
 * two sets, so every move, insert, delete or compaction carries an account and its passphrase sets
 * together. Column 0, the address, tells used rows from free ones.
 */
#include "nym_registry.h"

namespace morvel {

RegistryRow NymRegistry::row(int r) const
{
    return {table_[r], sets_[r]};
}

void NymRegistry::setRow(int r, const RegistryRow &row)
{
    table_[r] = row.cells;
    sets_[r] = row.sets;
}

NymRegistry::Search NymRegistry::findAccount(const QString &account) const
{
    // An empty account is never matched, so it cannot claim a free row as its own.
    if (!account.isEmpty())
        for (int r = 0; r < RegistryRows; ++r)
            if (table_[r][0] == account)
                return {Found::Account, r};
    for (int r = 0; r < RegistryRows; ++r)
        if (table_[r][0].isEmpty())
            return {Found::Free, r};
    return {Found::Full, -1};
}

int NymRegistry::lastListedRow() const
{
    for (int r = RegistryLastRow; r >= 0; --r)
        if (!table_[r][0].isEmpty())
            return r;
    return -1;
}

void NymRegistry::insertRow(int s)
{
    // Copying from the bottom up moves each row before it is overwritten.
    for (int r = RegistryLastRow; r > s; --r)
        setRow(r, row(r - 1));
    emptyRow(s);
}

void NymRegistry::deleteRow(int s)
{
    for (int r = s; r < RegistryLastRow; ++r)
        setRow(r, row(r + 1));
    emptyRow(RegistryLastRow);
}

void NymRegistry::dropEmptyRows()
{
    // A stable compaction: addresses in rows 0, 2 and 5 end in rows 0, 1 and 2, and rows 3 to 200
    // are emptied.
    int to = 0;
    for (int r = 0; r < RegistryRows; ++r) {
        if (table_[r][0].isEmpty())
            continue;
        if (to != r)
            setRow(to, row(r));
        ++to;
    }
    for (int r = to; r < RegistryRows; ++r)
        emptyRow(r);
}

std::optional<bool> NymRegistry::optionCell(const QString &cell)
{
    if (cell.isEmpty())
        return std::nullopt;
    // Any other non-empty text reads as false.
    return cell.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
}

} // namespace morvel
