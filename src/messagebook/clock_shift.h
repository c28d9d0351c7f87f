// Shifting the clock that PGP stamps a run's layers with, and putting it
// back. Mode 1 shifts, mode 0 restores; restoring an unshifted clock does
// nothing.
#pragma once

#include <QtGlobal>

namespace morvel {

void ClockShift(quint8 mode);

} // namespace morvel
