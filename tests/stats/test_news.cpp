// Web fetches through the HTTP control's host, over a scripted control: the
// news page, the address rewrite with its Host line, the 31,000-byte cap,
// errors, the abort from the status bar, and a control that cannot be made.
#include "frm_stats.h"
#include "scripted_http_control.h"
#include "stats_test_support.h"

#include <gtest/gtest.h>

using namespace morvel;
using namespace morvel::test;

namespace {
class NewsTest : public StatsTest {
protected:
    HttpScript script;
};
} // namespace

TEST_F(NewsTest, NoControlLibrary)
{
    // The program folder holds no control library: creating it fails.
    StatsFetch fetch;
    scriptedDialogs().expectMsgBox(QStringLiteral("An HTTP error has occurred.\r\nActiveX component can't create object"),
                                   vbOK);
    EXPECT_EQ(fetch.FetchHTTP(QStringLiteral("http://127.0.0.1/")), 1);
    EXPECT_EQ(scriptedDialogs().last().title, QStringLiteral("HTTP Error"));
    EXPECT_EQ(scriptedDialogs().last().style, vbCritical);
    EXPECT_FALSE(fetch.HTTPBusy);
}

TEST_F(NewsTest, NewsPage)
{
    ScriptedHttpFactory factory(script);
    shared().Settings[SetUpdateURL] = QStringLiteral("http://127.0.0.1/news.html");
    frmStats w;
    w.txtStats[4]->setText(QStringLiteral("old news"));

    // Fetched: bare LFs become CR LF, the whole page replaces the old one.
    script.page("<html>\nNews\r\nMore\n</html>", 7);
    w.cmdCorvix_Click();
    EXPECT_EQ(w.txtStats[4]->Text(), QStringLiteral("<html>\r\nNews\r\nMore\r\n</html>"));
    EXPECT_EQ(w.barStat->currentMessage(), QStringLiteral("Corvix page updated."));
    EXPECT_EQ(w.Tab(), 4);
    EXPECT_TRUE(w.cmdCorvix->isEnabled());
    EXPECT_TRUE(w.fetch.ReceiveBuffer.isEmpty());
    EXPECT_EQ(script.puts, (QStringList{"WinsockLoaded=true", "OtherHeaders=Host: 127.0.0.1\r\n",
                                        "URL=http://127.0.0.1/news.html", "Action=1", "WinsockLoaded=false"}));

    // A failure keeps the page.
    script.steps = {{"partial", 0, {}}, {{}, 0, {20152, QStringLiteral("404 Not Found")}}};
    scriptedDialogs().expectMsgBox(QStringLiteral("An HTTP error has occurred.\r\n404 Not Found"), vbOK);
    w.mnuCorvix_Click();
    EXPECT_EQ(w.txtStats[4]->Text(), QStringLiteral("<html>\r\nNews\r\nMore\r\n</html>"));
    // The status line names the error the message box showed.
    EXPECT_EQ(w.barStat->currentMessage(), QStringLiteral("Error: 404 Not Found"));
    EXPECT_TRUE(w.cmdUpdate->isEnabled());

    // An empty page keeps it too.
    script.steps.clear();
    w.cmdCorvix_Click();
    EXPECT_EQ(w.barStat->currentMessage(), QStringLiteral("Error: Unknown"));
    EXPECT_EQ(script.exchanges, 3);

    // No "http://" anywhere: nothing is fetched.
    shared().Settings[SetUpdateURL] = QStringLiteral("ftp://127.0.0.1/news");
    w.cmdCorvix_Click();
    EXPECT_EQ(w.barStat->currentMessage(), QStringLiteral("Invalid URL: ftp://127.0.0.1/news"));
    EXPECT_EQ(script.exchanges, 3);
    shared().Settings[SetUpdateURL] = QStringLiteral("HTTP://127.0.0.1/news");
    w.cmdCorvix_Click();
    EXPECT_EQ(script.exchanges, 4);
}

TEST_F(NewsTest, AddressRewriteAndHostLine)
{
    ScriptedHttpFactory factory(script);
    StatsFetch fetch;
    const struct {
        const char *url, *sent, *hostLine;
    } cases[] = {
        {"http://localhost:8080/stats/mlist.html", "http://127.0.0.1:8080/stats/mlist.html", "Host: localhost:8080\r\n"},
        {"http://localhost", "http://127.0.0.1", "Host: localhost\r\n"},
        {"HTTP://localhost/x", "HTTP://localhost/x", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(fetch.FetchHTTP(QLatin1String(c.url)), 0);
        EXPECT_EQ(script.urls.last(), QLatin1String(c.sent));
        EXPECT_EQ(script.otherHeaders.last(), QLatin1String(c.hostLine));
    }
}

TEST_F(NewsTest, BlocksPast31000BytesAreDroppedAndFlagged)
{
    ScriptedHttpFactory factory(script);
    QByteArray page(40000, 'x');
    for (int i = 0; i < page.size(); i += 2048)
        page[i] = char('A' + i / 2048);
    script.page(page, 2048);
    StatsFetch fetch;
    EXPECT_EQ(fetch.FetchHTTP(QStringLiteral("http://127.0.0.1/")), 0);
    EXPECT_EQ(fetch.ReceiveBuffer, page.left(30720)); // the first 15 blocks
    EXPECT_TRUE(fetch.ReplyCut);

    script.steps.clear();
    script.page(QByteArray(30000, 'y'), 2048);
    EXPECT_EQ(fetch.FetchHTTP(QStringLiteral("http://127.0.0.1/")), 0);
    EXPECT_EQ(fetch.ReceiveBuffer.size(), 30000);
    EXPECT_FALSE(fetch.ReplyCut);
}

TEST_F(NewsTest, StatusBarClickAbortsTheFetch)
{
    ScriptedHttpFactory factory(script);
    script.page(QByteArray(8192, 'z'), 1024, 100);
    frmStats w;
    QTimer::singleShot(250, &w, [&w] { w.barStat_click(); });
    EXPECT_EQ(w.fetch.FetchHTTP(QStringLiteral("http://127.0.0.1/")), 2);
    EXPECT_TRUE(script.aborted);
    EXPECT_GT(w.fetch.ReceiveBuffer.size(), 0);
    EXPECT_LT(w.fetch.ReceiveBuffer.size(), 8192);
    EXPECT_EQ(w.barStat->currentMessage(), QStringLiteral("Connection terminated."));
    EXPECT_FALSE(w.fetch.HTTPBusy);

    // While mail is sent and no web fetch runs, a click stops nothing but a finger.
    shared().QueueSending = true;
    w.barStat->clearMessage();
    w.barStat_click();
    EXPECT_TRUE(w.barStat->currentMessage().isEmpty());
    // The news page after an abort keeps its text.
    shared().QueueSending = false;
    shared().Settings[SetUpdateURL] = QStringLiteral("http://127.0.0.1/");
    w.txtStats[4]->setText(QStringLiteral("kept"));
    QTimer::singleShot(150, &w, [&w] { w.barStat_click(); });
    w.cmdCorvix_Click();
    EXPECT_EQ(w.txtStats[4]->Text(), QStringLiteral("kept"));
    EXPECT_EQ(w.barStat->currentMessage(), QStringLiteral("Error: Unknown"));
}
