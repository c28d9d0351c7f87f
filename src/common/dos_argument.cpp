/*
 * Builds the worker's argument string by plain joining, and quotes single words so that the
 * worker's splitter reads each one back whole.
 */
#include "dos_argument.h"

namespace morvel {

QString dosArgumentString(QChar mode, const QString &tag, const QString &command)
{
    return QString(mode) + tag + command;
}

QString quoteDosArgument(const QString &word)
{
    static const QString special = QStringLiteral(" \t\"<>|&");
    bool needsQuotes = word.isEmpty();
    for (QChar c : word)
        needsQuotes = needsQuotes || special.contains(c);
    if (!needsQuotes)
        return word;
    QString quoted = word;
    // Inner quotes are doubled before the outer pair goes on, so a"b c becomes "a""b c".
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

} // namespace morvel
