// The retrieval modes: all mail, PGP mail only, mail containing a text.
#include "retrieval_filter.h"

#include "text_codec.h"

namespace morvel {

MessageParts splitHeaderBody(const QByteArray &text)
{
    const qsizetype p = text.indexOf("\r\n\r\n");
    if (p < 0)
        return {text, {}};
    return {text.left(p + 2), text.mid(p + 4)};
}

bool skipMessage(int mode, const QString &searchTexts, const MessageParts &parts)
{
    bool skip = false;
    if (mode == RetrieveOnlyContaining) {
        skip = true;
        const QString haystack = decodeText(parts.header + parts.body);
        qsizetype start = 0;
        for (;;) {
            const qsizetype end = searchTexts.indexOf(QStringLiteral("\r\n"), start);
            if (end < 0)
                break; // text after the last line end is not used
            const QString line = searchTexts.mid(start, end - start);
            start = end + 2;
            if (!line.isEmpty() && haystack.contains(line, Qt::CaseInsensitive)) {
                skip = false;
                break;
            }
        }
    }
    if (mode == RetrieveOnlyPgp && !skip && !parts.body.contains(PgpMessageMark))
        skip = true;
    return skip;
}

} // namespace morvel
