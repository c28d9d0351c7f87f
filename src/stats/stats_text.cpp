// Text rules of the statistics window.
#include "stats_text.h"

namespace morvel {

namespace {
// One body serves QString and QByteArray. Text with no CR LF at all gets a CR before each line
// feed, so "a\nb" becomes "a\r\nb"; any lone CR is left as it is.
template <class Text>
Text fixLineEnds(Text text)
{
    using Char = std::remove_cvref_t<decltype(text[0])>;
    const Char lf = Char('\n');
    const Char cr = Char('\r');
    Text crlf;
    crlf.append(cr).append(lf);
    if (!text.contains(crlf)) {
        Text out;
        // Reserves one extra character per 16 as a guess at the number of line feeds.
        out.reserve(text.size() + text.size() / 16);
        for (const auto c : std::as_const(text)) {
            if (c == lf)
                out.append(cr);
            out.append(c);
        }
        return out;
    }
    qsizetype pos = 0;
    while ((pos = text.indexOf(lf, pos)) >= 0) {
        // A line feed at the very start is dropped, and the search starts again at 0.
        if (pos == 0) {
            text.remove(0, 1);
        } else if (text.at(pos - 1) == cr) {
            // A line feed that already follows a CR is kept; e.g. "a\r\nb\nc" becomes
            // "a\r\nb\r\nc".
            ++pos;
        } else if (pos + 1 < text.size() && text.at(pos + 1) == cr) {
            // A line feed followed by a CR is removed, which leaves that CR standing alone.
            text.remove(pos, 1);
        } else {
            text.insert(pos, cr);
            pos += 2;
        }
    }
    return text;
}
} // namespace

QByteArray FixLineEnds(const QByteArray &text)
{
    return fixLineEnds(text);
}

QString FixLineEnds(const QString &text)
{
    return fixLineEnds(text);
}

FingerSource splitFingerSource(const QString &source)
{
    QString s = source;
    // The "finger:" prefix is found in any case. The text is then split at the last "@": "finger:
    // bob@host " gives "bob", "host" and true. Text with no "@" gives an empty first part, the
    // whole text as the second part and false.
    if (s.left(7).toLower() == u"finger:") {
        s = s.mid(7);
        // Trims blanks only, not tabs.
        qsizetype first = 0, last = s.size();
        while (first < last && s.at(first) == u' ')
            ++first;
        while (last > first && s.at(last - 1) == u' ')
            --last;
        s = s.mid(first, last - first);
    }
    const qsizetype at = s.lastIndexOf(u'@');
    if (at < 0)
        return {QString(), s, false};
    return {s.left(at), s.mid(at + 1), true};
}

HttpTarget rewriteHttpUrl(const QString &url, const std::function<QString(const QString &)> &resolve)
{
    static const QString scheme = QStringLiteral("http://");
    if (!url.startsWith(scheme))
        return {url, QString()};
    const QString rest = url.mid(scheme.size());
    const qsizetype slash = rest.indexOf(u'/');
    const qsizetype colon = rest.indexOf(u':');
    qsizetype end = rest.size();
    // The host ends at the first ":" that comes before any "/", or else at the first "/", or else
    // at the end.
    if (colon >= 0 && (slash < 0 || colon < slash))
        end = colon;
    else if (slash >= 0)
        end = slash;
    const QString host = rest.left(end);
    if (host.isEmpty())
        return {url, QString()};
    QString hostLine = QStringLiteral("Host: ") + host;
    if (end == colon) {
        const QString port = rest.mid(colon + 1, slash < 0 ? -1 : slash - colon - 1);
        if (!port.isEmpty())
            hostLine += u':' + port;
    }
    return {scheme + resolve(host) + rest.mid(end), hostLine + QStringLiteral("\r\n")};
}

bool isFetchableUrl(const QString &url)
{
    const QString lower = url.toLower();
    // Either scheme counts wherever it appears in the text, in any letter case.
    return lower.contains(u"http://") || lower.contains(u"https://");
}

QString stackFingerReply(const QString &address, const QString &reply, const QString &previous)
{
    // The newest reply goes on top with the earlier text below it. Cutting at InfoPageLimit drops
    // the oldest text from the end.
    const QString page = QStringLiteral("Finger: ") + address + QStringLiteral("\r\n\r\n") + reply +
                         QStringLiteral("\r\n\r\n\r\n") + previous;
    return page.left(InfoPageLimit);
}

} // namespace morvel
