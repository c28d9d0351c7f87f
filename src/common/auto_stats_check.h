// Opens the statistics window for its automatic update when the update
// interval has passed since the last update.
#pragma once

namespace morvel {

void AutoStatsCheck();

} // namespace morvel
