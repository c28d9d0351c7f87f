// The program's clock. Everything that stamps a file or a log asks it, so
// tests can pin the time.
#pragma once

#include <QDateTime>

namespace morvel {

QDateTime now();
// Pins the clock to a fixed local time; an invalid value restores the real clock.
void setFixedNow(const QDateTime &value);

} // namespace morvel
