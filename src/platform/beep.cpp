// The warning beep.
#include "beep.h"

#include <QApplication>

namespace morvel {

namespace {
int beeps = 0;
}

void Beep()
{
    ++beeps;
    QApplication::beep();
}

int beepCount()
{
    return beeps;
}

} // namespace morvel
