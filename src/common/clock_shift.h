// The PGP clock shift: while a book run stamps its layers, PGP sees a clock
// moved by a random 3 to 13 hours, forwards or backwards, so the time
// stamps in the messages do not tell when they were made. The machine's
// clock is never touched: every program started through a launcher while
// the shift is on gets the shifted time in PGPFAKETIME, which the pgp
// program hands on to gpg.
#pragma once

#include <QDateTime>
#include <QStringList>
#include <optional>

namespace morvel {

// Mode 1 shifts (a second shift while shifted does nothing, so nested
// calls keep the first one); mode 0 ends the shift.
void ClockShift(quint8 mode);

// The offset in seconds while shifted, else null.
std::optional<qint64> clockShiftSeconds();

// "PGPFAKETIME=<seconds since 1970>" of the shifted time at the moment
// given, or nothing when not shifted.
QStringList clockShiftEnvironment(const QDateTime &at);

} // namespace morvel
