// The forms runtime: default instances, the load / activate / query-unload /
// unload order, cancelling a close, Tag, modal show under a test driver,
// twips, and the hourglass.
#include "form.h"
#include "hourglass.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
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
