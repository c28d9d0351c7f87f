// A status bar that reports clicks.
#include "clickable_status_bar.h"

#include <QMouseEvent>

namespace morvel {

void ClickableStatusBar::mousePressEvent(QMouseEvent *event)
{
    QStatusBar::mousePressEvent(event);
    if (clicked)
        clicked();
}

} // namespace morvel
