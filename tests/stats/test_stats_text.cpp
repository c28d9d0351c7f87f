// The statistics window's plain rules: line-end repair, finger sources, the
// web address rewrite with its Host line, the Info page stacking, the news
// address check, the layout arithmetic and the page font sizes.
#include "stats_layout.h"
#include "stats_text.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace morvel;

TEST(FixLineEnds, EveryLineEndBecomesCrLf)
{
    const struct {
        QByteArray in, out;
    } cases[] = {
        {"a\nb", "a\r\nb"},
        {"a\r\nb\nc", "a\r\nb\r\nc"},
        {"\na\r\nb", "a\r\nb"},         // a leading LF goes when CR LF is elsewhere
        {"\n\na\r\n", "a\r\n"},
        {"\na\nb", "\r\na\r\nb"},         // no CR LF anywhere: every LF gets its CR
        {"a\n\rb\r\n", "a\rb\r\n"},     // LF CR loses the LF
        {"a\r\n\r\nb\n\nc", "a\r\n\r\nb\r\n\r\nc"},
        {"a\rb", "a\rb"},
        {"", ""},
        {"a\r\nb\n", "a\r\nb\r\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.in.toStdString());
        EXPECT_EQ(FixLineEnds(c.in), c.out);
        EXPECT_EQ(FixLineEnds(QString::fromLatin1(c.in)), QString::fromLatin1(c.out));
    }
}

TEST(FingerSource, UserRunsToTheLastAtAndABareHostIsNotLookedUp)
{
    const struct {
        const char *source, *user, *host;
        bool lookUp;
    } cases[] = {
        {"finger:  remailer-list@stats.example.org ", "remailer-list", "stats.example.org", true},
        {"FINGER:bob@host", "bob", "host", true},
        {"a@b@host.example", "a@b", "host.example", true},
        {"stats.example.org", "", "stats.example.org", false},
        {"finger:   host.only  ", "", "host.only", false},
        {"user@", "user", "", true},
        {"  bob@host", "  bob", "host", true}, // without "finger:" nothing is trimmed
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.source);
        const FingerSource f = splitFingerSource(QString::fromLatin1(c.source));
        EXPECT_EQ(f.user, QLatin1String(c.user));
        EXPECT_EQ(f.host, QLatin1String(c.host));
        EXPECT_EQ(f.lookUp, c.lookUp);
    }
}

TEST(HttpRewrite, HostIsLookedUpAndKeptInAHostLine)
{
    QStringList asked;
    const auto resolve = [&asked](const QString &host) {
        asked.append(host);
        return QStringLiteral("10.0.0.7");
    };
    const struct {
        const char *url, *sent, *hostLine, *asked;
    } cases[] = {
        {"http://stats.example.org:8080/mlist.html", "http://10.0.0.7:8080/mlist.html",
         "Host: stats.example.org:8080\r\n", "stats.example.org"},
        {"http://stats.example.org", "http://10.0.0.7", "Host: stats.example.org\r\n", "stats.example.org"},
        {"http://stats.example.org/a:b", "http://10.0.0.7/a:b", "Host: stats.example.org\r\n", "stats.example.org"},
        {"http://h:/x", "http://10.0.0.7:/x", "Host: h\r\n", "h"},
        {"HTTP://stats.example.org/x", "HTTP://stats.example.org/x", "", nullptr},
        {"https://stats.example.org/x", "https://stats.example.org/x", "", nullptr},
        {"http:///path", "http:///path", "", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.url);
        asked.clear();
        const HttpTarget t = rewriteHttpUrl(QString::fromLatin1(c.url), resolve);
        EXPECT_EQ(t.url, QLatin1String(c.sent));
        EXPECT_EQ(t.otherHeaders, QLatin1String(c.hostLine));
        EXPECT_EQ(asked, c.asked ? QStringList{QLatin1String(c.asked)} : QStringList());
    }
}

TEST(NewsUrl, SchemeAnywhereInAnyCase)
{
    EXPECT_TRUE(isFetchableUrl(QStringLiteral("HTTP://news.example.org/")));
    EXPECT_TRUE(isFetchableUrl(QStringLiteral("see http://x")));
    EXPECT_TRUE(isFetchableUrl(QStringLiteral("https://news.example.org/")));
    EXPECT_FALSE(isFetchableUrl(QStringLiteral("ftp://news.example.org/")));
    EXPECT_FALSE(isFetchableUrl(QString()));
}

TEST(InfoPage, NewestReplyOnTopCutTo30000)
{
    const QString first = stackFingerReply(QStringLiteral("a@h"), QStringLiteral("one\r\n"), QString());
    EXPECT_EQ(first, QStringLiteral("Finger: a@h\r\n\r\none\r\n\r\n\r\n\r\n"));
    const QString second = stackFingerReply(QStringLiteral("b@h"), QStringLiteral("two"), first);
    EXPECT_EQ(second, QStringLiteral("Finger: b@h\r\n\r\ntwo\r\n\r\n\r\n") + first);

    const QString old = QString(29990, u'x');
    const QString cut = stackFingerReply(QStringLiteral("c@h"), QStringLiteral("reply"), old);
    EXPECT_EQ(cut.size(), 30000);
    EXPECT_TRUE(cut.startsWith(QStringLiteral("Finger: c@h\r\n\r\nreply\r\n\r\n\r\nxxx")));
    EXPECT_EQ(cut.count(u'x'), 30000 - 26); // the oldest end fell off
}

TEST(StatsLayoutRules, SizesAndPlaces)
{
    // Too small: the outer size goes up to the minimum, the client with it.
    StatsLayout l = statsLayout(1000, 1000, 880, 400, false);
    EXPECT_EQ(l.outerWidth, 3852);
    EXPECT_EQ(l.outerHeight, 1896);
    EXPECT_EQ(l.clientWidth, 880 + 2852);
    EXPECT_EQ(l.clientHeight, 400 + 896);

    const struct {
        int outerWidth, clientWidth, buttonWidth;
    } widths[] = {
        {5231, 5111, 1533},  // 0.3 x 5111 = 1533.3
        {5232, 5112, 1817},  // 0.3554 x 5112 = 1816.8
        {5000, 4905, 1472},  // 1471.5: halves go to the even neighbour
        {5000, 4915, 1474},  // 1474.5
    };
    for (const auto &w : widths) {
        SCOPED_TRACE(w.outerWidth);
        l = statsLayout(w.outerWidth, 4000, w.clientWidth, 3500, false);
        EXPECT_EQ(l.buttonWidth, w.buttonWidth);
        EXPECT_EQ(l.closeLeft, 60 + w.buttonWidth + 108);
    }

    l = statsLayout(6000, 5000, 5880, 4500, true);
    EXPECT_EQ(l.tabHeight, 4500 - 660);
    EXPECT_EQ(l.tabWidth, 5880 - 12);
    EXPECT_EQ(l.buttonTop, 4500 - 612);
    EXPECT_EQ(l.corvixLeft, 5880 - 1044);
    EXPECT_EQ(l.scrollLeft, (std::array<int, 3>{5880 - 1224, 5880 - 804, 5880 - 384}));
    EXPECT_EQ(l.pageWidth, 5868 - 120);
    EXPECT_EQ(l.pageHeight, (std::array<int, 6>{3480, 3480, 3480, 3240, 3240, 3480}));
    EXPECT_EQ(statsLayout(6000, 5000, 5880, 4500, false).corvixLeft, -1);
}

TEST(StatsLayoutRules, PageFontSizes)
{
    const struct {
        const char *choice;
        double low, high;
    } cases[] = {{"0", 8, 8}, {"3", 11, 10}, {"4", 12, 12}, {"", 8, 8}, {"5", 13, 12}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.choice);
        for (int page = 0; page < 6; ++page)
            EXPECT_EQ(statsPageFontSize(QLatin1String(c.choice), page), page <= 3 ? c.low : c.high);
    }
}
