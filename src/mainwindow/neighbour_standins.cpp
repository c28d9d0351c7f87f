// Least stand-ins for the neighbouring windows (see neighbour_standins.h).
#include "neighbour_standins.h"

#include <array>

namespace morvel::standin {

namespace {
struct Neighbours {
    QStringList unloaded;
    std::array<ChannelCombo, 2> remailer;
    ChannelCombo from;
};
Neighbours &neighbours()
{
    // One function-local object holds everything recorded, so a reset replaces all of it in one
    // assignment.
    static Neighbours n;
    return n;
}
} // namespace

void unloadWindow(const QString &name)
{
    neighbours().unloaded.append(name);
}

const QStringList &unloadedWindows()
{
    return neighbours().unloaded;
}

ChannelCombo &messageBookRemailer(int window)
{
    // Any window number other than 1 selects the first combo, so the index never leaves the array.
    return neighbours().remailer.at(window == 1 ? 1 : 0);
}

ChannelCombo &nymBookFrom()
{
    return neighbours().from;
}

void resetNeighbourStandIns()
{
    neighbours() = Neighbours{};
}

} // namespace morvel::standin
