// The text rules of the statistics window that need no window: line-end
// repair of fetched text, how a finger source names its user and host, how
// a web address gets its host looked up, and how a finger reply is stacked
// on the Info page.
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

namespace morvel {

// Every line end made CR LF. A text without any CR LF gets a CR before each
// LF; otherwise a leading LF is dropped, an LF after a CR is kept, an LF
// before a CR is dropped and any other LF becomes CR LF.
QByteArray FixLineEnds(const QByteArray &text);
QString FixLineEnds(const QString &text);

// A finger source split for the query: "finger:" (any case) in front is
// dropped with the blanks around the rest; the user runs to the last "@",
// the host follows it and is looked up. A source without "@" is a bare host:
// an empty query, no lookup.
struct FingerSource {
    QString user;
    QString host;
    bool lookUp = false;
};
FingerSource splitFingerSource(const QString &source);

// A web address with its host replaced by the looked-up address, and the
// Host header line that keeps the name for a server with several sites.
// Only "http://" in lower case is rewritten; anything else stays as it is
// with no Host line.
struct HttpTarget {
    QString url;
    QString otherHeaders; // "Host: name[:port]" CR LF, or empty
};
HttpTarget rewriteHttpUrl(const QString &url, const std::function<QString(const QString &)> &resolve);

// True when the news page address can be fetched: it names "http://" (or
// "https://") somewhere, in any case.
bool isFetchableUrl(const QString &url);

// The Info page after a finger reply: the newest reply on top, the whole
// cut to its first 30,000 characters.
inline constexpr int InfoPageLimit = 30000;
QString stackFingerReply(const QString &address, const QString &reply, const QString &previous);

// The most a finger reply keeps (1 MB); the most a web fetch keeps is the
// blocks whose running total stays below 31,000 bytes.
inline constexpr qsizetype FingerReplyLimit = 1048576;
inline constexpr qint64 HttpKeepBelow = 31000;

} // namespace morvel
