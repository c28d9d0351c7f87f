// What the window table and the event-loop side of the window layer share.
#pragma once

#include "msgwin.h"

namespace morvel::msgwin::detail {

// Called after a message was queued: wakes a sleeping wait, or has the
// event loop dispatch it.
void messagePosted();

} // namespace morvel::msgwin::detail
