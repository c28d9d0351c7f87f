// The main window's Window menu over the real windows: each entry shows its
// window (made on first use, never a second one), restores a minimised one
// and leaves a maximised statistics window maximised. The queue window is
// reached through its link (a recording double here).
#include "frm_adds.h"
#include "frm_main.h"
#include "frm_nyms.h"
#include "frm_stats.h"
#include "frm_viewer.h"
#include "linked_windows_double.h"
#include "scripted_dialogs.h"
#include "shared_state.h"
#include "temp_folder.h"

#include <QTest>

using namespace morvel;
using morvel::test::TempFolder;

namespace {

class WindowMenuTest : public morvel::test::DialogTest {
protected:
    void SetUp() override
    {
        resetSharedState();
        shared().ProgramDir = folder.path();
        WindowLinks &links = windowLinks();
        links.registerWindow(WindowKind::Viewer, defaultInstanceAccess<Viewer>());
        links.registerWindow(WindowKind::Addresses, defaultInstanceAccess<AddsWindow>());
        links.registerWindow(WindowKind::NymRegistry, defaultInstanceAccess<NymsWindow>());
        links.registerWindow(WindowKind::Stats, defaultInstanceAccess<StatsWindow>());
    }
    void TearDown() override
    {
        Viewer::unload();
        AddsWindow::unload();
        NymsWindow::unload();
        StatsWindow::unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DialogTest::TearDown();
    }

    TempFolder folder;
    // Registers the queue's double; forgets every registration at the end.
    morvel::test::LinkedWindowDoubles queue{{WindowKind::Queue, "frmQueue"}};
    frmMain main;
};

QWidget *windowOf(int index)
{
    switch (index) {
    case 1: return Viewer::peek();
    case 2: return AddsWindow::peek();
    case 3: return NymsWindow::peek();
    case 4: return StatsWindow::peek();
    default: return nullptr;
    }
}

} // namespace

TEST_F(WindowMenuTest, EachEntryShowsItsOneWindowRestoredWhenMinimised)
{
    for (int index = 1; index <= 4; ++index) {
        SCOPED_TRACE(index);
        ASSERT_EQ(windowOf(index), nullptr);
        main.mnuWin[index]->trigger();
        QWidget *w = windowOf(index);
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->isVisible());

        w->setWindowState(Qt::WindowMinimized);
        main.mnuWin[index]->trigger();
        EXPECT_EQ(windowOf(index), w); // the same window, not a second one
        EXPECT_FALSE(w->isMinimized());
        EXPECT_TRUE(w->isVisible());
    }
    // A maximised statistics window is only brought forward.
    StatsWindow::get().setWindowState(Qt::WindowMaximized);
    main.mnuWin[4]->trigger();
    EXPECT_TRUE(StatsWindow::get().isMaximized());

    main.mnuWin[5]->trigger();
    EXPECT_EQ(queue[WindowKind::Queue].shows, 1);
    // The main window's own entry shows it, restored when minimised.
    main.setWindowState(Qt::WindowMinimized);
    main.mnuWin[0]->trigger();
    EXPECT_FALSE(main.isMinimized());
    EXPECT_TRUE(main.mnuWin[0]->isChecked());
}
