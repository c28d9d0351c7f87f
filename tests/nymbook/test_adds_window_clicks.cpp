// The address list window driven by real input: typing in the list, then
// a click on Update or Cancel.
#include "form.h"
#include "frm_adds.h"
#include "linked_windows_double.h"
#include "real_input.h"
#include "scripted_dialogs.h"
#include "shared_state.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QWindow>

using namespace morvel;
using namespace morvel::test;

namespace {

class AddsWindowClicks : public DialogTest {
protected:
    void SetUp() override
    {
        resetSharedState();
        shared().AddressList[0] = QStringLiteral("a@x");
        shared().AddressList[1] = AddressListEnd;
    }
    void TearDown() override
    {
        AddsWindow::unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        windowLinks().clear();
        DialogTest::TearDown();
    }
};

TEST_F(AddsWindowClicks, TypedAddressesAreStoredByUpdateAndDroppedByCancel)
{
    frmAdds &w = AddsWindow::get();
    ASSERT_TRUE(showForInput(w));
    click(w.txtAdds->viewport());
    QTest::keyClick(w.txtAdds, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(w.txtAdds, QStringLiteral("b@x"));
    click(w.cmdUpdate);
    EXPECT_EQ(shared().AddressList[0], QStringLiteral("a@x"));
    EXPECT_EQ(shared().AddressList[1], QStringLiteral("b@x"));
    EXPECT_TRUE(shared().UserDataChanged);
    EXPECT_FALSE(w.isVisible());

    ASSERT_TRUE(showForInput(w));
    click(w.txtAdds->viewport());
    QTest::keyClicks(w.txtAdds, QStringLiteral("typed@x"));
    QTest::keyClick(w.txtAdds, Qt::Key_Return);
    click(w.cmdCancel);
    EXPECT_FALSE(AddsWindow::isLoaded());
    EXPECT_EQ(shared().AddressList[0], QStringLiteral("a@x"));
    EXPECT_EQ(shared().AddressList[1], QStringLiteral("b@x"));
}

// Three sessions under a window manager whose frame comes late: the
// window opens at the outer frame stored, and Update, Cancel and the end of
// the program (the window hidden by Update before) store that same frame.
// A place the user moved and resized to is stored and marks the profile as
// changed, even when nothing else changed.
TEST_F(AddsWindowClicks, UpdateCancelAndProgramEndKeepTheOuterFrame)
{
    const QMargins frame(1, 21, 1, 4);
    QMargins reported;
    setFrameSource([&reported](const QWidget &) { return reported; });
    const std::array<qint32, 4> first{toTwips(100), toTwips(150), toTwips(463), toTwips(491)};
    shared().PosAddr = first;
    for (int session = 0; session < 3; ++session) {
        shared().UserDataChanged = false;
        reported = {};
        frmAdds &w = AddsWindow::get();
        ASSERT_TRUE(showForInput(w));
        QTest::qWait(300);
        reported = frame; // reparented late, without a move
        QTest::qWait(300);
        EXPECT_EQ(w.geometry(), QRect(101, 171, 461, 466)) << "session " << session;
        for (const QWidget *c : {static_cast<QWidget *>(w.txtAdds), static_cast<QWidget *>(w.cmdUpdate),
                                 static_cast<QWidget *>(w.cmdCancel)})
            EXPECT_TRUE(w.rect().contains(c->geometry()));
        if (session == 1) {
            click(w.cmdCancel);
        } else {
            click(w.cmdUpdate);
            reported = {};
            EXPECT_TRUE(AddsWindow::unload(vbFormOwner));
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(shared().PosAddr, first) << "session " << session;
        if (session == 1)
            EXPECT_FALSE(shared().UserDataChanged); // the place is the one stored
    }

    shared().UserDataChanged = false;
    reported = frame;
    frmAdds &w = AddsWindow::get();
    ASSERT_TRUE(showForInput(w));
    w.setGeometry(QRect(201, 121, 500, 400)); // the user's drag and resize
    QCoreApplication::processEvents();
    click(w.cmdCancel);
    EXPECT_EQ(shared().PosAddr, (std::array<qint32, 4>{toTwips(200), toTwips(100), toTwips(502), toTwips(425)}));
    EXPECT_TRUE(shared().UserDataChanged);
    setFrameSource({});
}

// First use on a fresh profile (no place stored): the window manager
// places the window, reports its frame late, and the user's drag and resize
// come as its reports (configure events), not as moves of the window's own.
// Update hides the window, and the window manager lets it go, keeping no
// place for it. Opened again, it is at the frame it was left at; Cancel
// stores that frame and the next session opens there.
TEST_F(AddsWindowClicks, DraggedOnAFreshProfileComesBackWhereItWasLeft)
{
    const QMargins frame(1, 20, 1, 5);
    QMargins reported;
    setFrameSource([&reported](const QWidget &) { return reported; });
    shared().UserDataChanged = false;
    frmAdds &w = AddsWindow::get();
    ASSERT_TRUE(showForInput(w));
    QTest::qWait(300);
    reported = frame;
    QTest::qWait(200);
    const QPoint firstPlace = w.geometry().topLeft();
    const QRect left(234, 251, 512, 427);
    w.windowHandle()->setGeometry(left - frame);
    QTest::qWait(50);
    ASSERT_EQ(w.geometry(), left - frame);

    click(w.cmdUpdate);
    ASSERT_FALSE(w.isVisible());
    reported = {};
    w.windowHandle()->setGeometry(QRect(firstPlace, w.size()));
    reported = frame;
    ASSERT_TRUE(showForInput(w));
    QTest::qWait(200);
    EXPECT_EQ(w.outerGeometry(), left);
    for (const QWidget *c : {static_cast<QWidget *>(w.txtAdds), static_cast<QWidget *>(w.cmdCancel)})
        EXPECT_TRUE(w.rect().contains(c->geometry()));

    click(w.cmdCancel);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(shared().PosAddr, (std::array<qint32, 4>{toTwips(234), toTwips(251), toTwips(512), toTwips(427)}));
    EXPECT_TRUE(shared().UserDataChanged);
    reported = {};
    frmAdds &next = AddsWindow::get();
    ASSERT_TRUE(showForInput(next));
    QTest::qWait(300);
    reported = frame;
    QTest::qWait(300);
    EXPECT_EQ(next.outerGeometry(), left);
    setFrameSource({});
}

} // namespace
