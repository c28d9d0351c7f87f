/*
 * Sets the wait pointer when an Hourglass is made and restores it when destroyed.
 */
#include "hourglass.h"

#include <QApplication>

namespace morvel {

Hourglass::Hourglass()
{
    // Override cursors stack, so nested hourglasses each remove only their own.
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

Hourglass::~Hourglass()
{
    QApplication::restoreOverrideCursor();
}

} // namespace morvel
