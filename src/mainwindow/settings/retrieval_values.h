// The retrieval options dialog's values: the texts of its boxes (CR LF line
// breaks), the two option groups, the sixteen switches and the alias text,
// moved between the shared state and the controls, with the alias table's
// text form both ways.
#pragma once

#include "shared_state.h"

#include <array>

namespace morvel {

struct RetrievalControls {
    std::array<QString, 8> txtRet;
    std::array<bool, 5> optRet{}; // 0-2 what to fetch, 3-4 where to decrypt
    std::array<int, 16> chkRet{};
    QString txtAlias;
    bool operator==(const RetrievalControls &) const = default;
};

RetrievalControls retrievalControls(const SharedState &s);

// The alias table as two lines an alias, each ended by CR LF.
QString aliasText(const Table<QString, 101, 2> &aliases);
// Two line breaks in a row, or one at the start: the text holds a blank line.
bool aliasTextHasBlankLine(const QString &text);
// Lines alternate between the two parts of an alias; a last line without a
// line break counts like the others; an alias without its second part is
// dropped; at most 101 aliases.
void parseAliasText(const QString &text, Table<QString, 101, 2> &aliases);

// Stores the values after Update's checks and sets UserDataChanged.
void storeRetrievalControls(const RetrievalControls &c, SharedState &s);

} // namespace morvel
