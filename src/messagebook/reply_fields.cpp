// The fields of a reply (see reply_fields.h).
#include "reply_fields.h"

#include "quoting.h"

namespace morvel {

std::optional<QString> replyReferences(const QString &header, int keep)
{
    const QString m = GetHeaderField(header, QStringLiteral("Message-Id: "));
    QString r = GetHeaderField(header, QStringLiteral("References: "));
    const QString i = GetHeaderField(header, QStringLiteral("In-Reply-To: "));
    // References and In-Reply-To are joined by a comma when References already holds one, else by
    // a blank.
    if (r.isEmpty())
        r = i;
    else
        r += (r.contains(u',') ? QStringLiteral(",") : QStringLiteral(" ")) + i;
    if (m.isEmpty() && r.isEmpty())
        return std::nullopt;
    // The Message-Id goes last, so cutting from the front keeps the newest identifiers. Example:
    // "<a@x> <b@y>" with keep 8 leaves "x> <b@y>". Its ">" comes before its "<", so "x>" is
    // dropped, and trimming gives "<b@y>".
    r = (r + u' ' + m).right(keep);
    const qsizetype close = r.indexOf(u'>');
    const qsizetype open = r.indexOf(u'<');
    if (close >= 0 && open >= 0 && close < open)
        r.remove(0, close + 1);
    return r.trimmed();
}

ReplyFields replyFields(const QString &header, bool shortReferences)
{
    ReplyFields f;
    QString replyTo = GetHeaderField(header, QStringLiteral("Reply-To: "));
    QString from = GetHeaderField(header, QStringLiteral("From: "));
    QString rawAuthor;
    // Only the first " <AT> " becomes "@", while every " <DOT> " becomes ".". The undecoded text
    // goes into the attribution. An empty Author-Address falls back to From.
    if (from.contains(QStringLiteral("Use-Author-Address-Header@"))) {
        from = GetHeaderField(header, QStringLiteral("Author-Address: "));
        rawAuthor = from;
        const qsizetype at = from.indexOf(QStringLiteral(" <AT> "));
        if (at >= 0)
            from.replace(at, 6, QStringLiteral("@"));
        from.replace(QStringLiteral(" <DOT> "), QStringLiteral("."));
        if (from.isEmpty())
            from = GetHeaderField(header, QStringLiteral("From: "));
    }
    if (replyTo.isEmpty())
        replyTo = from;
    f.to = replyTo;
    f.attribution = QStringLiteral("On ") + GetHeaderField(header, QStringLiteral("Date: ")) + QStringLiteral("  ") +
                    (rawAuthor.isEmpty() ? from : rawAuthor) + QStringLiteral(" wrote:\r\n");

    f.subject = GetHeaderField(header, QStringLiteral("Subject: "));
    // The check is case-insensitive and looks anywhere in the subject, so "Fw: re: x" stays as it
    // is.
    if (!f.subject.contains(QStringLiteral("Re:"), Qt::CaseInsensitive))
        f.subject.prepend(QStringLiteral("Re: "));

    QString groups = GetHeaderField(header, QStringLiteral("Followup-To: "));
    if (groups.isEmpty())
        groups = GetHeaderField(header, QStringLiteral("Newsgroups: "));
    // All blanks are removed, so "a.b, c.d" becomes "a.b,c.d".
    if (!groups.isEmpty())
        f.newsgroups = groups.remove(u' ');

    f.references = replyReferences(header, shortReferences ? 67 : 243);
    return f;
}

} // namespace morvel
