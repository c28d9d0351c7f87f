// Value forms of the program's own files.
#include "line_forms.h"

#include "date_forms.h"
#include "shared_state.h"
#include "vb_number.h"

#include <QRegularExpression>
#include <QTimeZone>
#include <cmath>

namespace morvel {

QString numberLine(qint64 value)
{
    return vbFileNumber(static_cast<double>(value));
}

std::optional<qint64> roundedNumber(const QString &line, qint64 min, qint64 max)
{
    const double v = std::nearbyint(vbVal(line)); // ties to even, as Windows' integer conversion rounds
    if (!std::isfinite(v) || v < static_cast<double>(min) || v > static_cast<double>(max))
        return std::nullopt;
    return static_cast<qint64>(v);
}

QString printedDate(const QDateTime &value)
{
    if (!value.isValid())
        return longTime(QTime(0, 0));
    if (value.date() == ZeroDate)
        return longTime(value.time());
    return generalDate(value);
}

std::optional<QDateTime> parsePrintedDate(const QString &line)
{
    const QDateTime v = parseDateText(line);
    if (!v.isValid())
        return std::nullopt;
    return v;
}

QString writtenDate(const QDateTime &value)
{
    const QDate d = value.isValid() ? value.date() : ZeroDate;
    const QTime t = value.isValid() ? value.time() : QTime(0, 0);
    const QString time = t.toString(QStringLiteral("HH:mm:ss"));
    if (d == ZeroDate)
        return u'#' + time + u'#';
    const QString date = d.toString(QStringLiteral("yyyy-MM-dd"));
    if (t == QTime(0, 0))
        return u'#' + date + u'#';
    return u'#' + date + u' ' + time + u'#';
}

namespace {

// The number of count digits at text[at], or -1.
int digits(const QString &text, qsizetype at, int count)
{
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const QChar c = text.at(at + i);
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

// "yyyy-MM-dd HH:mm:ss" read straight, as a folder index holds hundreds of
// them; the local zone is looked up once, not at every value (each lookup
// of the C library's local time checks the zone file on disk).
QDateTime fixedDateTime(const QString &text)
{
    if (text.size() != 19 || text.at(4) != u'-' || text.at(7) != u'-' || text.at(10) != u' ' || text.at(13) != u':'
        || text.at(16) != u':')
        return {};
    const QDate d(digits(text, 0, 4), digits(text, 5, 2), digits(text, 8, 2));
    const int h = digits(text, 11, 2), m = digits(text, 14, 2), sec = digits(text, 17, 2);
    if (!d.isValid() || h < 0 || m < 0 || sec < 0 || !QTime::isValid(h, m, sec))
        return {};
    static const QTimeZone local = QTimeZone::systemTimeZone();
    return local.isValid() ? QDateTime(d, QTime(h, m, sec), local) : QDateTime(d, QTime(h, m, sec));
}

} // namespace

std::optional<QDateTime> parseWrittenDate(const QString &line)
{
    const QString t = line.trimmed();
    if (t.size() >= 2 && t.startsWith(u'#') && t.endsWith(u'#')) {
        const QString inner = t.mid(1, t.size() - 2).trimmed();
        QDateTime both = fixedDateTime(inner);
        if (!both.isValid())
            both = QDateTime::fromString(inner, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (both.isValid())
            return both;
        const QDate d = QDate::fromString(inner, QStringLiteral("yyyy-MM-dd"));
        if (d.isValid())
            return QDateTime(d, QTime(0, 0));
        const QTime tm = QTime::fromString(inner, QStringLiteral("HH:mm:ss"));
        if (tm.isValid())
            return QDateTime(ZeroDate, tm);
        return std::nullopt;
    }
    // A date typed without the number signs reads as in any other field.
    return parsePrintedDate(t);
}

QString singleLine(const QString &value)
{
    const qsizetype end = value.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
    const QString first = end < 0 ? value : value.left(end);
    return first == PartMarker ? QString() : first;
}

QStringList valueLines(const QString &value)
{
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = value.split(lineEnd);
    lines.removeAll(PartMarker);
    if (lines.isEmpty())
        lines.append(QString()); // a value made only of marker lines writes as empty
    return lines;
}

} // namespace morvel
