// How values stand on the lines of the program's own files (the user
// profile, the folder index, the books): numbers between
// blanks, the printed date and the key-list date between number signs, and
// the rules that keep every value inside the lines it is meant to fill.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

namespace morvel {

// " 120 " or "-5 ".
QString numberLine(qint64 value);
// The numeric value of a line, rounded half to even; nullopt when it does not
// fit between min and max (the read fails with "Overflow").
std::optional<qint64> roundedNumber(const QString &line, qint64 min, qint64 max);

// The day that stands for "no date": a value on it prints as the time alone.
inline const QDate ZeroDate(1899, 12, 30);

// General date form; the time alone on the zero day, the date alone at
// midnight. An invalid value prints as the zero time.
QString printedDate(const QDateTime &value);
std::optional<QDateTime> parsePrintedDate(const QString &line);

// "#2026-12-09 15:04:05#"; "#2026-12-09#" at midnight; "#15:04:05#" on the zero day.
QString writtenDate(const QDateTime &value);
std::optional<QDateTime> parseWrittenDate(const QString &line);

// A value that must stay on one line: its first line, and empty when that
// equals the part marker, which would end the section early.
QString singleLine(const QString &value);
// The lines of a multi-line value as written before its closing marker; a
// line equal to the marker itself is left out.
QStringList valueLines(const QString &value);

} // namespace morvel
