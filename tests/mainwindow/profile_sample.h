// A fully populated user profile for round trips and for the writer that a
// test kills: every section, full lists, a three-line signature, nym rows
// with gaps, aliases, 1001 addresses and a key listing.
#pragma once

#include "shared_state.h"

#include <array>

namespace morvel::test {

void fillSampleProfile(SharedState &s);
inline constexpr std::array<qint32, 4> SampleWindowRect{1200, -45, 9600, 7200};

} // namespace morvel::test
