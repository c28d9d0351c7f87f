// Defaults of the shared state and what a reset and "Load User Data" clear.
#include "shared_state.h"

#include <gtest/gtest.h>

using namespace morvel;

TEST(SharedState, DefaultsAtStartUpAndOnLoad)
{
    // A reset first, then ProgramDir, because the StartUp defaults build their folders from it:
    // Books, NymBooks and Queue land under "/opt/mrv", and Settings[2] is that folder itself.
    resetSharedState();
    shared().ProgramDir = "/opt/mrv";
    putDefaults(DefaultsFor::StartUp);
    const SharedState &s = shared();
    EXPECT_EQ(s.Settings[0], QStringLiteral("/opt/mrv/Books"));
    EXPECT_EQ(s.Settings[1], QStringLiteral("/opt/mrv/NymBooks"));
    EXPECT_EQ(s.Settings[2], QStringLiteral("/opt/mrv"));
    EXPECT_EQ(s.Settings[3], QStringLiteral("zapfile /3"));
    EXPECT_EQ(s.Settings[4], QStringLiteral("pgp +armorlines=0"));
    EXPECT_EQ(s.Settings[17], QStringLiteral("/opt/mrv/Queue"));
    EXPECT_EQ(s.IntSettings[0], 1);
    EXPECT_EQ(s.AddressList[0], QString(QChar(0)));
    EXPECT_EQ(s.Options[24], QStringLiteral("0"));
    EXPECT_EQ(s.Options[25], QStringLiteral(">"));

    // These values are planted before clearProfileState so the checks below can show which ones a
    // profile load keeps. The message-list entry stays, while the nym secret and the key listing
    // are cleared.
    shared().MsgLists[4][0] = "kept";
    shared().NymTable[3][1] = "secret";
    shared().KeyLines = {"a"};
    shared().KeyLineCount = 1;
    clearProfileState();
    putDefaults(DefaultsFor::LoadUserData);
    // Options[24] gets a different default on LoadUserData than the "0" it gets at StartUp.
    EXPECT_EQ(s.Options[24], QStringLiteral("-2147483640"));
    EXPECT_EQ(s.MsgLists[4][0], QStringLiteral("kept"));
    EXPECT_TRUE(s.NymTable[3][1].isEmpty());
    EXPECT_TRUE(s.KeyLines.isEmpty());
    EXPECT_EQ(s.KeyLineCount, 0);

    // A full reset empties even the values that a profile load keeps.
    resetSharedState();
    EXPECT_TRUE(shared().Settings[0].isEmpty());
    EXPECT_TRUE(shared().MsgLists[4][0].isEmpty());
}
