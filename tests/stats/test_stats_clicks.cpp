// The Stats Book window driven by real input: the section buttons on a page
// whose sources are web addresses over TLS, the status while a saved page
// is parsed, and a click on each button, tab and menu.
#include "frm_stats.h"
#include "linked_windows_double.h"
#include "main_window_double.h"
#include "real_input.h"
#include "stats_test_support.h"

#include <QStatusBar>
#include <gtest/gtest.h>

using namespace morvel;
using namespace morvel::test;

namespace {

// Drives the single shared Stats window through real mouse and menu input. Each test opens it with
// open() and closes it in TearDown.
class StatsClicks : public StatsTest {
protected:
    void TearDown() override
    {
        // The window is unloaded, and deferred deletions are delivered so it is really gone. The
        // window links are then cleared, so no double registered in this test reaches the next
        // one.
        StatsWindow::unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        windowLinks().clear();
        StatsTest::TearDown();
    }
    // Uses EXPECT rather than ASSERT because the function returns a reference; the test then goes
    // on even if the window could not be shown.
    frmStats &open()
    {
        frmStats &w = StatsWindow::get();
        EXPECT_TRUE(showForInput(w));
        return w;
    }
    // Clicks the centre of the tab's own rectangle, so the click lands on that tab and no other.
    void clickTab(frmStats &w, int tab) { click(w.tabStrip, Qt::LeftButton, {}, w.tabStrip->tabRect(tab).center()); }
    static int caret(frmStats &w, int page) { return w.txtStats[page]->textCursor().position(); }
};

TEST_F(StatsClicks, SectionButtonsFindWebSourcesOverTls)
{
    frmStats &w = open();
    const QString cpunk = QStringLiteral("Updated: x\r\n\r\nhttps://a.example/stats\r\nrows\r\nhttp://b.example/\r\n"
                                         "rows\r\nfinger:c@example\r\nrows\r\n");
    const QString mix = QStringLiteral("Updated: x\r\n\r\nHTTPS://m.example/\r\nrows\r\nhttps://n.example/\r\nrows\r\n");
    w.txtStats[0]->setText(cpunk);
    w.txtStats[1]->setText(mix);
    // Gives the position of a text in the editor, where each line break counts as one character.
    // Carriage returns before the match are removed: "Updated: x\r\n\r\n" is 14 characters but
    // counts as 12.
    const auto at = [](const QString &text, const char *what) {
        return static_cast<int>(text.left(text.indexOf(QLatin1String(what))).remove(u'\r').size());
    };

    clickTab(w, 0);
    // Button 1 moves to the second source heading and button 2 to the third, whether the heading
    // is https, http or finger; button 0 returns to the very start.
    click(w.cmdScroll[1]);
    EXPECT_EQ(caret(w, 0), at(cpunk, "http://b"));
    click(w.cmdScroll[2]);
    EXPECT_EQ(caret(w, 0), at(cpunk, "finger:"));
    click(w.cmdScroll[0]);
    EXPECT_EQ(caret(w, 0), 0);

    clickTab(w, 1);
    ASSERT_EQ(w.Tab(), 1);
    click(w.cmdScroll[1]);
    EXPECT_EQ(caret(w, 1), at(mix, "https://n"));
    // No third source: the view stays at the end.
    click(w.cmdScroll[2]);
    // With no third heading the caret goes to the end of the plain text.
    EXPECT_EQ(caret(w, 1), w.txtStats[1]->toPlainText().size());
}

TEST_F(StatsClicks, UpdateButtonParsesASavedPageAndSaysSo)
{
    QByteArray page = statsFixture("cpunk.txt");
    // First turns CR LF into LF, then every LF into CR LF: "a\r\nb\n" becomes "a\nb\n", then
    // "a\r\nb\r\n". Each line thus ends in exactly one CR LF.
    page.replace("\r\n", "\n").replace("\n", "\r\n");
    const QString saved = folder.write(QStringLiteral("saved.htm"), page);
    // Settings 7 to 12 are cleared so the saved page in setting 7 is the only source fetched.
    for (int i = 7; i <= 12; ++i)
        shared().Settings[i].clear();
    shared().Settings[7] = saved;
    LinkedWindowDoubles doubles{{WindowKind::MessageBook0, "book"}};
    frmStats &w = open();
    QStringList said;
    // Records every status message, since "Accessing" and "Parsing" are replaced before the update
    // ends.
    QObject::connect(w.barStat, &QStatusBar::messageChanged, &w, [&](const QString &text) { said << text; });
    click(w.cmdUpdate);
    // The update button comes back on only when the update is finished, so waiting for it waits
    // for the whole fetch and parse.
    ASSERT_TRUE(runUntil([&] { return w.cmdUpdate->isEnabled(); }));
    EXPECT_TRUE(said.contains(QStringLiteral("Accessing ") + saved + QStringLiteral(" (Click Here to Abort)")));
    EXPECT_TRUE(said.contains(QStringLiteral("Parsing ") + saved));
    EXPECT_TRUE(w.txtStats[0]->Text().contains(saved));
}

TEST_F(StatsClicks, EveryButtonTabAndMenuAnswersTheUser)
{
    MainWindowDouble main;
    windowLinks().setMainWindow(&main);
    LinkedWindowDoubles doubles{{WindowKind::Addresses, "adds"}};
    shared().Settings[SetUpdateURL] = QStringLiteral("not a web address");
    frmStats &w = open();
    // Visits the tabs from the last to the first, so each click moves away from the tab that is
    // current.
    for (int tab = 5; tab >= 0; --tab) {
        clickTab(w, tab);
        EXPECT_EQ(w.Tab(), tab);
    }
    clickTab(w, 4);
    click(w.cmdCorvix);
    EXPECT_EQ(w.barStat->currentMessage(), QStringLiteral("Invalid URL: not a web address"));

    for (QMenu *menu : {w.mnuFile, w.mnuTools, w.mnuWindow}) {
        ASSERT_TRUE(openMenu(w.menuBar(), menu)) << menu->title().toStdString();
        closePopups();
    }
    // The finger input box is answered with a cancel, so no finger query runs.
    scriptedDialogs().expectInputBox(QStringLiteral("Finger Address"), std::nullopt);
    ASSERT_TRUE(chooseFromMenuBar(w.menuBar(), w.mnuTools, w.mnuFinger));
    shared().Settings[15].clear(); // the Cypherpunk keys source
    scriptedDialogs().expectMsgBox(QStringLiteral("URL Not Specified"), vbOK);
    ASSERT_TRUE(chooseFromMenuBar(w.menuBar(), w.mnuTools, w.mnuUpdateCPunk));
    // The box is scripted before setting 13 is cleared; only the Mix update that follows should
    // raise it.
    scriptedDialogs().expectMsgBox(QStringLiteral("Settings Not Specified"), vbOK);
    shared().Settings[13].clear(); // the Mixmaster list source
    ASSERT_TRUE(chooseFromMenuBar(w.menuBar(), w.mnuTools, w.mnuUpdateMix));
    ASSERT_TRUE(chooseFromMenuBar(w.menuBar(), w.mnuWindow, w.mnuWin[0]));
    EXPECT_EQ(main.shows, 1);
    ASSERT_TRUE(chooseFromMenuBar(w.menuBar(), w.mnuWindow, w.mnuWin[2]));
    EXPECT_EQ(doubles[WindowKind::Addresses].shows, 1);
    // Cancelling the abort confirmation keeps the window open for the menus that follow.
    scriptedDialogs().expectMsgBox(QStringLiteral("Confirm Abort"), vbCancel);
    ASSERT_TRUE(chooseFromMenuBar(w.menuBar(), w.mnuFile, w.mnuAbort));
    ASSERT_TRUE(chooseFromMenuBar(w.menuBar(), w.mnuFile, w.mnuSaveStats));
    // Saving writes page 0 as stats.zm0 in the test folder.
    EXPECT_TRUE(folder.exists(QStringLiteral("stats.zm0")));
    click(w.cmdClose);
    EXPECT_FALSE(w.isVisible());
}

} // namespace
