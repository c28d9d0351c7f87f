// Writer of the run file.
#include "run_file.h"

#include "text_file.h"

namespace morvel::mrvdec {

QByteArray runFileBytes(const RunReport &r)
{
    CrLfWriter out;
    out.line(QStringLiteral("DEC_RUN"))
        .line(QStringLiteral("Morvel mail decryptor"))
        .line(QStringLiteral("Session ") + r.tag)
        .line(QStringLiteral("Started ") + r.started)
        .line(QStringLiteral("Files %1, PGP blocks %2, decrypted %3").arg(r.inputs).arg(r.blocks).arg(r.decrypted));
    if (r.errors.isEmpty()) {
        out.line(QStringLiteral("SUCCESS"));
    } else {
        out.line(QStringLiteral("ERROR"));
        for (const QString &e : r.errors) {
            // One error line per line of the file, and never the end mark.
            for (const QString &l : splitLines(e))
                out.line(l == QLatin1String("---end") ? QStringLiteral(" ---end") : l);
        }
        out.line(QStringLiteral("---end"));
    }
    return out.bytes();
}

} // namespace morvel::mrvdec
