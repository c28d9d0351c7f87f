#include "fixed_font.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>

namespace morvel {

namespace {

bool resolvesFixed(const QFont &font)
{
    return QFontInfo(font).fixedPitch();
}

// A family of the system's that is fixed-pitch: the system's own choice
// first, then the first fixed-pitch family it lists.
QString systemFixedFamily()
{
    QFont hinted(QStringLiteral("monospace"));
    hinted.setStyleHint(QFont::TypeWriter);
    for (const QFont &candidate : {QFontDatabase::systemFont(QFontDatabase::FixedFont), hinted})
        if (resolvesFixed(candidate))
            return QFontInfo(candidate).family();
    for (const QString &family : QFontDatabase::families())
        if (QFontDatabase::isFixedPitch(family) && !QFontDatabase::isPrivateFamily(family))
            return family;
    return QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
}

} // namespace

QFont fixedPitchFont(const QString &family, double pointSize)
{
    QFont font(family);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    if (!resolvesFixed(font))
        font.setFamilies({systemFixedFamily()});
    if (pointSize > 0)
        font.setPointSizeF(pointSize);
    return font;
}

} // namespace morvel
