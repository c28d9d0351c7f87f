// The main window's layout over a table of sizes, the tab switch, the tool
// tips and the Delete key.
#include "frm_main.h"
#include "linked_windows_double.h"
#include "main_layout.h"
#include "scripted_dialogs.h"
#include "shared_state.h"
#include "temp_folder.h"

#include <QCheckBox>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>

using namespace morvel;
using morvel::test::scriptedDialogs;
using morvel::test::TempFolder;

namespace {

// Every size the rules give, for the check that none is negative.
std::vector<int> sizesOf(const MainLayout &l)
{
    return {l.tabWidth,       l.tabHeight,       l.upperList.width, l.upperList.height, l.lowerListWidth,
            l.lowerListHeight, l.folderWidth,    l.buttonWidth,     l.checkLeft,        l.upperList.left,
            l.buttonTop,       l.progressLeft,   l.openLeft,        l.exitLeft};
}

TEST(MainLayoutRules, SizesFromTheDesignSizeToATinyWindow)
{
    struct Case {
        int width, height;
        int buttonTop, buttonWidth, openLeft, exitLeft, progressTop, progressLeft, listWidth, listLeft;
    };
    const Case cases[] = {
        // The design size: buttons at 6156, the progress bar at 6396 over the
        // status bar from 6372, the message books ending 60 from the tab's edge.
        {3912, 6576, 6156, 1204, 1314, 2568, 6396, 2748, 1842, 2010},
        // Wide and tall (maximised on a large screen).
        {19200, 14400, 13980, 6300, 6410, 12760, 14220, 18036, 9486, 9654},
        // Narrower than the sums: absolute values keep everything positive.
        {300, 6576, 6156, 0, 110, 160, 6396, 864, 36, 204},
        {0, 0, 420, 100, 210, 360, -180, 1164, 114, 174},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        const MainLayout l = layOutMainWindow(c.width, c.height);
        EXPECT_EQ(l.buttonTop, c.buttonTop);
        EXPECT_EQ(l.buttonWidth, c.buttonWidth);
        EXPECT_EQ(l.openLeft, c.openLeft);
        EXPECT_EQ(l.exitLeft, c.exitLeft);
        EXPECT_EQ(l.progressTop, c.progressTop);
        EXPECT_EQ(l.progressLeft, c.progressLeft);
        EXPECT_EQ(l.upperList.width, c.listWidth);
        EXPECT_EQ(l.upperList.left, c.listLeft);
        EXPECT_EQ(l.statusTop, c.height - 204);
        EXPECT_EQ(l.lowerListWidth, l.upperList.width);
        EXPECT_EQ(l.upperLabelLeft, l.upperList.left);
        for (int size : sizesOf(l))
            EXPECT_GE(size, 0);
    }
    // The tab's resulting size (whole pixels) feeds the rules below it.
    const MainLayout l = layOutMainWindow(3912, 6576, [](int t) { return t / 15 * 15; });
    EXPECT_EQ(l.upperList.height, 6120 - 684); // the tab is 6132 twips, 408 whole pixels
    EXPECT_EQ(l.lowerListHeight, 6120 - 2028);
}

class MainLayoutTest : public morvel::test::DialogTest {
protected:
    void SetUp() override
    {
        resetSharedState();
        books.write("Alpha.bk", "MRV_MSGBOOK\r\n");
        shared().Settings[SetBooksFolder] = books.path();
        shared().Settings[SetNymBooksFolder] = nyms.path();
        main.InitBookPanes();
        main.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    }

    // Sizes the window so that its client area below the menu bar has the
    // given size in pixels.
    void resizeClient(int width, int height)
    {
        main.resize(width, height + main.menuBar()->height());
        QCoreApplication::processEvents();
    }

    TempFolder books, nyms;
    frmMain main;
    morvel::test::LinkedWindowDoubles windows{{WindowKind::MessageBook0, "frmMBook0"}};
};

TEST_F(MainLayoutTest, TheWindowPlacesItsControlsByTheRules)
{
    resizeClient(3912 / 15, 6576 / 15);
    ASSERT_EQ(main.centralWidget()->size(), QSize(260, 438));
    // 6156 and 6396 twips, in whole pixels.
    EXPECT_EQ(main.cmdDefault->y(), 410);
    EXPECT_EQ(main.barProgress->y(), 426);
    EXPECT_EQ(main.barStat->geometry(), QRect(0, 424, 260, 13));
    EXPECT_EQ(main.cmdOpen->x() - (main.cmdDefault->x() + main.cmdDefault->width()),
              main.cmdExit->x() - (main.cmdOpen->x() + main.cmdOpen->width()));
    // The message books end 60 twips (4 pixels) from the tab's right edge.
    EXPECT_EQ(main.tabMorvel->width() - (main.filMessage->x() + main.filMessage->width()), 4);
    EXPECT_EQ(main.lblMB->x(), main.filMessage->x());
    EXPECT_EQ(main.dirMessage->width(), main.filTemplates->width());

    // Minimised: nothing moves; restored: laid out again.
    const QRect before = main.cmdExit->geometry();
    main.setWindowState(Qt::WindowMinimized);
    resizeClient(600, 700);
    EXPECT_EQ(main.cmdExit->geometry(), before);
    main.setWindowState(Qt::WindowNoState);
    QCoreApplication::processEvents();
    EXPECT_EQ(main.cmdExit->y(), toPixels(toTwips(main.centralWidget()->height()) - 420));
    EXPECT_NE(main.cmdExit->geometry(), before);

    // A tiny window gives small controls, none with a negative size.
    resizeClient(20, 20);
    for (QWidget *w : main.centralWidget()->findChildren<QWidget *>()) {
        EXPECT_GE(w->width(), 0);
        EXPECT_GE(w->height(), 0);
    }
}

// The tab switch reads the lists again and shows each tab's own controls.
TEST_F(MainLayoutTest, TheTabSwitchShowsTheControlsOfItsTab)
{
    struct Case {
        int tab;
        bool nym;
    };
    for (const Case c : {Case{1, true}, Case{0, false}, Case{1, true}}) {
        books.write(QStringLiteral("New%1.bk").arg(c.tab), "MRV_MSGBOOK\r\n");
        main.tabMorvel->setTab(c.tab);
        for (QWidget *w : std::initializer_list<QWidget *>{main.chkNym, main.lblNB, main.filNymMessage, main.lblNymMB})
            EXPECT_EQ(w->isHidden(), !c.nym);
        for (QWidget *w : std::initializer_list<QWidget *>{main.chkMessage, main.lblMB})
            EXPECT_EQ(w->isHidden(), c.nym);
        EXPECT_FALSE(main.filMessage->findItems(QStringLiteral("New%1.bk").arg(c.tab), Qt::MatchExactly).isEmpty());
    }
}

TEST_F(MainLayoutTest, ToolTipsOnceClearedStayCleared)
{
    const QList<QWidget *> tipped = {main.dirMessage, main.filTemplates, main.filMessage, main.cmdDefault,
                                     main.cmdOpen,    main.cmdExit,      main.chkMessage, main.dirNym,
                                     main.filNym,     main.filNymMessage, main.chkNym};
    main.SetToolTips(1);
    for (QWidget *w : tipped)
        EXPECT_FALSE(w->toolTip().isEmpty());
    EXPECT_EQ(main.filTemplates->toolTip(), QStringLiteral("Choose a Message Template to compose a new message or..."));
    main.SetToolTips(0);
    main.SetToolTips(1);
    for (QWidget *w : tipped)
        EXPECT_TRUE(w->toolTip().isEmpty()) << w->metaObject()->className();
}

// The window sees the Delete key before the list that has the focus.
TEST_F(MainLayoutTest, TheDeleteKeyByItsModifiers)
{
    struct Case {
        Qt::KeyboardModifiers modifiers;
        QString title; // empty: nothing is asked
    };
    const Case cases[] = {
        {Qt::NoModifier, QStringLiteral("Confirm Delete")},
        {Qt::ControlModifier, QStringLiteral("Confirm Delete set of")},
        {Qt::ShiftModifier, QStringLiteral("Confirm Wipe")},
        {Qt::ShiftModifier | Qt::ControlModifier, QStringLiteral("Confirm Wipe set of")},
        {Qt::AltModifier, {}},
        {Qt::AltModifier | Qt::ShiftModifier, {}},
    };
    main.filMessage->setFocus();
    for (const Case &c : cases) {
        main.filMessage->setSelected(0, true);
        const int shown = static_cast<int>(scriptedDialogs().shown().size());
        if (!c.title.isEmpty())
            scriptedDialogs().expectMsgBox(c.title, vbCancel);
        QTest::keyClick(main.filMessage, Qt::Key_Delete, c.modifiers);
        EXPECT_EQ(scriptedDialogs().shown().size(), shown + (c.title.isEmpty() ? 0 : 1));
        if (!c.title.isEmpty()) {
            EXPECT_EQ(scriptedDialogs().last().title, c.title);
        }
        EXPECT_TRUE(books.exists("Alpha.bk"));
    }
}

} // namespace
