// The address book as the address list window edits it: the text of its
// box turned into the shared table's entries, and the table back into text.
#pragma once

#include <QString>
#include <array>

namespace morvel {

// The table holds at most this many addresses; the slot behind them keeps
// the end mark.
constexpr int MaxAddresses = 1000;

struct AddressSplit {
    std::array<QString, 1001> list; // entries, then the end mark
    int count = 0;                  // entries stored
    bool dropped = false;           // lines after the last stored one were lost
};

// Splits the box's text at its line breaks (LF, and CR LF or a lone CR from
// pasted text alike): a blank line is an empty entry, a text ending in a
// line break has no empty last entry, no entry keeps a line break. Nothing
// is trimmed. At most MaxAddresses entries are kept; `dropped` says whether
// more lines were there.
AddressSplit splitAddressText(const QString &text);

// The box's text for the table: each entry up to the end mark, followed by
// a line break.
QString addressListText(const std::array<QString, 1001> &list);

} // namespace morvel
