// Quoting, wrapping and the header reader (see quoting.h). The wrapper keeps
// the book's historical positions: a line stays whole while its line end is
// fewer than `keep` characters on, a break needs a blank no more than 79
// characters on, a word without one is cut every `cut` characters, and the
// text's last stretch is taken whole.
#include "quoting.h"

namespace morvel {

namespace {
const QString CrLf = QStringLiteral("\r\n");

QString wrap(const QString &clip, const QString &prefix, qsizetype keep, qsizetype cut)
{
    QString out;
    const qsizetype n = clip.size();
    qsizetype pos = 0; // 0-based; the distances below are those of 1-based positions
    while (pos < n) {
        const qsizetype e = clip.indexOf(CrLf, pos);
        if (e >= 0 && e - pos < keep) {
            out += prefix + clip.mid(pos, e - pos) + CrLf;
            pos = e + 2;
            continue;
        }
        qsizetype scan = pos;
        qsizetype lastBlank = -1;
        while (scan < n) {
            qsizetype b = clip.indexOf(u' ', scan);
            if (b < 0)
                b = n - 1; // the text's last character
            if (b - pos > 79 && lastBlank < 0) {
                out += prefix + clip.mid(pos, cut) + CrLf;
                pos += cut;
                break;
            }
            if (b - pos > 79) {
                out += prefix + clip.mid(pos, lastBlank - pos) + CrLf;
                pos = lastBlank + 1;
                break;
            }
            lastBlank = b;
            scan = b + 1;
        }
        if (scan >= n) {
            out += prefix + clip.mid(pos, 80) + CrLf;
            pos = scan;
        }
    }
    return out;
}
} // namespace

QString withCrLf(const QString &text)
{
    QString t = text;
    t.replace(CrLf, QStringLiteral("\n"));
    t.replace(u'\r', u'\n');
    t.replace(QStringLiteral("\n"), CrLf);
    return t;
}

MessageParts cutMessage(const QString &source)
{
    const qsizetype from = source.indexOf(QStringLiteral("From: "));
    if (from < 0)
        return {};
    QString text = source;
    qsizetype blank = text.indexOf(QStringLiteral("\r\n\r\n"), from);
    if (blank < 0) {
        text += QStringLiteral("\r\n\r\n");
        blank = text.indexOf(QStringLiteral("\r\n\r\n"), from);
    }
    return {CrLf + text.left(blank) + CrLf, text.mid(blank + 4)};
}

QString GetHeaderField(const QString &header, const QString &name)
{
    const qsizetype at = header.indexOf(CrLf + name, 0, Qt::CaseInsensitive);
    if (at < 0)
        return {};
    QString line = header.mid(at + 2, 1000);
    for (const QString &end : {CrLf, QStringLiteral("\r"), QStringLiteral("\n")}) {
        const qsizetype cut = line.indexOf(end);
        if (cut >= 0)
            line.truncate(cut);
    }
    return line.mid(name.size());
}

QString quoteText(const QString &text, const QString &prefix)
{
    return wrap(text, prefix, 79, 78);
}

QString splitLongLines(const QString &text)
{
    return wrap(text, QString(), 80, 79);
}

} // namespace morvel
