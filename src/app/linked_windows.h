// Registers every built window with the window links, so the windows reach
// each other by kind without linking each other's targets.
#pragma once

namespace morvel {
void registerLinkedWindows();
}
