// Colours as the program stores them: a number 0x00BBGGRR (blue, green and
// red bytes), or a negative number 0x800000nn that names system colour nn
// (8 is the window text). One place turns such numbers into colours.
#pragma once

#include <QColor>

namespace morvel {

// The system colour of the window text, as the options store it.
inline constexpr long long WindowTextColorNumber = -2147483640;

QColor colorFromNumber(long long value);
// The number of a plain colour (never a system colour).
long long numberFromColor(const QColor &color);

} // namespace morvel
