// The named date and time forms, fixed to US English whatever the locale:
// medium date dd-MMM-yy, medium time hh:mm AM/PM, long time h:mm:ss AM/PM,
// short date M/d/yyyy, general date M/d/yyyy h:mm:ss AM/PM, long date
// dddd, MMMM d, yyyy.
#pragma once

#include <QDateTime>
#include <QString>

namespace morvel {

QString mediumDate(const QDate &date);
QString mediumTime(const QTime &time);
QString longTime(const QTime &time);
QString shortDate(const QDate &date);
QString longDate(const QDate &date);
QString shortTime(const QTime &time); // 24-hour HH:mm
QString generalDate(const QDateTime &value);

// Reads a date written in one of the forms above (or a bare date or time);
// an invalid QDateTime when the text is none of them.
QDateTime parseDateText(const QString &text);

} // namespace morvel
