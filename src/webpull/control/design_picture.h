// What the HTTP control shows at design time: a small picture of a globe
// (16 x 15 pixels in the 16 colours of the standard palette, carried in the
// library as data) and the raised, filled edge it stands on.
#pragma once

#include <QImage>
#include <QRect>

class QPainter;

namespace morvel::webpull {

constexpr int DesignPictureWidth = 16;
constexpr int DesignPictureHeight = 15;

// The picture, as an image with a 16-colour table.
const QImage &DesignPicture();

// A raised edge (light and white above and left, black and grey below and
// right) round rect, its middle filled with the face colour.
void DrawRaisedEdge(QPainter &painter, const QRect &rect);

} // namespace morvel::webpull
