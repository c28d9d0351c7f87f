// The PGP clock shift (see clock_shift.h).
#include "clock_shift.h"

#include "clock.h"
#include "shared_state.h"

#include <QRandomGenerator>
#include <cmath>

namespace morvel {

// Mode values other than 0 and 1 do nothing, and mode 1 keeps the shift already running.
void ClockShift(quint8 mode)
{
    ClockShiftRecord &c = shared().ClockShiftState;
    if (mode == 0) {
        c.Shifted = false;
        return;
    }
    if (mode != 1 || c.Shifted)
        return;
    QRandomGenerator *random = QRandomGenerator::system();
    c.RealTime = now();
    // The offset is a fraction of a day: generateDouble gives 0 to under 1, so 3 to under 13
    // hours; 0.5 gives (5 + 3) / 24, about 0.333 days or 8 hours.
    c.Offset = float((random->generateDouble() * 10 + 3) / 24);
    // int(x * 2) is 0 or 1, so the sign flips with even odds.
    if (int(random->generateDouble() * 2) + 1 == 1)
        c.Offset = -c.Offset;
    // Days times 86400 gives seconds, rounded to the nearest whole second.
    c.ShiftedTime = c.RealTime.addSecs(std::llround(double(c.Offset) * 86400));
    c.Shifted = true;
}

std::optional<qint64> clockShiftSeconds()
{
    const ClockShiftRecord &c = shared().ClockShiftState;
    if (!c.Shifted)
        return std::nullopt;
    // Taken from the two stored times, not from Offset, so it is the rounded whole seconds; it is
    // negative when shifted backwards.
    return c.RealTime.secsTo(c.ShiftedTime);
}

QStringList clockShiftEnvironment(const QDateTime &at)
{
    const std::optional<qint64> offset = clockShiftSeconds();
    if (!offset)
        return {};
    return {QStringLiteral("PGPFAKETIME=") + QString::number(at.toSecsSinceEpoch() + *offset)};
}

} // namespace morvel
