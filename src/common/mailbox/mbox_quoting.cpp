// mboxrd quoting of message bodies and the envelope line of an entry.
#include "mbox_quoting.h"

#include <QLocale>

namespace morvel {

namespace {
const QByteArray FromWord = QByteArrayLiteral("From ");

// 0: cannot become ">*From ", 1: may still, 2: is it.
int fromState(const QByteArray &held)
{
    // Skips any run of '>' and compares the rest with "From ": ">>Fr" gives 1, ">>From " gives 2,
    // ">>Fx" gives 0, and a lone ">" gives 1.
    qsizetype i = 0;
    while (i < held.size() && held[i] == '>')
        ++i;
    const QByteArrayView rest = QByteArrayView(held).sliced(i);
    if (rest == FromWord)
        return 2;
    return FromWord.startsWith(rest) ? 1 : 0;
}
} // namespace

QByteArray envelopeLine(const QString &address, const QDateTime &when)
{
    const QString stamp = QLocale::c().toString(when, QStringLiteral("ddd MMM d HH:mm:ss yyyy"));
    return (QStringLiteral("From ") + address + u' ' + stamp + QStringLiteral("\r\n")).toUtf8();
}

QByteArray MboxrdQuoter::quote(const QByteArray &piece)
{
    QByteArray out;
    out.reserve(piece.size() + 8);
    // NUL and character 26 become blanks before anything else looks at the character.
    for (char c : piece) {
        if (c == '\0' || c == '\x1a')
            c = ' ';
        if (!held_.isEmpty()) {
            held_.append(c);
            const int state = fromState(held_);
            // While the held text may still become a match it stays held, even across pieces.
            if (state == 1)
                continue;
            // A full match gains one '>' in front: "From x" goes out as ">From x", ">From x" as
            // ">>From x".
            if (state == 2)
                out.append('>');
            out.append(held_);
            held_.clear();
            // The line start state follows the last held character, so a held ">" followed by a
            // line break still leaves the next line at its start.
            lineStart_ = c == '\n' || c == '\r';
        } else if (lineStart_ && (c == '>' || c == 'F')) {
            held_.append(c);
            lineStart_ = false;
        } else {
            out.append(c);
            lineStart_ = c == '\n' || c == '\r';
        }
    }
    return out;
}

QByteArray MboxrdQuoter::finish()
{
    // What is held can only be an unfinished prefix, never a full match, so it goes out unquoted.
    QByteArray out = held_;
    held_.clear();
    lineStart_ = true;
    return out;
}

void MboxrdQuoter::reset()
{
    held_.clear();
    lineStart_ = true;
}

QByteArray mboxrdQuote(const QByteArray &text)
{
    MboxrdQuoter q;
    QByteArray out = q.quote(text);
    out += q.finish();
    return out;
}

QByteArray withoutEnvelopeLine(const QByteArray &entry)
{
    if (!entry.startsWith(FromWord))
        return entry;
    qsizetype end = entry.indexOf('\n');
    const qsizetype cr = entry.indexOf('\r');
    // A CR counts as the line end only when it does not come right before the LF: "From a\r\nX"
    // gives "X", "From a\rX\n" gives "X\n"; text with no line end gives empty.
    if (cr >= 0 && (end < 0 || cr < end - 1))
        end = cr; // a line that ends in a lone CR
    return end < 0 ? QByteArray() : entry.mid(end + 1);
}

QByteArray mboxrdUnquote(const QByteArray &text)
{
    QByteArray out;
    out.reserve(text.size());
    bool lineStart = true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // At a line start, the whole run of '>' is counted; only when "From " follows is the first
        // '>' dropped and the rest copied.
        if (lineStart && c == '>') {
            qsizetype j = i;
            while (j < text.size() && text[j] == '>')
                ++j;
            if (QByteArrayView(text).sliced(j).startsWith(FromWord)) {
                out.append(QByteArrayView(text).sliced(i + 1, j - i - 1));
                // The loop goes on at the 'F'; lineStart is false, so that 'F' is copied plainly:
                // ">>From a" becomes ">From a".
                i = j - 1;
                lineStart = false;
                continue;
            }
        }
        out.append(c);
        lineStart = c == '\n' || c == '\r';
    }
    return out;
}

} // namespace morvel
