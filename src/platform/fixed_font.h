// Fixed-pitch text (address lists, statistics pages, key fields) must line up
// on any Linux font set: the named face is only the first choice.
#pragma once

#include <QFont>
#include <QString>

namespace morvel {

// The named family when the system has it as a fixed-pitch face; otherwise
// the system's fixed-pitch face, found by style hint and checked, so the
// result is fixed-pitch whatever fonts are installed. A size of 0 keeps the
// default size.
QFont fixedPitchFont(const QString &family = QStringLiteral("Courier New"), double pointSize = 0);

} // namespace morvel
