// The address search and concatenation (see address_tools.h).
#include "address_tools.h"

namespace morvel {

std::optional<QString> searchAddress(const AddressEntries &list, AddressSearch &state, int row,
                                     const QString &rowText)
{
    int start = 0;
    QString wanted = rowText;
    // A press continues only when it is the same row and the row still shows the address the last
    // press put there; otherwise the row's text becomes the search text, searched from entry 0.
    if (row == state.row && rowText == state.found) {
        start = state.pos;
        wanted = state.text;
    }
    state.row = row;
    state.text = wanted;
    const QString end(QChar(0));
    for (int k = start; k < static_cast<int>(list.size()); ++k) {
        const QString &entry = list[static_cast<size_t>(k)];
        if (entry == end)
            break;
        if (!entry.isEmpty() && entry.contains(wanted, Qt::CaseInsensitive)) {
            state.found = entry;
            // After a match in the last entry, 1000, the next press starts again at entry 0.
            state.pos = k + 1 > 1000 ? 0 : k + 1;
            return entry;
        }
    }
    state.pos = 0;
    return std::nullopt;
}

std::optional<QString> concatAddress(AddressConcat &state, int row, const QString &rowText)
{
    // A new list starts when the row is empty, no list exists yet, or another row is pressed;
    // "a@x" and then "b@y" in one row give "b@y,a@x".
    if (rowText.isEmpty() || state.text.isEmpty() || state.row != row) {
        state.text = rowText;
        state.row = row;
        return std::nullopt;
    }
    state.text = rowText + u',' + state.text;
    return state.text;
}

} // namespace morvel
