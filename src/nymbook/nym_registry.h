// The nym accounts registry: rows 0 to 200 of NymTable (address, secret-key
// passphrase, UserID/KeyID, nym book, Short/Long/Environment) and
// NymConvPass (current and prior passphrase sets). Rows are used from row 0
// on; the first row with an empty address ends the registry for searches.
#pragma once

#include "shared_state.h"

namespace morvel {

constexpr int RegistryRows = 201;
constexpr int RegistryLastRow = RegistryRows - 1;

// The nine cells of one row: NymTable's seven, then NymConvPass's two.
struct RegistryRow {
    std::array<QString, 7> cells;
    std::array<QString, 2> sets;
    bool operator==(const RegistryRow &) const = default;
};

class NymRegistry {
public:
    NymRegistry(Table<QString, 201, 7> &table, Table<QString, 201, 2> &sets) : table_(table), sets_(sets) {}
    explicit NymRegistry(SharedState &s) : NymRegistry(s.NymTable, s.NymConvPass) {}

    RegistryRow row(int r) const;
    void setRow(int r, const RegistryRow &row);
    void emptyRow(int r) { setRow(r, {}); }

    // The account's row found among the listed rows, a free row, or none.
    enum class Found { Account, Free, Full };
    struct Search {
        Found found;
        int row; // -1 when Full
    };
    // The account's row anywhere among the 201 rows (exact match); else the
    // first row with an empty address; else Full.
    Search findAccount(const QString &account) const;

    // The last row with an address (-1 when none): what the window lists.
    int lastListedRow() const;
    // Moves rows s..199 one down (row 200 is lost) and empties row s.
    void insertRow(int s);
    // Moves rows s+1..200 one up and empties row 200.
    void deleteRow(int s);
    // Drops the rows with an empty address and closes up the rest, so that
    // every search that stops at the first empty address sees all accounts.
    void dropEmptyRows();

    // Cell 4..6 read as a Boolean ("True" or not); empty means not set.
    static std::optional<bool> optionCell(const QString &cell);

private:
    Table<QString, 201, 7> &table_;
    Table<QString, 201, 2> &sets_;
};

} // namespace morvel
