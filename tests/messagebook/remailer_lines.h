// Remailer list lines as the statistics update writes them: type-1 lines
// of remailer.txt ("address (name) " padded to 10, history, latency,
// uptime, option letters), its Mixmaster section, and type2.lis lines.
#pragma once

#include <QString>
#include <QStringList>

namespace morvel::test {

// latency "HH:MM" (5), uptime (3), letters (7: D L C P E M/R/X size).
inline QString typeOneLine(const QString &name, const QString &latency, const QString &uptime,
                           const QString &letters = QStringLiteral("       "),
                           const QString &address = {})
{
    const QString a = address.isEmpty() ? name + QStringLiteral("@remailers.test") : address;
    return a + QStringLiteral(" (") + name + QStringLiteral(") ") + QString(std::max<qsizetype>(0, 10 - name.size()), u' ') +
           QStringLiteral("666666666666 ") + latency + u' ' + uptime + u' ' + letters;
}

inline QString mixStatsLine(const QString &name, const QString &latency, const QString &uptime)
{
    return name + QString(std::max<qsizetype>(0, 10 - name.size()), u' ') + QStringLiteral(" 666666666666 ") + latency +
           u' ' + uptime;
}

inline QString type2Line(const QString &name, const QString &capabilities = QStringLiteral("C"))
{
    return name + u' ' + name + QStringLiteral("@mix.test 0123456789abcdef 2.9b33 ") + capabilities;
}

// remailer.txt: the update line, the type-1 lines, and a Mixmaster section
// when mixLines is not empty.
inline QString remailerFile(const QStringList &typeOne, const QStringList &mixLines = {})
{
    QString text = QStringLiteral("---Updated 12-Dec-26\r\n");
    for (const QString &line : typeOne)
        text += line + QStringLiteral("\r\n");
    text += QStringLiteral("\r\n\r\n");
    if (!mixLines.isEmpty()) {
        text += QStringLiteral("---Mixmaster\r\n");
        for (const QString &line : mixLines)
            text += line + QStringLiteral("\r\n");
        text += QStringLiteral("\r\n");
    }
    return text;
}

} // namespace morvel::test
