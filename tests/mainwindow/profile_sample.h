// A fully populated user profile for round trips and for the writer that a
// test kills: every section, full lists, a three-line signature, nym rows
// with gaps, aliases, 1001 addresses and a key listing.
#pragma once

#include "shared_state.h"

#include <array>

namespace morvel::test {

void fillSampleProfile(SharedState &s);
// What the settings dialogs must carry through whole: a 120-character
// inbox path, custom headers with trailing blanks, a signature with an
// empty middle line and a final line break, 100-entry lists, 101 aliases,
// the last font size (" 4"), remailer lists without blanks, intervals in
// bounds.
void addDialogPitfalls(SharedState &s);
inline constexpr std::array<qint32, 4> SampleWindowRect{1200, -45, 9600, 7200};

} // namespace morvel::test
