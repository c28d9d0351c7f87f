// The real HTTP control behind HttpControlHost: created by its class id
// through the registry (registering the control library from the program
// folder first when the class or its file is missing), embedded with a run
// mode client site, started new, and driven by name through dispatch.
#pragma once

#include "http_control_host.h"

namespace morvel {

std::unique_ptr<HttpControl> createComHttpControl(HttpControlError &error);

} // namespace morvel
