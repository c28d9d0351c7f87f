// The Info page that a statistics update leaves: the legend of the tables,
// the active remailer list and the capability lines of the first source.
#pragma once

#include <QDateTime>
#include <QString>

namespace morvel {

QString statsInfoPage(const QDateTime &updated, const QString &activeList, const QString &capabilityLines);

// The first line of a page that an update rebuilds.
QString statsUpdatedLine(const QDateTime &updated);

} // namespace morvel
