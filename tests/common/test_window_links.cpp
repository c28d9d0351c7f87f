// The window links: a kind that is not registered is absent, commands reach
// only loaded windows and never make one, show makes a window on first touch.
#include "linked_windows_double.h"
#include "shared_state.h"

#include <gtest/gtest.h>

using namespace morvel;
using morvel::test::LinkedWindowDoubles;

namespace {

TEST(WindowLinksTest, AbsentKindsDoNothing)
{
    windowLinks().clear();
    EXPECT_FALSE(windowLinks().isRegistered(WindowKind::Queue));
    EXPECT_EQ(windowLinks().get(WindowKind::Queue), nullptr);
    EXPECT_TRUE(windowLinks().unload(WindowKind::Queue));
    windowLinks().show(WindowKind::Queue);
    windowLinks().sendCommand(WindowKind::Queue, u'R');
}

TEST(WindowLinksTest, CommandsShowAndUnload)
{
    LinkedWindowDoubles windows{{WindowKind::MessageBook0, "frmMBook0"}, {WindowKind::MessageBook1, "frmMBook1"}};
    windows[WindowKind::MessageBook0].channel = QStringLiteral("Lima");
    windows[WindowKind::MessageBook1].isLoaded = false;

    windowLinks().sendCommand(WindowKind::MessageBook0, u'M');
    windowLinks().sendCommand(WindowKind::MessageBook1, u'M');
    EXPECT_EQ(windows[WindowKind::MessageBook0].channelLog, QStringList{PartMarker + "MLima"});
    EXPECT_TRUE(windows[WindowKind::MessageBook1].channelLog.isEmpty());
    EXPECT_FALSE(windows[WindowKind::MessageBook1].isLoaded); // a command never makes a window

    windowLinks().show(WindowKind::MessageBook1);
    EXPECT_EQ(windows[WindowKind::MessageBook1].shows, 1);
    EXPECT_TRUE(windows[WindowKind::MessageBook1].isLoaded);

    windows[WindowKind::MessageBook0].refuseUnload = true;
    EXPECT_FALSE(windowLinks().unload(WindowKind::MessageBook0));
    EXPECT_TRUE(windowLinks().unload(WindowKind::MessageBook1));
    EXPECT_EQ(windows.unloadOrder, QStringList{"frmMBook1"});
    EXPECT_EQ(windowLinks().loaded(WindowKind::MessageBook1), nullptr);
}

} // namespace
