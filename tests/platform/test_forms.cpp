// The forms runtime: default instances, the load / activate / query-unload /
// unload order, cancelling a close, Tag, modal show under a test driver,
// twips, and the hourglass.
#include "form.h"
#include "hourglass.h"

#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

using namespace morvel;

namespace {
QStringList events;

class frmProbe : public Form<QDialog> {
public:
    int refuse = 0;
    void Form_Load() override { events << "Load"; }
    void Form_Activate() override { events << "Activate"; }
    void Form_QueryUnload(int &cancel, int mode) override
    {
        events << QStringLiteral("QueryUnload %1").arg(mode);
        cancel = refuse;
    }
    void Form_Unload(int &) override { events << "Unload"; }
};
using Probe = DefaultInstance<frmProbe>;
} // namespace

TEST(Forms, DefaultInstanceLifecycle)
{
    events.clear();
    EXPECT_FALSE(Probe::isLoaded());
    frmProbe &first = Probe::get(); // first touch loads
    EXPECT_TRUE(Probe::isLoaded());
    EXPECT_EQ(&Probe::get(), &first);
    first.Tag = "1";

    first.refuse = 1;
    EXPECT_FALSE(Probe::unload());
    EXPECT_TRUE(Probe::isLoaded());
    first.close(); // the close box asks too
    EXPECT_TRUE(Probe::isLoaded());

    first.refuse = 0;
    EXPECT_TRUE(Probe::unload());
    EXPECT_FALSE(Probe::isLoaded());
    EXPECT_EQ(events, (QStringList{"Load", "QueryUnload 1", "QueryUnload 0", "QueryUnload 1", "Unload"}));

    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    events.clear();
    frmProbe &second = Probe::get(); // touching it again makes a fresh one
    EXPECT_TRUE(second.Tag.isEmpty());
    EXPECT_EQ(events, QStringList{"Load"});
    EXPECT_TRUE(Probe::unload());
}

TEST(Forms, ActivateRunsOnceAfterTheFirstShow)
{
    events.clear();
    frmProbe &f = Probe::get();
    f.show();
    QApplication::processEvents();
    f.hide();
    f.show();
    QApplication::processEvents();
    EXPECT_EQ(events.count("Activate"), 1);
    EXPECT_TRUE(Probe::unload());
}

TEST(Forms, ModalShowUnderADriver)
{
    events.clear();
    frmProbe &f = Probe::get();
    int driven = 0;
    setModalDriver([&](FormBase &form) {
        ++driven;
        form.Tag = "Settings"; // as a dialog hands a request back
    });
    f.showModal();
    setModalDriver({});
    EXPECT_EQ(driven, 1);
    EXPECT_EQ(f.Tag, QStringLiteral("Settings"));
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(events, (QStringList{"Load", "Activate"}));
    EXPECT_TRUE(Probe::unload());
}

TEST(Forms, TwipsAndHourglass)
{
    EXPECT_EQ(toTwips(10), 150);
    EXPECT_EQ(toPixels(1500), 100);
    frmProbe &f = Probe::get();
    f.moveTwips(1500, 3000);
    EXPECT_EQ(f.pos(), QPoint(100, 200));
    EXPECT_TRUE(Probe::unload());

    {
        Hourglass busy;
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

namespace {
class frmPlaced : public Form<QMainWindow> {
public:
    frmPlaced() { menuBar()->addMenu(QStringLiteral("&File")); }
};
using Placed = DefaultInstance<frmPlaced>;

// One run of a program: the form is made, put where the profile says,
// shown, and its place is read back as the profile writer does.
QRect runOnce(const QRect &stored, bool nativeFirst = false)
{
    frmPlaced &f = Placed::get();
    if (nativeFirst)
        f.winId(); // a form whose native window exists before it is placed
    f.setGeometryTwips(stored);
    f.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&f));
    QTest::qWait(300);
    const QRect saved = f.geometryTwips();
    EXPECT_TRUE(Placed::unload());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return saved;
}
} // namespace

// The place saved is the outer frame and is what the next run restores:
// runs that save and restore do not grow the window by its frame.
TEST(Forms, SavedPlaceComesBackTheSameRunAfterRun)
{
    const QRect first(toTwips(40), toTwips(60), toTwips(300), toTwips(250));
    QRect stored = first;
    for (int run = 0; run < 4; ++run) {
        stored = runOnce(stored, run % 2 == 1);
        EXPECT_EQ(stored, first) << "run " << run;
    }
    // The frame is part of the size read back: the client area is smaller.
    frmPlaced &f = Placed::get();
    f.setGeometryTwips(first);
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    const QMargins frame = f.windowHandle()->frameMargins();
    EXPECT_EQ(f.size(), QSize(300 - frame.left() - frame.right(), 250 - frame.top() - frame.bottom()));
    EXPECT_EQ(f.geometry().topLeft(), QPoint(40 + frame.left(), 60 + frame.top()));
    EXPECT_TRUE(Placed::unload());
}

// A stored place off every screen (another monitor, a larger screen) is
// moved back where the whole window, caption and menu bar, is on a screen.
TEST(Forms, PlaceOffEveryScreenIsMovedBack)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    for (const QPoint off : {QPoint(-5000, -4000), QPoint(screen.right() + 400, 20), QPoint(30, -200),
                             QPoint(screen.right() - 100, screen.bottom() - 50)}) {
        const QRect saved = runOnce(QRect(toTwips(off.x()), toTwips(off.y()), toTwips(300), toTwips(250)));
        const QRect outer(toPixels(saved.x()), toPixels(saved.y()), toPixels(saved.width()), toPixels(saved.height()));
        EXPECT_TRUE(screen.contains(outer)) << off.x() << "," << off.y();
        EXPECT_EQ(outer.size(), QSize(300, 250));
    }
    // Larger than the screen: shrunk to it, the caption's corner on it.
    const QRect big = runOnce(QRect(0, 0, toTwips(screen.width() + 500), toTwips(screen.height() + 500)));
    EXPECT_EQ(QRect(toPixels(big.x()), toPixels(big.y()), toPixels(big.width()), toPixels(big.height())), screen);
}

TEST(Forms, FitOnScreensTable)
{
    const QList<QRect> two{QRect(0, 0, 1024, 768), QRect(1024, 0, 1280, 1024)};
    struct Case {
        QRect outer, fitted;
    } cases[] = {
        {QRect(10, 10, 300, 200), QRect(10, 10, 300, 200)},       // inside the first
        {QRect(1100, 900, 300, 100), QRect(1100, 900, 300, 100)}, // inside the second
        {QRect(900, 10, 300, 200), QRect(1024, 10, 300, 200)},    // mostly on the second
        {QRect(-3000, -3000, 300, 200), QRect(0, 0, 300, 200)},   // off every screen: the first
        {QRect(100, -40, 300, 200), QRect(100, 0, 300, 200)},     // caption above the top
        {QRect(50, 50, 1170, 619), QRect(0, 50, 1024, 619)},      // wider than the first
    };
    for (const Case &c : cases)
        EXPECT_EQ(fitOnScreens(c.outer, two), c.fitted) << c.outer.x() << "," << c.outer.y();
    // A minimum larger than the screen keeps the top-left corner on it.
    EXPECT_EQ(fitOnScreens(QRect(200, 300, 900, 700), {QRect(0, 0, 800, 600)}, QSize(1000, 650)),
              QRect(0, 0, 1000, 650));
}

// A frame that the window system reports only some time after the show,
// with no move of the window (a window manager slow to reparent under
// load): the place and size asked are the outer frame's all the same, run
// after run, and a window hidden before it is unloaded reads as it was on
// screen, not as its bare client area.
TEST(Forms, LateFrameIsTakenUpAndAHiddenWindowReadsAsItWas)
{
    const QMargins frame(2, 24, 2, 6);
    QMargins reported;
    setFrameSource([&reported](const QWidget &) { return reported; });
    const QRect asked(toTwips(60), toTwips(90), toTwips(320), toTwips(260));
    QRect stored = asked;
    for (int run = 0; run < 3; ++run) {
        reported = {};
        frmPlaced &f = Placed::get();
        f.setGeometryTwips(stored);
        f.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
        QTest::qWait(400); // past the first check after the show
        reported = frame;  // now, without a move or resize of the window
        QTest::qWait(300);
        EXPECT_EQ(f.geometry(), QRect(62, 114, 316, 230)) << "run " << run;
        f.hide();
        reported = {}; // hidden: the window system forgets the frame
        stored = f.geometryTwips();
        EXPECT_EQ(stored, asked) << "run " << run;
        EXPECT_TRUE(Placed::unload());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    setFrameSource({});
}

// The window's own frame geometry may lag behind the frame reported (it is
// taken up only at the next move): what is read is the client area with
// the reported frame around it, so the size read is the size asked.
TEST(Forms, OuterFrameReadFromTheReportedFrame)
{
    const QMargins frame(1, 20, 1, 5);
    setFrameSource([&frame](const QWidget &w) { return w.isVisible() ? frame : QMargins(); });
    frmPlaced &f = Placed::get();
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    f.setGeometryTwips(QRect(toTwips(100), toTwips(150), toTwips(463), toTwips(491)));
    EXPECT_EQ(f.geometry(), QRect(101, 170, 461, 466));
    EXPECT_EQ(f.outerGeometry(), QRect(100, 150, 463, 491));
    // A move and a resize as a window manager makes them, then hidden.
    f.setGeometry(QRect(201, 120, 400, 300));
    QCoreApplication::processEvents();
    f.hide();
    EXPECT_EQ(f.geometryTwips(), QRect(toTwips(200), toTwips(100), toTwips(402), toTwips(325)));
    EXPECT_TRUE(Placed::unload());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    setFrameSource({});
}

// First use on a fresh profile: the form has no place of its own, so the
// window manager places it, reports its frame late, and the user's drag
// reaches the form as the window system's report of a new place (a
// configure event), never as a move of the form's own. While the window is
// hidden the window manager keeps no place for it and would put it where it
// first placed it. Shown again, it is at the frame it was left at; that
// frame is what is stored, and the next run opens there.
TEST(Forms, DraggedWindowComesBackWhereItWasLeftTheFirstTimeToo)
{
    const QMargins frame(1, 20, 1, 5);
    QMargins reported;
    setFrameSource([&reported](const QWidget &) { return reported; });
    frmPlaced &f = Placed::get();
    f.resize(340, 280);
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    QTest::qWait(300);
    reported = frame; // the frame comes late, without a move
    QTest::qWait(200);
    const QRect firstClient = f.geometry();

    // The drag, as the window manager reports it.
    const QRect dragged(234, 251, 342, 305); // outer frame
    f.windowHandle()->setGeometry(dragged - frame);
    QTest::qWait(50);
    ASSERT_EQ(f.geometry(), dragged - frame);
    EXPECT_EQ(f.outerGeometry(), dragged);

    for (int use = 0; use < 2; ++use) {
        f.hide();
        reported = {};
        EXPECT_EQ(f.outerGeometry(), dragged) << "use " << use;
        // Let go by the window manager: the window system holds the first place.
        f.windowHandle()->setGeometry(QRect(firstClient.topLeft(), f.size()));
        reported = frame;
        f.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
        QTest::qWait(200);
        EXPECT_EQ(f.outerGeometry(), dragged) << "use " << use;
        EXPECT_EQ(f.geometry(), dragged - frame) << "use " << use;
    }

    const QRect stored = f.geometryTwips();
    EXPECT_EQ(stored, QRect(toTwips(234), toTwips(251), toTwips(342), toTwips(305)));
    EXPECT_TRUE(Placed::unload());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    reported = {};
    frmPlaced &next = Placed::get();
    next.setGeometryTwips(stored);
    next.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&next));
    QTest::qWait(300);
    reported = frame;
    QTest::qWait(300);
    EXPECT_EQ(next.outerGeometry(), dragged);
    EXPECT_EQ(next.geometry(), dragged - frame);
    EXPECT_TRUE(Placed::unload());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    setFrameSource({});
}
