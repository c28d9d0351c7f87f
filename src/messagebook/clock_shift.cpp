// The least form of the clock shift: the program may not set the system
// clock here, so it only keeps the record of a shift and its end, which the
// run's start, completion and abort pair up.
#include "clock_shift.h"

#include "clock.h"
#include "shared_state.h"

namespace morvel {

void ClockShift(quint8 mode)
{
    ClockShiftRecord &state = shared().ClockShiftState;
    if (mode == 0) {
        state.Shifted = false;
        return;
    }
    if (mode == 1 && !state.Shifted) {
        state.RealTime = now();
        state.ShiftedTime = state.RealTime;
        state.Offset = 0;
        state.Shifted = true;
    }
}

} // namespace morvel
