// The property frame the framework shows when the container has none.
#pragma once

#include "com_interfaces.h"

namespace morvel::com {

// Shows the properties of the request's objects in a modal dialog titled
// with the request's caption; S_OK when closed. A process without windows
// shows nothing.
HRESULT ShowPropertyDialog(const PropertyFrameRequest &request);

} // namespace morvel::com
