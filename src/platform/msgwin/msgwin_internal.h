// What the window table and the event-loop side of the window layer share.
#pragma once

#include "msgwin.h"

namespace morvel::msgwin::detail {

// Called after a message was queued: wakes a sleeping wait, or has the
// event loop dispatch it.
void messagePosted();
// Called after a window went away: every sleeping wait wakes to look.
void windowDestroyed();

} // namespace morvel::msgwin::detail
