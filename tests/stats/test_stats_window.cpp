// The Stats Book window offscreen: loading pages and place, fonts, layout,
// closing, aborting, saving, the automatic update, the Window menu, and
// closing the window or ending the program while a fetch waits.
#include "finger_server.h"
#include "frm_stats.h"
#include "linked_windows_double.h"
#include "main_window_double.h"
#include "scripted_http_control.h"
#include "stats_test_support.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QMenuBar>
#include <gtest/gtest.h>

using namespace morvel;
using namespace morvel::test;

namespace {
// TearDown unloads the shared window and runs the deferred deletes, so the next test starts with
// no window at all.
class StatsWindowTest : public StatsTest {
protected:
    void TearDown() override
    {
        StatsWindow::unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        StatsTest::TearDown();
    }
    // Names a page file; for example, page(4) is "stats.zm4".
    QString page(int i) const { return QStringLiteral("stats.zm%1").arg(i); }
    // Writes "old i" plus CRLF into each of the six pages. Tests use these to see whether a step
    // left the files untouched.
    void writeOldPages() const
    {
        for (int i = 0; i < 6; ++i)
            folder.write(page(i), "old " + QByteArray::number(i) + "\r\n");
    }
    // The window gone for good, its deletion done.
    static void settleUnload() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
};
} // namespace

TEST_F(StatsWindowTest, LoadsPagesPlaceAndFonts)
{
    folder.write(page(0), "cpunk\r\nstats\r\n");
    // A lone 0xE9 byte comes back as é, so page files are read as Latin-1.
    folder.write(page(5), "my notes \xe9"); // from an older install
    SharedState &s = shared();
    // PosStat is in twips, at 15 per pixel: 1500 and 1200 give the position 100,80. Width and
    // height are 0, so the design size is used.
    s.PosStat = {1500, 1200, 0, 0};
    s.Settings[16] = QStringLiteral("3");
    frmStats &w = StatsWindow::get();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Stats Book"));
    EXPECT_EQ(w.txtStats[0]->Text(), QStringLiteral("cpunk\r\nstats\r\n"));
    EXPECT_EQ(w.txtStats[5]->Text(), QStringLiteral("my notes \u00e9"));
    EXPECT_TRUE(w.txtStats[2]->Text().isEmpty());
    EXPECT_EQ(w.pos(), QPoint(100, 80));
    EXPECT_EQ(w.size(), QSize(500, 380)); // no saved size: the design size
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(w.txtStats[i]->font().pointSizeF(), i <= 3 ? 11 : 10) << i;
    EXPECT_TRUE(w.txtStats[4]->font().bold());
    EXPECT_EQ(w.txtStats[4]->palette().color(QPalette::Base), QColor(192, 192, 192));
    // Either the requested font or the one actually matched must be fixed pitch.
    EXPECT_TRUE(w.txtStats[0]->font().fixedPitch() || QFontInfo(w.txtStats[0]->font()).fixedPitch());
    StatsWindow::unload();
    settleUnload();

    // Width and height of 9000 and 6000 twips give 600 by 400 pixels.
    s.PosStat = {150, 300, 9000, 6000};
    frmStats &sized = StatsWindow::get();
    EXPECT_EQ(sized.size(), QSize(600, 400));

    // A page file that cannot be read: "Load Error"; the pages before it loaded.
    StatsWindow::unload();
    settleUnload();
    // A directory named like page 2 cannot be opened for reading, so loading fails at that page.
    QFile::remove(folder.file(page(2)));
    folder.mkdir(page(2));
    scriptedDialogs().expectMsgBox(QStringLiteral("An error occurred loading stats.\r\n"), vbOK);
    frmStats &failed = StatsWindow::get();
    ASSERT_EQ(scriptedDialogs().shown().size(), 1);
    EXPECT_EQ(scriptedDialogs().last().title, QStringLiteral("Load Error"));
    EXPECT_EQ(scriptedDialogs().last().style, vbCritical);
    // Page 0 loaded before the failure, while page 5 stays empty: loading stops at the first page
    // that fails.
    EXPECT_EQ(failed.txtStats[0]->Text(), QStringLiteral("cpunk\r\nstats\r\n"));
    EXPECT_TRUE(failed.txtStats[5]->Text().isEmpty());
    QDir(folder.file(page(2))).removeRecursively();
}

TEST_F(StatsWindowTest, LayoutFollowsTheWindowSize)
{
    frmStats &w = StatsWindow::get();
    w.show();
    w.resize(60, 60);
    // The resize is applied asynchronously, so the test waits up to 1 s for the least size of 3852
    // by 1896 twips to take hold.
    runUntil([&] { return toTwips(w.frameGeometry().width()) >= 3852; }, 1000);
    EXPECT_GE(toTwips(w.frameGeometry().width()), 3852);
    EXPECT_GE(toTwips(w.frameGeometry().height()), 1896);
    // A window manager's resize is held by the window's least size, which
    // it tells the window manager, not undone from inside the resize.
    EXPECT_GE(toTwips(w.minimumWidth()), 3852 - 14);
    EXPECT_GE(toTwips(w.minimumHeight()), 1896 - 14);

    w.resize(600, 450);
    runUntil([&] { return w.width() == 600; }, 1000);
    const int cw = toTwips(w.client->width()), ch = toTwips(w.client->height());
    // cmdUpdate sits 4 px in from the left and 612 twips above the client bottom, 22 px high. Its
    // width is 35.54% of the client width; a 9000-twip client gives qRound(3198.6) = 3199 twips.
    EXPECT_EQ(w.cmdUpdate->geometry(), QRect(4, toPixels(ch - 612), toPixels(qRound(cw * 0.3554)), 22));
    EXPECT_EQ(w.cmdScroll[2]->x(), toPixels(cw - 384));
    EXPECT_EQ(w.tabStats->height(), toPixels(ch - 660));
    EXPECT_EQ(w.txtStats[0]->height(), toPixels(toTwips(w.tabStats->height()) - 360));
    // Every control inside the client area, the buttons clear of each other.
    for (QWidget *c : {static_cast<QWidget *>(w.cmdUpdate), static_cast<QWidget *>(w.cmdClose),
                       static_cast<QWidget *>(w.cmdScroll[0]), static_cast<QWidget *>(w.barStat), w.tabStats})
        EXPECT_TRUE(w.client->rect().contains(c->geometry())) << c->metaObject()->className();
    EXPECT_LT(w.cmdClose->geometry().right(), w.cmdScroll[0]->x());
    EXPECT_LE(w.tabStats->geometry().bottom(), w.cmdUpdate->y());
    EXPECT_LE(w.cmdUpdate->geometry().bottom(), w.barStat->y());

    // With tab 4 selected, the tab click lays out tab 4's controls: cmdCorvix sits 1044 twips from
    // the right and Label2 shows, while page 0 is hidden.
    w.setTab(4);
    w.tabStats_Click(0);
    EXPECT_EQ(w.cmdCorvix->x(), toPixels(cw - 1044));
    EXPECT_TRUE(w.cmdCorvix->isVisible());
    EXPECT_TRUE(w.Label2->isVisible());
    EXPECT_FALSE(w.txtStats[0]->isVisible());
}

// Closing hides the window but keeps it loaded. It writes all six pages, the empty ones as 0-byte
// files, and stores a normal window's rectangle in twips in PosStat.
TEST_F(StatsWindowTest, CloseSavesAndKeepsTheRectangleOfANormalWindow)
{
    frmStats &w = StatsWindow::get();
    w.show();
    w.move(40, 30);
    w.resize(520, 400);
    runUntil([&] { return w.width() == 520; }, 1000);
    w.txtStats[3]->setText(QStringLiteral("extra remailer\r\n"));
    w.cmdClose_Click();
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(StatsWindow::isLoaded()); // hidden, not unloaded
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(folder.read(page(i)), i == 3 ? QByteArray("extra remailer\r\n") : QByteArray()) << i;
    EXPECT_TRUE(QFileInfo::exists(folder.file(page(0)))); // empty pages as 0-byte files
    const QRect stored = w.geometryTwips();
    EXPECT_EQ(shared().PosStat, (std::array<qint32, 4>{stored.x(), stored.y(), stored.width(), stored.height()}));

    // Maximized or minimized: the stored rectangle stays.
    shared().PosStat = {1, 2, 3, 4};
    // Each state is set, the window is closed through the menu, and the state is reset to normal
    // so the next pass starts from a normal window.
    for (const auto state : {Qt::WindowMaximized, Qt::WindowMinimized}) {
        w.show();
        w.setWindowState(state);
        w.mnuClose_Click();
        EXPECT_EQ(shared().PosStat, (std::array<qint32, 4>{1, 2, 3, 4}));
        w.setWindowState(Qt::WindowNoState);
    }

    // Ctrl+S: saved, nothing shown; a page that cannot be written: "Save Error".
    w.txtStats[5]->setText(QStringLiteral("notes"));
    // Triggers the action the way Ctrl+S would.
    w.mnuSaveStats->trigger();
    EXPECT_EQ(folder.read(page(5)), "notes");
    QFile::remove(folder.file(page(1)));
    // A directory in place of page 1 makes writing that page fail.
    folder.mkdir(page(1));
    w.txtStats[5]->setText(QStringLiteral("later notes"));
    scriptedDialogs().expectMsgBox(QStringLiteral("An error occurred saving stats.\r\n"), vbOK);
    w.SaveStatsBook();
    EXPECT_EQ(scriptedDialogs().last().title, QStringLiteral("Save Error"));
    // Pages are written in order from 0, and saving stops at the first failure, so page 5 keeps
    // "notes".
    EXPECT_EQ(folder.read(page(5)), "notes"); // pages after the failing one are not written
    QDir(folder.file(page(1))).removeRecursively();
}

// Abort asks with OK and Cancel. Cancel keeps the window loaded and visible, while OK unloads it
// without saving but still stores its place; any other unload saves.
TEST_F(StatsWindowTest, AbortAsksFirst)
{
    writeOldPages();
    frmStats &w = StatsWindow::get();
    w.show();
    w.txtStats[5]->setText(QStringLiteral("unsaved"));
    scriptedDialogs().expectMsgBox(QStringLiteral("Close Stats Book without saving?"), vbCancel);
    w.mnuAbort_Click();
    EXPECT_EQ(scriptedDialogs().last().title, QStringLiteral("Confirm Abort"));
    EXPECT_EQ(scriptedDialogs().last().style, vbOKCancel);
    EXPECT_TRUE(StatsWindow::isLoaded());
    EXPECT_TRUE(w.isVisible());

    // PosStat is zeroed so that a non-zero width after the abort shows the place was stored.
    shared().PosStat = {};
    scriptedDialogs().expectMsgBox(QStringLiteral("Close Stats Book without saving?"), vbOK);
    w.mnuAbort_Click();
    EXPECT_FALSE(StatsWindow::isLoaded());
    // Page 5 still holds what writeOldPages wrote, so the unsaved text was dropped.
    EXPECT_EQ(folder.read(page(5)), "old 5\r\n");
    EXPECT_NE(shared().PosStat[2], 0); // the place is still stored
    settleUnload();

    // Any other unload saves.
    StatsWindow::get().txtStats[5]->setText(QStringLiteral("saved on unload"));
    StatsWindow::unload();
    EXPECT_EQ(folder.read(page(5)), "saved on unload");
}

TEST_F(StatsWindowTest, AutomaticUpdateOnActivation)
{
    // Normal: the update runs, the Tag is cleared, the window stays.
    frmStats &w = StatsWindow::get();
    w.Tag = QStringLiteral("Auto");
    // Called directly, as the window's activation would.
    w.Form_Activate();
    EXPECT_EQ(w.updatesStarted, 1);
    EXPECT_TRUE(w.Tag.isEmpty());
    EXPECT_TRUE(StatsWindow::isLoaded());
    w.Form_Activate();
    // The Tag is now empty, so a second activation starts nothing.
    EXPECT_EQ(w.updatesStarted, 1);

    // A transfer running: the Tag stays for the next activation.
    w.Tag = QStringLiteral("Auto");
    // With the controls disabled, as during a transfer, activation leaves the Tag and starts
    // nothing.
    w.EnableStatsControls(false);
    w.Form_Activate();
    EXPECT_EQ(w.updatesStarted, 1);
    EXPECT_EQ(w.Tag, QStringLiteral("Auto"));
    w.EnableStatsControls(true);

    // Minimized: unloaded afterwards, its pages saved.
    w.showMinimized();
    w.txtStats[3]->setText(QStringLiteral("added"));
    w.Form_Activate();
    EXPECT_FALSE(StatsWindow::isLoaded());
    EXPECT_EQ(folder.read(page(3)), "added");
}

// The Window menu has six entries. Five of them show the main window or one of the four doubles
// once each; the window's own entry, index 4, does nothing.
TEST_F(StatsWindowTest, WindowMenu)
{
    LinkedWindowDoubles doubles{{WindowKind::Viewer, "viewer"},
                                {WindowKind::Addresses, "adds"},
                                {WindowKind::NymRegistry, "nyms"},
                                {WindowKind::Queue, "queue"}};
    MainWindowDouble main;
    // Links the main window double so its menu entry has a target; it is unlinked again below.
    windowLinks().setMainWindow(&main);
    frmStats &w = StatsWindow::get();
    EXPECT_EQ(w.mnuWin[4]->text(), QStringLiteral("&Stats Book"));
    for (int i = 0; i < 6; ++i)
        w.mnuWin[i]->trigger();
    EXPECT_EQ(main.shows, 1);
    for (WindowKind k : {WindowKind::Viewer, WindowKind::Addresses, WindowKind::NymRegistry, WindowKind::Queue})
        EXPECT_EQ(doubles[k].shows, 1);
    EXPECT_FALSE(w.isVisible()); // its own entry does nothing
    windowLinks().setMainWindow(nullptr);

    // Menus as the user sees them.
    QStringList menus;
    for (QAction *a : w.menuBar()->actions())
        menus.append(a->text());
    EXPECT_EQ(menus, (QStringList{"&File", "&Tools", "&Window"}));
    EXPECT_EQ(w.mnuSaveStats->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
    EXPECT_EQ(w.mnuFinger->shortcut(), QKeySequence(QStringLiteral("Ctrl+F")));
    // Disabled controls take in the File menu, Finger and Close, but the Window menu stays usable.
    w.EnableStatsControls(false);
    EXPECT_FALSE(w.mnuFile->menuAction()->isEnabled());
    EXPECT_FALSE(w.mnuFinger->isEnabled());
    EXPECT_FALSE(w.cmdClose->isEnabled());
    EXPECT_TRUE(w.mnuWindow->menuAction()->isEnabled());
    w.EnableStatsControls(true);
    EXPECT_TRUE(w.mnuFinger->isEnabled());
}

// Closing the window while a command waits on a fetch ends the fetch; the
// window unloads when the command has returned, and saves its pages.
TEST_F(StatsWindowTest, CloseWhileAFetchWaits)
{
    // The finger server is silent and the wait is 20 s, so only the close can end this fetch in
    // time.
    FingerServer silent(FingerServer::Mode::Silent);
    StatsFetch::setFingerPort(silent.port());
    StatsFetch::setFingerWaitMs(20000);
    {
        QPointer<frmStats> w = &StatsWindow::get();
        w->show();
        scriptedDialogs().expectInputBox(QStringLiteral("Finger Address"), QStringLiteral("x@127.0.0.1"));
        QTimer::singleShot(300, w, [w] { w->close(); });
        QElapsedTimer took;
        took.start();
        w->mnuFinger_Click();
        EXPECT_LT(took.elapsed(), 5000);
        EXPECT_FALSE(StatsWindow::isLoaded());
        // Page 2 was saved on unload with the finger heading, even though the fetch never
        // finished.
        EXPECT_TRUE(folder.read(page(2)).startsWith("Finger: x@127.0.0.1\r\n"));
        settleUnload();
        EXPECT_TRUE(w.isNull());
    }

    // The scripted HTTP control serves this test from here on. script.aborted and script.alive
    // show whether the window aborted its transfer and released it.
    HttpScript script;
    ScriptedHttpFactory factory(script);
    script.page(QByteArray(4096, 'n'), 512, 400);
    shared().Settings[SetUpdateURL] = QStringLiteral("http://127.0.0.1/news");
    QPointer<frmStats> w = &StatsWindow::get();
    w->show();
    QTimer::singleShot(300, w, [w] { w->close(); });
    QElapsedTimer took;
    took.start();
    w->cmdCorvix_Click();
    EXPECT_LT(took.elapsed(), 2000);
    EXPECT_TRUE(script.aborted);
    EXPECT_FALSE(StatsWindow::isLoaded());
    EXPECT_TRUE(QFileInfo::exists(folder.file(page(4))));
    settleUnload();
    EXPECT_TRUE(w.isNull());
    // Nothing of the control is left once the window has been deleted.
    EXPECT_FALSE(script.alive);
}

// The program ends (its event loops are told to exit) while a fetch waits:
// the fetch ends, the command returns, and the window unloads and saves.
TEST_F(StatsWindowTest, ProgramEndWhileAFetchWaits)
{
    FingerServer silent(FingerServer::Mode::Silent);
    StatsFetch::setFingerPort(silent.port());
    StatsFetch::setFingerWaitMs(20000);
    HttpScript script;
    ScriptedHttpFactory factory(script);
    script.page(QByteArray(4096, 'n'), 512, 400);
    shared().Settings[SetUpdateURL] = QStringLiteral("http://127.0.0.1/news");

    for (const bool finger : {true, false}) {
        SCOPED_TRACE(finger ? "finger" : "web");
        QPointer<frmStats> w = &StatsWindow::get();
        w->show();
        if (finger)
            scriptedDialogs().expectInputBox(QStringLiteral("Finger Address"), QStringLiteral("x@127.0.0.1"));
        bool returned = false;
        // A zero-delay shot starts the command inside exec, so the command's own wait runs nested
        // in the application loop.
        QTimer::singleShot(0, w, [w, finger, &returned] {
            if (finger)
                w->mnuFinger_Click();
            else
                w->cmdCorvix_Click();
            returned = true;
        });
        // exit at 300 ms asks the running event loops to end, which must also end the fetch's
        // nested wait.
        QTimer::singleShot(300, [] { QCoreApplication::exit(0); });
        QElapsedTimer took;
        took.start();
        QCoreApplication::exec();
        EXPECT_LT(took.elapsed(), 5000);
        // The command finished before exec returned.
        EXPECT_TRUE(returned);
        EXPECT_FALSE(StatsWindow::isLoaded());
        EXPECT_TRUE(QFileInfo::exists(folder.file(page(finger ? 2 : 4))));
        if (finger) {
            EXPECT_TRUE(folder.read(page(2)).startsWith("Finger: x@127.0.0.1\r\n"));
        }
        settleUnload();
        EXPECT_TRUE(w.isNull());
    }
}
