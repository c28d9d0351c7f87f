// The HTTP control's look: at design time a raised edge, a black outline
// filled with the painter's brush and the globe picture; nothing at run
// time, where the control is invisible.
#include "design_picture.h"
#include "http_control.h"

#include <QPainter>

namespace morvel::webpull {

void HTTP::OnDraw(com::DeviceContext &dc, const com::Rect &bounds)
{
    if (UserMode())
        return;
    const QRect area(QPoint(bounds.left, bounds.top), QPoint(bounds.right - 1, bounds.bottom - 1));
    DrawRaisedEdge(dc, area);
    // A one-pixel black outline on the area's edge pixels; the brush as the
    // painter has it fills the inside.
    dc.setPen(QPen(Qt::black, 1));
    dc.drawRect(area.adjusted(0, 0, -1, -1));
    dc.drawImage(QPoint(bounds.left + 6, bounds.top + 7), DesignPicture());
}

} // namespace morvel::webpull
