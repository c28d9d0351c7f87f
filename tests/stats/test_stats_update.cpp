// The statistics update through the window: local files, the finger test
// server and the scripted HTTP control as sources; the remailer list file
// against a golden file, its rotation, the raw page copies, the pages, the
// book windows told, and the sources that must change nothing.
#include "clock.h"
#include "finger_server.h"
#include "frm_stats.h"
#include "linked_windows_double.h"
#include "scripted_http_control.h"
#include "stats_test_support.h"

#include <QFileInfo>
#include <gtest/gtest.h>

using namespace morvel;
using namespace morvel::test;

namespace {
const QString News = QStringLiteral("News\r\nMessage Length Remailer Stats\r\nalpha      512 kb\r\nbravo     1024 kb\r\n");
const QString AddPage = QStringLiteral("added@example.com (zulu)      111111111111  1:00 100        ");
const QDateTime Pinned(QDate(2026, 12, 12), QTime(20, 30, 5));

QByteArray crlf(QByteArray text)
{
    return text.replace("\n", "\r\n");
}

class StatsUpdateTest : public StatsTest {
protected:
    void SetUp() override
    {
        StatsTest::SetUp();
        setFixedNow(Pinned);
        SharedState &s = shared();
        s.BookPaths[0] = QStringLiteral("/books/one.bk");
        s.NymBookPaths[0] = QStringLiteral("/books/nym.nb");
        s.Settings[SetMixmasterPath] = folder.mkdir(QStringLiteral("mix"));
        w = std::make_unique<frmStats>();
        w->txtStats[3]->setText(AddPage);
        w->txtStats[4]->setText(News);
        windows[WindowKind::MessageBook0].channel = QStringLiteral("auto");
    }
    void TearDown() override
    {
        w.reset();
        setFixedNow({});
        setHttpControlFactory({});
        StatsTest::TearDown();
    }
    QString source(const char *name, const QByteArray &bytes) { return folder.write(QLatin1String(name), bytes); }
    QByteArray list() const { return folder.read(QStringLiteral("remailer.txt")); }
    QStringList sent(WindowKind kind) { return windows[kind].channelLog; }

    std::unique_ptr<frmStats> w;
    LinkedWindowDoubles windows{{WindowKind::MessageBook0, QStringLiteral("book0")},
                                {WindowKind::MessageBook1, QStringLiteral("book1")},
                                {WindowKind::NymBook0, QStringLiteral("nym")}};
};
} // namespace

TEST_F(StatsUpdateTest, LocalFilesAndFingerMakeTheListPagesAndCopies)
{
    FingerServer server;
    server.replies["cpunk"] = crlf(statsFixture("cpunk.txt"));
    server.replies["mix"] = crlf(statsFixture("mix.txt"));
    StatsFetch::setFingerPort(server.port());
    SharedState &s = shared();
    s.Settings[7] = source("cpunk.txt", statsFixture("cpunk.txt"));
    s.Settings[8] = QStringLiteral("finger:cpunk@127.0.0.1");
    s.Settings[9] = QStringLiteral("   "); // blanks only: skipped
    s.Settings[10] = source("mix.txt", statsFixture("mix.txt"));
    s.Settings[11] = QStringLiteral("mix@127.0.0.1"); // anything not a path is fingered
    s.Settings[SetStatsInterval] = QStringLiteral("24");
    folder.write(QStringLiteral("remailer.htm"), "old copy");

    w->cmdUpdate_Click();
    EXPECT_TRUE(scriptedDialogs().shown().isEmpty());
    EXPECT_EQ(list(), statsFixture("remailer_golden.txt"));
    EXPECT_FALSE(folder.exists(QStringLiteral("remailer.bak")));
    EXPECT_EQ(folder.read(QStringLiteral("remailer.htm")), crlf(statsFixture("cpunk.txt")) + "\r\n");
    EXPECT_EQ(folder.read(QStringLiteral("mix/Mixmaste.htm")), crlf(statsFixture("mix.txt")) + "\r\n");
    EXPECT_EQ(server.queries, (QList<QByteArray>{"cpunk", "mix"}));

    const QString updated = QStringLiteral("Updated: Saturday, December 12, 2026  8:30:05 PM\r\n");
    const QString cpunkTable = QStringLiteral(
        "Last update: Sat 12 Dec 2026 20:00:01 GMT\r\n"
        "Remailer      History       Latency  Up Options\r\n"
        "-----------------------------------------------\r\n"
        "Alpha         333323133333   1:59   99% DLC EM5\r\n"
        "Bravo         .123456?....    :39  100%  L PER9\r\n"
        "Charlie10c    111111111111    :07   95%      X \r\n"
        "Delta         333333333333    :12   88%      M \r\n"
        "\r\n\r\n");
    // Only the first source reads the capability lines.
    const QString fingerTable = QStringLiteral(
        "Last update: Sat 12 Dec 2026 20:00:01 GMT\r\n"
        "Remailer      History       Latency  Up\r\n"
        "---------------------------------------\r\n"
        "Alpha         333323133333   1:59   99%\r\n"
        "Bravo         .123456?....    :39  100%\r\n"
        "Charlie10c    111111111111    :07   95%\r\n"
        "Delta         333333333333    :12   88%\r\n"
        "\r\n\r\n");
    EXPECT_EQ(w->txtStats[0]->Text(), updated + QStringLiteral("\r\n") + s.Settings[7] + QStringLiteral("\r\n") +
                                          cpunkTable + QStringLiteral("finger:cpunk@127.0.0.1\r\n") + fingerTable);
    const QString mixTable = QStringLiteral("Last update: Sat 12 Dec 2026 20:00:02 GMT\r\n"
                                            "Mixmaster     History       Latency  Up\r\n"
                                            "---------------------------------------\r\n"
                                            "Mixone        333333333333   2:00   99%\r\n"
                                            "Mixtwo        111111111115    :10   90%\r\n"
                                            "Bad(name)     333333333333    :10   90%\r\n"
                                            "\r\n\r\n");
    EXPECT_EQ(w->txtStats[1]->Text(), updated + QStringLiteral("\r\n") + s.Settings[10] + QStringLiteral("\r\n") +
                                          mixTable + QStringLiteral("mix@127.0.0.1\r\n") + mixTable);
    const QString info = w->txtStats[2]->Text();
    EXPECT_TRUE(info.startsWith(updated + QStringLiteral("\r\nRemailer Statistics Interpretation:\r\n")));
    EXPECT_TRUE(info.contains(QStringLiteral("Active MRV Remailer List:\r\n---Updated 12-Dec-26\r\n"
                                             "alpha@example.org (alpha)\r\n"
                                             "bravo@remail.example.net (bravo)\r\n"
                                             "charlie@anon.example.com (charlie10c) 111111111111\r\n\r\n"
                                             "added@example.com (zulu)\r\n\r\n\r\n\r\n"
                                             "Remailer Options and Addresses:\r\n\r\n$remailer{\"alpha\"}")));
    EXPECT_TRUE(info.endsWith(QStringLiteral("$remailer{\"delta\"} = \"<delta@mix.example.org> mix klen1000\";\r\n")));

    EXPECT_EQ(sent(WindowKind::MessageBook0), QStringList{PartMarker + QStringLiteral("Sauto")});
    EXPECT_TRUE(sent(WindowKind::MessageBook1).isEmpty()); // no book in that window
    EXPECT_EQ(sent(WindowKind::NymBook0).size(), 1);
    EXPECT_EQ(w->barStat->currentMessage(), QStringLiteral("Remailer list updated."));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Stats Book"));
    EXPECT_TRUE(w->cmdUpdate->isEnabled());
    EXPECT_EQ(s.StatsDate, Pinned);
    EXPECT_TRUE(s.UserDataChanged);

    // A second run rotates: the first list becomes the backup.
    const QByteArray first = list();
    setFixedNow(Pinned.addDays(1));
    w->cmdUpdate_Click();
    EXPECT_EQ(folder.read(QStringLiteral("remailer.bak")), first);
    EXPECT_TRUE(list().startsWith("---Updated 13-Dec-26\r\n"));
    EXPECT_EQ(sent(WindowKind::MessageBook0).size(), 2);
}

TEST_F(StatsUpdateTest, SourcesThatMustChangeNothing)
{
    SharedState &s = shared();
    const QByteArray head = "Last update: now\nremailer  email address" + QByteArray(24, ' ') +
                            "history  latency  uptime\n----\n";
    const QByteArray row = "alpha    alpha@example.org                ++++++++++++  1:00:00  99.00%\n";
    const QByteArray caps = "$remailer{\"alpha\"} = \"<alpha@example.org> cpunk\";\n";
    struct Case {
        const char *what;
        QByteArray page;
        const char *box; // the box expected, if any
        const char *status;
        bool stamps; // a table row arrived (here always the Mixmaster source's): the update counts as done
    } cases[] = {
        {"empty table", head + "\n" + caps, nullptr, "Unable to update remailer list.", true},
        {"404 body", statsFixture("http_404.html"), nullptr, "Unable to update remailer list.", true},
        {"no cpunk remailer", head + row + "\n" + "$remailer{\"alpha\"} = \"<alpha@example.org> mix\";\n", nullptr,
         "Unable to update remailer list.", true},
        {"hostile address", head + row + "\n" + "$remailer{\"alpha\"} = \"<x@y (z)> cpunk\";\n",
         "Unable to update remailer list with this source.", "Unable to update remailer list.", true},
        {"hostile name",
         head + "a)(b     alpha@example.org                ++++++++++++  1:00:00  99.00%\n\n" +
             "$remailer{\"a)(b\"} = \"<alpha@example.org> cpunk\";\n",
         "Unable to update remailer list with this source.", "Unable to update remailer list.", true},
        {"a row without its capability line", head + row + "bravo\n\n" + caps,
         "Unable to update remailer list with this source.", "Unable to update remailer list.", true},
        {"102 rows", head + row.repeated(102) + "\n" + caps, "An error occurred while updating.\r\nSubscript out of range",
         "Error: Subscript out of range", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        folder.write(QStringLiteral("remailer.txt"), "the list\r\n");
        folder.write(QStringLiteral("remailer.bak"), "the backup\r\n");
        s.Settings[7] = source("page.txt", c.page);
        s.Settings[10] = source("mix.txt", statsFixture("mix.txt"));
        s.StatsDate = {};
        windows[WindowKind::MessageBook0].channelLog.clear();
        if (c.box)
            scriptedDialogs().expectMsgBox(QLatin1String(c.box), vbOK);
        w->cmdUpdate_Click();
        EXPECT_EQ(scriptedDialogs().shown().size(), c.box ? 1 : 0);
        scriptedDialogs().verifyAndReset();
        EXPECT_EQ(list(), "the list\r\n");
        EXPECT_EQ(folder.read(QStringLiteral("remailer.bak")), "the backup\r\n");
        EXPECT_TRUE(sent(WindowKind::MessageBook0).isEmpty());
        EXPECT_EQ(w->barStat->currentMessage(), QLatin1String(c.status));
        EXPECT_EQ(s.StatsDate.isValid(), c.stamps);
        EXPECT_TRUE(w->cmdUpdate->isEnabled());
        EXPECT_FALSE(folder.exists(QStringLiteral("mix/Mixmaste.htm"))); // no section without a new list
    }

    // No source gave a row in an automatic update: the date stays, and the
    // failure is noted so the next automatic update waits.
    s.Settings[7] = source("page.txt", statsFixture("stats_v2.txt"));
    s.Settings[10] = QStringLiteral("/nowhere/mix.txt");
    w->Tag = QStringLiteral("Auto");
    w->cmdUpdate_Click();
    EXPECT_FALSE(s.StatsDate.isValid());
    EXPECT_EQ(s.StatsFailedAt, Pinned);
    EXPECT_TRUE(w->txtStats[1]->Text().endsWith(QStringLiteral("/nowhere/mix.txt\r\n<<<File not found.>>>\r\n\r\n"
                                                              "<<<No statistics found.>>>\r\n\r\n")));

    // While mail is retrieved only an automatic update is refused silently.
    s.RetrievalRunning = true;
    w->cmdUpdate_Click();
    w->Tag.clear();
    scriptedDialogs().expectMsgBox(QStringLiteral("Cannot update stats while retrieving mail."), vbOK);
    w->cmdUpdate_Click();
    EXPECT_EQ(scriptedDialogs().shown().size(), 1);
}

TEST_F(StatsUpdateTest, CutTextSaysSo)
{
    QByteArray big = statsFixture("cpunk.txt");
    big += QByteArray(40000, 'x');
    shared().Settings[7] = source("big.txt", big);
    w->cmdUpdate_Click();
    EXPECT_TRUE(w->txtStats[0]->Text().contains(
        shared().Settings[7] + QStringLiteral("\r\n<<<Text cut at 31,035 bytes.>>>\r\nLast update: ")));
    EXPECT_FALSE(list().isEmpty()); // the table itself was whole
}

TEST_F(StatsUpdateTest, WebSourcesOverTheControl)
{
    // Source 7 is aborted from the status bar while its page arrives; source
    // 8, a finger address, is still fetched; source 10 gets an HTTP error.
    FingerServer server;
    server.replies["cpunk"] = crlf(statsFixture("cpunk.txt"));
    StatsFetch::setFingerPort(server.port());
    HttpScript script;
    script.page(statsFixture("cpunk.html").left(60), 30, 200);
    script.page(statsFixture("cpunk.html").mid(60), 1000, 2000);
    ScriptedHttpFactory factory(script);
    SharedState &s = shared();
    s.Settings[7] = QStringLiteral("HTTP://stats.example/cpunk.html");
    s.Settings[8] = QStringLiteral("cpunk@127.0.0.1");
    s.Settings[10] = QStringLiteral("https://stats.example/mix.html");
    QTimer::singleShot(300, w.get(), [&] {
        w->barStat_click();
        // The next exchange fails (once this one has returned).
        QTimer::singleShot(0, w.get(), [&] {
            script.steps = {{{}, 0, {25061, QStringLiteral("[10061] Connection refused.")}}};
        });
    });
    scriptedDialogs().expectMsgBox(QStringLiteral("An HTTP error has occurred.\r\n"), vbOK);
    w->cmdUpdate_Click();
    const QString page0 = w->txtStats[0]->Text();
    EXPECT_TRUE(page0.contains(QStringLiteral("HTTP://stats.example/cpunk.html\r\n<<<Connection aborted.>>>\r\n\r\n"
                                              "cpunk@127.0.0.1\r\nLast update: ")))
        << page0.toStdString();
    EXPECT_EQ(script.urls.size(), 2);
    EXPECT_EQ(server.queries, QList<QByteArray>{"cpunk"});
    EXPECT_TRUE(w->txtStats[1]->Text().endsWith(
        QStringLiteral("https://stats.example/mix.html\r\n<<<No statistics found.>>>\r\n\r\n")));
    EXPECT_FALSE(folder.exists(QStringLiteral("remailer.txt")));
    EXPECT_EQ(w->barStat->currentMessage(), QStringLiteral("Unable to update remailer list."));
    w.reset(); // its control goes before the script
}

TEST_F(StatsUpdateTest, HtmlSourceMakesTheSameList)
{
    // The page served as HTML gives the list of the plain page.
    shared().Settings[7] = source("cpunk.html", statsFixture("cpunk.html"));
    shared().Settings[10] = source("mix.txt", statsFixture("mix.txt"));
    w->cmdUpdate_Click();
    EXPECT_EQ(list(), statsFixture("remailer_golden.txt"));
    EXPECT_FALSE(folder.exists(QStringLiteral("remailer.htm"))); // kept only when the user made it
}

TEST_F(StatsUpdateTest, SectionButtonsMoveTheView)
{
    QString text;
    for (int i = 0; i < 200; ++i)
        text += QStringLiteral("line %1\r\n").arg(i);
    text += QStringLiteral("ACTIVE MRV REMAILER LIST:\r\n");
    for (int i = 0; i < 200; ++i)
        text += QStringLiteral("more %1\r\n").arg(i);
    w->txtStats[2]->setText(text);
    w->setTab(2);
    w->cmdScroll_Click(1);
    EXPECT_EQ(w->txtStats[2]->textCursor().position(), 200 * 0 + w->txtStats[2]->toDocumentPosition(
                                                                      text.indexOf(QStringLiteral("ACTIVE"))));
    w->cmdScroll_Click(2); // no such section: the view stays at the end
    EXPECT_EQ(w->txtStats[2]->textCursor().position(), w->txtStats[2]->document()->characterCount() - 1);
    w->cmdScroll_Click(0);
    EXPECT_EQ(w->txtStats[2]->textCursor().position(), 0);
}
