// The warning beep. Tests read how often it sounded.
#pragma once

namespace morvel {

void Beep();
int beepCount();

} // namespace morvel
