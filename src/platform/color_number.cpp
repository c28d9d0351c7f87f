// Colour numbers to colours (see color_number.h).
#include "color_number.h"

#include <QPalette>

namespace morvel {

namespace {
// System colour indexes in the low byte, matched to the palette's roles.
QPalette::ColorRole roleOf(int index)
{
    switch (index) {
    case 5: return QPalette::Base;              // window background
    case 13: return QPalette::Highlight;
    case 14: return QPalette::HighlightedText;
    case 15: return QPalette::Button;           // button face
    case 16: return QPalette::Dark;             // button shadow
    case 18: return QPalette::ButtonText;
    case 20: return QPalette::Light;            // button highlight
    case 21: return QPalette::Shadow;
    case 22: return QPalette::Midlight;
    case 23: return QPalette::ToolTipText;
    case 24: return QPalette::ToolTipBase;
    case 1: case 12: return QPalette::Window;   // desktop, workspace
    default: return QPalette::WindowText;       // window, menu and caption texts and the rest
    }
}
} // namespace

QColor colorFromNumber(long long value)
{
    const auto bits = static_cast<quint32>(value);
    if (bits & 0x80000000u)
        return QPalette().color(QPalette::Active, roleOf(static_cast<int>(bits & 0xff)));
    return QColor(static_cast<int>(bits & 0xff), static_cast<int>((bits >> 8) & 0xff),
                  static_cast<int>((bits >> 16) & 0xff));
}

long long numberFromColor(const QColor &color)
{
    const QColor c = color.toRgb();
    return static_cast<long long>(c.red()) | (static_cast<long long>(c.green()) << 8) |
           (static_cast<long long>(c.blue()) << 16);
}

} // namespace morvel
