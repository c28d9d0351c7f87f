// Pieces of the retrieval log and status texts: the date stamp, numbers in
// their written form, and message sizes in kilobytes.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace morvel {

inline const QString CrLf = QStringLiteral("\r\n");

// The medium date, a blank and the medium time of now.
QString logStamp();
// A number with one blank before it (a minus sign in its place when negative).
QString numText(long long n);
// The size in whole kilobytes, no blank.
QString kiloText(qint64 bytes);

} // namespace morvel
