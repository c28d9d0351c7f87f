// Splits the decryptor's argument string into the session prefix and the
// PassFile path.
#include "dec_args.h"

#include <QStringList>

namespace morvel::mrvdec {

DecArgs parseDecArgs(const QString &argumentString)
{
    const QStringList words = argumentString.simplified().split(u' ', Qt::SkipEmptyParts);
    DecArgs a;
    for (qsizetype i = 0; i + 1 < words.size(); ++i) {
        const QString w = words.at(i).toUpper();
        if (w == QLatin1String("-MRVX"))
            a.runPrefix = words.at(++i);
        else if (w == QLatin1String("-JI"))
            a.passFile = words.at(++i);
    }
    return a;
}

} // namespace morvel::mrvdec
