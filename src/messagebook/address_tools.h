// The address buttons beside the To, CC and BCC rows: stepping through the
// address list for entries that contain the row's text, and building a
// comma-separated list of addresses one press at a time.
#pragma once

#include <QString>
#include <array>
#include <optional>

namespace morvel {

// The address list as the shared state keeps it: entries 0 to 1000, ending
// at the first entry that is the character with code 0.
using AddressEntries = std::array<QString, 1001>;

struct AddressSearch {
    int row = 0;   // the row searched last
    int pos = 0;   // the entry a continued search starts at
    QString text;  // the text searched for
    QString found; // the address the last search put into the row
};

// One press of row's search button with rowText in the row. The next entry
// that contains the text (in any case), or nullopt when none follows: the
// next press then starts over at the top.
std::optional<QString> searchAddress(const AddressEntries &list, AddressSearch &state, int row,
                                     const QString &rowText);

struct AddressConcat {
    int row = 0;
    QString text; // the list built so far, newest address first
};

// One press of row's concatenate button: the row's new text, or nullopt
// when the press starts a new list and the row stays as it is.
std::optional<QString> concatAddress(AddressConcat &state, int row, const QString &rowText);

} // namespace morvel
