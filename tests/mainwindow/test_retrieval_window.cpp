// The main window's retrieval handlers with the windows a pass talks to
// (the viewer's refresh timer, the statistics window's automatic update),
// the automatic statistics check and host name resolution.
#include "auto_stats_check.h"
#include "clock.h"
#include "frm_main.h"
#include "frm_stats.h"
#include "frm_viewer.h"
#include "linked_windows_double.h"
#include "processor_time.h"
#include "resolve_host.h"
#include "scripted_dialogs.h"
#include "scripted_pop_server.h"
#include "shared_state.h"
#include "temp_folder.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <gtest/gtest.h>

using namespace morvel;
using namespace morvel::test;

namespace {

const QDateTime Now(QDate(2026, 12, 12), QTime(9, 5, 7));

void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

class RetrievalWindowTest : public DialogTest {
protected:
    void SetUp() override
    {
        resetSharedState();
        setFixedNow(Now);
        shared().ProgramDir = folder.path();
        inbox = folder.path() + QStringLiteral("/Inbox");
    }
    void TearDown() override
    {
        StatsWindow::unload();
        Viewer::unload();
        settle();
        setFixedNow(QDateTime());
        DialogTest::TearDown();
    }
    TempFolder folder;
    QString inbox;
};

TEST_F(RetrievalWindowTest, CheckRequestRunsAPassFromTheTimer)
{
    ScriptedPopServer server;
    server.messages = {"Subject: hi\r\n\r\nbody\r\n"};
    SharedState &s = shared();
    s.POPAccounts[0] = {server.address(), QStringLiteral("u"), QStringLiteral("p"), QStringLiteral(" 1"),
                        QStringLiteral(" 0"), QStringLiteral(" 10"), QStringLiteral(" 1")};
    s.Settings[SetStatsInterval] = QStringLiteral("6");
    s.StatsDate = Now.addSecs(-7 * 3600);
    frmViewer &viewer = Viewer::get();
    ASSERT_EQ(viewer.CurrentFolder, inbox);
    ASSERT_EQ(viewer.MessageCount(), 0);
    ASSERT_TRUE(s.ViewerLoaded);

    frmMain w;
    w.mnuCheckMail_Click();
    EXPECT_TRUE(w.tmrCheckMail.isActive());
    EXPECT_EQ(s.POPMinutes, (std::array<int, 5>{-1, -1, -1, -1, -1}));
    w.tmrCheckMail_Timer();

    EXPECT_FALSE(w.tmrCheckMail.isActive());
    EXPECT_EQ(w.barStat->currentMessage(), QStringLiteral("Saved 1 of 1 messages.   New: 1"));
    EXPECT_FALSE(w.barProgress->isVisible());
    EXPECT_TRUE(server.messages.isEmpty());
    EXPECT_EQ(QDir(inbox).entryList({QStringLiteral("*.ML0")}).size(), 1);
    // The new-mail icon in place of the program's.
    EXPECT_NE(w.windowIcon().cacheKey(), w.cmdExit->icon().cacheKey());

    // The viewer was told to refresh the Inbox listing in 300 ms.
    EXPECT_TRUE(viewer.tmrUpdate.isActive());
    EXPECT_EQ(viewer.tmrUpdate.interval(), 300);
    EXPECT_EQ(viewer.tmrUpdate.Tag, inbox + u' ');
    viewer.tmrUpdate_Timer();
    ASSERT_EQ(viewer.MessageCount(), 1);
    EXPECT_EQ(viewer.message(0).Subject, QStringLiteral("hi"));
    EXPECT_TRUE(viewer.lstMail->item(0)->text().startsWith(QStringLiteral("*Msg hi ")));
    // Listing the Inbox after the pass clears the new-mail state.
    EXPECT_EQ(s.NewMailCount, 0);
    EXPECT_EQ(w.windowIcon().cacheKey(), w.cmdExit->icon().cacheKey());
    EXPECT_TRUE(w.barStat->currentMessage().isEmpty());
    EXPECT_FALSE(viewer.tmrUpdate.isActive());
    EXPECT_EQ(viewer.tmrUpdate.interval(), 10000);
    EXPECT_TRUE(viewer.tmrUpdate.Tag.isEmpty());

    // The statistics were 7 hours old: the pass opened their window, which
    // started its update on activation.
    ASSERT_TRUE(StatsWindow::isLoaded());
    const QDeadlineTimer deadline(5000);
    while (StatsWindow::get().updatesStarted == 0 && !deadline.hasExpired())
        settle();
    EXPECT_EQ(StatsWindow::get().updatesStarted, 1);
    EXPECT_TRUE(StatsWindow::get().Tag.isEmpty());
    // No source is set, so no statistics came: the date stays, the failure is noted.
    EXPECT_EQ(s.StatsDate, Now.addSecs(-7 * 3600));
    EXPECT_EQ(s.StatsFailedAt, Now);

    // No automatic account: the minute timer switches itself off.
    w.tmrMinute.start();
    w.tmrMinute_Timer();
    EXPECT_FALSE(w.tmrMinute.isActive());

    // A click on the status bar asks for a check unless a pass runs.
    s.RetrievalRunning = true;
    w.barStat_click();
    EXPECT_FALSE(w.tmrCheckMail.isActive());
    s.RetrievalRunning = false;
    w.barStat_click();
    EXPECT_TRUE(w.tmrCheckMail.isActive());
    w.tmrCheckMail.stop();
}

TEST_F(RetrievalWindowTest, ViewerServesOnlyRequestsForItsFolder)
{
    frmViewer &viewer = Viewer::get();
    ASSERT_EQ(viewer.CurrentFolder, inbox);
    folder.write(QStringLiteral("Inbox/A.ML0"), "From: a@b\r\nSubject: one\r\n\r\nbody\r\n");

    // Another folder, or this one with a trailing "/", is dropped.
    for (const QString &tag : {folder.path() + QStringLiteral("/Other "), inbox + QStringLiteral("/ Refresh")}) {
        viewer.tmrUpdate.Tag = tag;
        viewer.tmrUpdate.start();
        viewer.tmrUpdate_Timer();
        EXPECT_EQ(viewer.MessageCount(), 0) << tag.toStdString();
        EXPECT_TRUE(viewer.tmrUpdate.Tag.isEmpty());
        EXPECT_FALSE(viewer.tmrUpdate.isActive());
    }

    // While another operation runs the request waits for the next tick.
    viewer.tmrUpdate.Tag = inbox.toLower() + QStringLiteral(" Refresh");
    viewer.tmrUpdate.start();
    viewer.ViewerBusy = true;
    viewer.tmrUpdate_Timer();
    EXPECT_TRUE(viewer.tmrUpdate.isActive());
    EXPECT_EQ(viewer.MessageCount(), 0);
    viewer.ViewerBusy = false;
    viewer.tmrUpdate_Timer(); // compared without regard to case
    EXPECT_EQ(viewer.MessageCount(), 1);
    EXPECT_FALSE(viewer.tmrUpdate.isActive());
    EXPECT_EQ(viewer.tmrUpdate.interval(), 10000);

    Viewer::unload();
    EXPECT_FALSE(shared().ViewerLoaded);
    EXPECT_TRUE(folder.exists(QStringLiteral("Inbox/MRVMail.IDX")));
}

TEST_F(RetrievalWindowTest, AutoStatsCheckOpensTheWindowOnlyWhenDue)
{
    struct Case {
        const char *interval;
        int hoursAgo;
        bool retrieving;
        bool updating;
        bool opens;
        int failedHoursAgo = -1; // an automatic update that got no statistics, or none
    };
    const Case cases[] = {
        {"", 100, false, false, false},   {"0", 100, false, false, false}, {"0.5", 100, false, false, false},
        {"6", 5, false, false, false},    {"6", 6, false, false, true},    {"6", 7, true, false, false},
        {"6", 7, false, true, false},     {"abc", 100, false, false, false},
        {"6", 7, false, false, false, 2}, {"6", 7, false, false, true, 6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.interval) + " after " + std::to_string(c.hoursAgo) + "h");
        SharedState &s = shared();
        s.Settings[SetStatsInterval] = QLatin1String(c.interval);
        s.StatsDate = Now.addSecs(-c.hoursAgo * 3600);
        s.StatsFailedAt = c.failedHoursAgo < 0 ? QDateTime() : Now.addSecs(-c.failedHoursAgo * 3600);
        s.RetrievalRunning = c.retrieving;
        StatsWindow::get().cmdUpdate->setEnabled(!c.updating);
        AutoStatsCheck();
        EXPECT_EQ(StatsWindow::get().Tag == u"Auto", c.opens);
        EXPECT_EQ(StatsWindow::get().isVisible(), c.opens);
        StatsWindow::unload();
        settle();
    }
}

TEST_F(RetrievalWindowTest, ResolveHost)
{
    SharedState &s = shared();
    s.HostLookupRequest = 77;
    for (const QString &host : {QString(), QStringLiteral("10.1.2.3"), QStringLiteral("...")})
        EXPECT_EQ(ResolveHost(host), host);
    EXPECT_EQ(s.HostLookupRequest, 77); // the control was not touched

    EXPECT_EQ(ResolveHost(QStringLiteral(" localhost ")), QStringLiteral("127.0.0.1"));
    EXPECT_TRUE(s.HostLookupDone);
    EXPECT_EQ(s.HostLookupRequest, 0);

    // A name that does not resolve comes back as it was.
    EXPECT_EQ(ResolveHost(QStringLiteral("no-such-host.invalid")), QStringLiteral("no-such-host.invalid"));

    // The completion of another lookup only clears the awaited id.
    s.HostLookupDone = false;
    s.HostLookupRequest = 5;
    Hostlook1_RequestComplete(6);
    EXPECT_FALSE(s.HostLookupDone);
    EXPECT_EQ(s.HostLookupRequest, 0);
}

TEST_F(RetrievalWindowTest, ResolveHostEndsWithTheProgram)
{
    // A lookup that the program's end overtakes gives the name back at
    // once, without turning in place until the wait's limit.
    setResolveWaitMs(3000);
    QString got;
    double spent = 0;
    QTimer::singleShot(0, [&] {
        QCoreApplication::exit(0);
        const double cpu = processorSeconds();
        got = ResolveHost(QStringLiteral("localhost"));
        spent = processorSeconds() - cpu;
    });
    QCoreApplication::exec();
    setResolveWaitMs(0);
    EXPECT_EQ(got, QStringLiteral("localhost"));
    EXPECT_LT(spent, 1.0);
    // Lookups work again once the program's loop has returned.
    EXPECT_EQ(ResolveHost(QStringLiteral(" localhost ")), QStringLiteral("127.0.0.1"));
}

} // namespace

TEST_F(RetrievalWindowTest, APassArmsTheQueueWindowsSendTimerWhileTheWindowIsOpen)
{
    for (const bool open : {true, false}) {
        SCOPED_TRACE(open ? "queue window open" : "closed");
        ScriptedPopServer server;
        SharedState &s = shared();
        s.POPAccounts[0] = {server.address(), QStringLiteral("u"), QStringLiteral("p"), QStringLiteral(" 1"),
                            QStringLiteral(" 0"), QStringLiteral(" 10"), QStringLiteral(" 1")};
        LinkedWindowDoubles windows{{WindowKind::Queue, QStringLiteral("queue")}};
        s.QueueWindowOpen = open;
        frmMain w;
        w.mnuCheckMail_Click();
        w.tmrCheckMail_Timer();
        EXPECT_FALSE(s.RetrievalRunning);
        EXPECT_EQ(windows[WindowKind::Queue].sendTimerArmed, open ? 1 : 0);
    }
}
