// The registry window driven by real input: its entry boxes follow the
// window's activation without losing what was typed, and each button and
// list row answers a click (a recording double stands where a program or
// the key window would start).
#include "desktop.h"
#include "dos_session.h"
#include "form.h"
#include "frm_keys.h"
#include "frm_nyms.h"
#include "key_listing.h"
#include "linked_windows_double.h"
#include "real_input.h"
#include "recording_desktop.h"
#include "scripted_dialogs.h"
#include "shared_state.h"
#include "temp_folder.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QWindow>

using namespace morvel;
using namespace morvel::test;

namespace {

struct RecordingWaiter final : DOSSessionWaiter {
    QStringList tasks;
    void wait(const DOSSessionWait &session) override { tasks << session.task; }
};

class NymsWindowClicks : public DialogTest {
protected:
    void SetUp() override
    {
        resetSharedState();
        shared().ProgramDir = program.path();
        shared().UserDataPath = program.file(QStringLiteral("User.MRV"));
        for (int r = 0; r < 2; ++r) {
            shared().NymTable[r] = {QString("n%1@x").arg(r), QString("pw%1").arg(r), QString("0x%1").arg(r),
                                    QString("/b/%1.nbk").arg(r), "True", "False", "False"};
            shared().NymConvPass[r] = {QString("cur%1").arg(r), QString("prior%1").arg(r)};
        }
        shared().KeyRingName = NoAutoRing; // the key window lists what it has stored
        setDesktop(&desk);
        setDOSSessionWaiter(&waiter);
    }
    void TearDown() override
    {
        NymsWindow::unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        windowLinks().clear();
        setModalDriver(nullptr);
        setDOSSessionWaiter(nullptr);
        setDesktop(nullptr);
        DialogTest::TearDown();
    }
    frmNyms &open()
    {
        frmNyms &w = NymsWindow::get();
        EXPECT_TRUE(showForInput(w));
        return w;
    }
    static bool entriesEnabled(frmNyms &w)
    {
        return w.txtAccount[0]->isEnabled() && w.txtConvPass[0]->isEnabled() && w.optSend[1]->isEnabled()
               && w.cmdUpdate->isEnabled();
    }
    TempFolder program;
    RecordingDesktop desk;
    RecordingWaiter waiter;
};

TEST_F(NymsWindowClicks, BoxesFollowTheActiveWindowAndKeepWhatWasTyped)
{
    frmNyms &w = open();
    clickRow(w.lstNyms, 1);
    ASSERT_EQ(w.txtAccount[0]->text(), QStringLiteral("n1@x"));
    ASSERT_TRUE(entriesEnabled(w));
    w.txtAccount[0]->setFocus();
    QTest::keyClick(w.txtAccount[0], Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(w.txtAccount[0], QStringLiteral("typed@x"));
    clickBox(w.chkShowPass);
    click(w.txtConvPass[0]->viewport());
    QTest::keyClick(w.txtConvPass[0], Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(w.txtConvPass[0], QStringLiteral(" more"));

    // A message box of the window takes the activation: the boxes are off.
    QMessageBox box(QMessageBox::Information, QStringLiteral("Note"), QStringLiteral("A note"), QMessageBox::Ok, &w);
    box.open();
    box.activateWindow(); // as the desktop does with a new box
    ASSERT_TRUE(waitForEvents([&] { return QGuiApplication::focusWindow() == box.windowHandle(); }, 3000));
    EXPECT_FALSE(entriesEnabled(w));
    EXPECT_FALSE(w.cmdExport->isEnabled());
    QTest::keyClick(&box, Qt::Key_Return);
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    // Back: on again, and nothing typed was lost.
    EXPECT_TRUE(entriesEnabled(w));
    EXPECT_EQ(w.txtAccount[0]->text(), QStringLiteral("typed@x"));
    EXPECT_TRUE(w.txtConvPass[0]->toPlainText().endsWith(QStringLiteral(" more")));
    EXPECT_FALSE(w.cmdUpDown[1]->isEnabled()); // the last row
    EXPECT_TRUE(w.cmdUpDown[0]->isEnabled());

    // Another window active: off; the registry active again: on.
    QWidget other;
    ASSERT_TRUE(showForInput(other));
    EXPECT_FALSE(entriesEnabled(w));
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    EXPECT_TRUE(entriesEnabled(w));
    EXPECT_EQ(w.txtAccount[0]->text(), QStringLiteral("typed@x"));

    // Update stores what was typed.
    click(w.cmdUpdate);
    EXPECT_EQ(shared().NymTable[1][0], QStringLiteral("typed@x"));
}

TEST_F(NymsWindowClicks, EveryButtonAnswersTheUser)
{
    QStringList modal;
    setModalDriver([&](FormBase &form) {
        modal << form.widget()->windowTitle();
        if (auto *keys = dynamic_cast<frmKeys *>(&form))
            keys->cmdOK_Click(1);
    });
    frmNyms &w = open();
    clickRow(w.lstNyms, 0);
    EXPECT_EQ(w.txtAccount[0]->text(), QStringLiteral("n0@x"));

    click(w.cmdUpDown[1]); // down
    EXPECT_EQ(shared().NymTable[1][0], QStringLiteral("n0@x"));
    EXPECT_EQ(w.lstNyms->currentRow(), 1);
    click(w.cmdUpDown[0]); // up
    EXPECT_EQ(shared().NymTable[0][0], QStringLiteral("n0@x"));

    clickBox(w.chkShowPass);
    EXPECT_EQ(w.txtAccount[1]->echoMode(), QLineEdit::Normal);
    click(w.cmdClear[0]);
    EXPECT_TRUE(w.txtConvPass[0]->toPlainText().isEmpty());
    clickBox(w.optSend[2]);
    EXPECT_TRUE(w.optSend[2]->isChecked());
    click(w.cmdUpdate);
    EXPECT_EQ(shared().NymTable[0][6], QStringLiteral("True"));
    EXPECT_TRUE(shared().NymConvPass[0][0].isEmpty());

    click(w.cmdNew);
    EXPECT_EQ(w.lstNyms->count(), 3);
    EXPECT_TRUE(w.txtAccount[0]->text().isEmpty());
    scriptedDialogs().expectMsgBox(QStringLiteral("Confirm Delete"), vbOK);
    click(w.cmdDelete);
    EXPECT_EQ(w.lstNyms->count(), 2);

    clickRow(w.lstNyms, 0);
    click(w.cmdFindKey);
    EXPECT_EQ(modal.size(), 1); // the key window
    click(w.cmdMakeKey);
    EXPECT_EQ(waiter.tasks.size(), 1); // the key maker's session
    scriptedDialogs().expectMsgBox(QStringLiteral("Update DEC.INI"), vbNo);
    click(w.cmdExport);
    click(w.cmdExit);
    EXPECT_FALSE(w.isVisible());
}

// The registry dragged by the user (a window manager's move, reported with
// its frame) and left by its Exit button, then unloaded hidden at program
// end, keeps the place it was dragged to, and the profile is marked changed
// so that the place is written; the next session opens it there.
TEST_F(NymsWindowClicks, ExitAndProgramEndKeepTheDraggedPlace)
{
    const QMargins frame(1, 21, 1, 4);
    setFrameSource([&frame](const QWidget &w) { return w.isVisible() ? frame : QMargins(); });
    shared().UserDataChanged = false;
    frmNyms &w = open();
    const QSize size = w.size();
    w.setGeometry(QRect(QPoint(21, 171), size)); // dragged: the frame at 20,150
    QCoreApplication::processEvents();
    click(w.cmdExit);
    EXPECT_FALSE(w.isVisible());
    ASSERT_TRUE(NymsWindow::unload(vbFormOwner));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(shared().PosNyms, (std::array<qint32, 2>{toTwips(20), toTwips(150)}));
    EXPECT_TRUE(shared().UserDataChanged);

    frmNyms &again = open();
    QTest::qWait(300);
    EXPECT_EQ(again.outerGeometry().topLeft(), QPoint(20, 150));
    EXPECT_EQ(again.geometry().topLeft(), QPoint(21, 171));
    setFrameSource({});
}

// First use on a fresh profile: the registry, placed by the window manager
// with a frame reported late, is dragged (the window manager's report, not a
// move of its own) and left by Exit; the window manager lets the hidden
// window go and keeps no place for it. Opened again it is where it was
// left, and the next session opens it there.
TEST_F(NymsWindowClicks, DraggedOnAFreshProfileComesBackWhereItWasLeft)
{
    const QMargins frame(1, 20, 1, 5);
    QMargins reported;
    setFrameSource([&reported](const QWidget &) { return reported; });
    shared().UserDataChanged = false;
    frmNyms &w = open();
    QTest::qWait(300);
    reported = frame;
    QTest::qWait(200);
    const QPoint firstPlace = w.geometry().topLeft();
    const QPoint left(31, 100); // the outer frame's corner
    w.windowHandle()->setGeometry(QRect(left + QPoint(1, 20), w.size()));
    QTest::qWait(50);
    ASSERT_EQ(w.outerGeometry().topLeft(), left);

    click(w.cmdExit);
    ASSERT_FALSE(w.isVisible());
    reported = {};
    w.windowHandle()->setGeometry(QRect(firstPlace, w.size()));
    reported = frame;
    open();
    QTest::qWait(200);
    EXPECT_EQ(w.outerGeometry().topLeft(), left);
    EXPECT_EQ(shared().PosNyms, (std::array<qint32, 2>{toTwips(31), toTwips(100)}));
    EXPECT_TRUE(shared().UserDataChanged);

    ASSERT_TRUE(NymsWindow::unload(vbFormControlMenu));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    reported = {};
    frmNyms &next = open();
    QTest::qWait(300);
    reported = frame;
    QTest::qWait(300);
    EXPECT_EQ(next.outerGeometry().topLeft(), left);
    setFrameSource({});
}

} // namespace
