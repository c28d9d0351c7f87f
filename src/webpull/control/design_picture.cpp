// The design-time picture and the raised edge.
#include "design_picture.h"

#include <QPainter>

namespace morvel::webpull {

namespace {

// The standard 16 colours, by index: black, maroon, green, olive, navy,
// purple, teal, silver, grey, red, lime, yellow, blue, fuchsia, aqua, white.
constexpr QRgb Palette[16] = {
    0xFF000000, 0xFF800000, 0xFF008000, 0xFF808000, 0xFF000080, 0xFF800080, 0xFF008080, 0xFFC0C0C0,
    0xFF808080, 0xFFFF0000, 0xFF00FF00, 0xFFFFFF00, 0xFF0000FF, 0xFFFF00FF, 0xFF00FFFF, 0xFFFFFFFF,
};

// One hexadecimal palette index a pixel, a row a line.
constexpr const char *Rows[DesignPictureHeight] = {
    "7777777777777777",
    "7777744444477777",
    "77774CCCECC47777",
    "7774222CECCC4777",
    "774C2222ECCCC477",
    "774CC22CEC22C477",
    "74CCC22CEC222C47",
    "74EEEE2EEE22EE47",
    "74CCCC2CECC2CC47",
    "774CCCC2EC2CC477",
    "774CCCCCEC2CC477",
    "7774CCCCE2CC4777",
    "77774CCCECC47777",
    "7777744444477777",
    "7777777777777777",
};

// The classic three-dimensional colours.
constexpr QRgb Light = 0xFFC0C0C0;
constexpr QRgb Highlight = 0xFFFFFFFF;
constexpr QRgb Shadow = 0xFF808080;
constexpr QRgb DarkShadow = 0xFF000000;
constexpr QRgb Face = 0xFFC0C0C0;

QImage makePicture()
{
    QImage image(DesignPictureWidth, DesignPictureHeight, QImage::Format_Indexed8);
    image.setColorTable(QList<QRgb>(std::begin(Palette), std::end(Palette)));
    for (int y = 0; y < DesignPictureHeight; ++y) {
        for (int x = 0; x < DesignPictureWidth; ++x) {
            const char c = Rows[y][x];
            image.setPixel(x, y, uint(c <= '9' ? c - '0' : c - 'A' + 10));
        }
    }
    return image;
}

// One ring: topLeft along the top and left sides, bottomRight along the
// bottom and right ones (which take the corners they share).
void ring(QPainter &p, const QRect &r, QRgb topLeft, QRgb bottomRight)
{
    if (r.width() <= 0 || r.height() <= 0)
        return;
    p.fillRect(QRect(r.left(), r.top(), r.width() - 1, 1), QColor::fromRgb(topLeft));
    p.fillRect(QRect(r.left(), r.top(), 1, r.height() - 1), QColor::fromRgb(topLeft));
    p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), QColor::fromRgb(bottomRight));
    p.fillRect(QRect(r.right(), r.top(), 1, r.height()), QColor::fromRgb(bottomRight));
}

} // namespace

const QImage &DesignPicture()
{
    static const QImage picture = makePicture();
    return picture;
}

void DrawRaisedEdge(QPainter &painter, const QRect &rect)
{
    ring(painter, rect, Light, DarkShadow);
    ring(painter, rect.adjusted(1, 1, -1, -1), Highlight, Shadow);
    const QRect middle = rect.adjusted(2, 2, -2, -2);
    if (middle.isValid())
        painter.fillRect(middle, QColor::fromRgb(Face));
}

} // namespace morvel::webpull
