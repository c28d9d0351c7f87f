// The dialog layer: style numbers and results, filters, and the scripted
// double that every test relies on to fail on an unexpected box.
#include "dialogs.h"
#include "scripted_dialogs.h"

#include <gtest/gtest-spi.h>

using namespace morvel;
using morvel::test::scriptedDialogs;

// Checks how style numbers map to the buttons shown and to the default button, and how a file
// dialog filter string is split.
TEST(Dialogs, ButtonsAndDefaults)
{
    EXPECT_EQ(msgBoxButtons(vbOKOnly | vbCritical), QList<int>{vbOK});
    EXPECT_EQ(msgBoxButtons(vbRetryCancel), (QList<int>{vbRetry, vbCancel}));
    EXPECT_EQ(msgBoxButtons(306), (QList<int>{vbAbort, vbRetry, vbIgnore}));
    EXPECT_EQ(msgBoxDefaultButton(306), vbRetry);
    // Adding an icon does not change the default: the second button of Yes/No is No.
    EXPECT_EQ(msgBoxDefaultButton(vbYesNo | vbDefaultButton2 | vbExclamation), vbNo);
    EXPECT_EQ(msgBoxDefaultButton(vbYesNoCancel | vbDefaultButton3), vbCancel);

    // The fields alternate description and pattern, separated by '|', so four fields give two
    // pairs; .second holds the pattern.
    const auto filter = parseDialogFilter("User Data (*.MRV)|*.MRV|All Files (*.*)|*.*");
    ASSERT_EQ(filter.size(), 2);
    EXPECT_EQ(filter.at(1).second, QStringLiteral("*.*"));
}

TEST(ScriptedDialogs, AnswersInOrderAndRecords)
{
    // The expectations are queued in order and answer the boxes one by one; "first" matches the
    // prompt "the first box", so part of the prompt is enough.
    scriptedDialogs().expectMsgBox("first", vbYes).expectInputBox("Name", QString("Ann")).expectOpenFile(std::nullopt);
    EXPECT_EQ(MsgBox("the first box", vbYesNo, "T"), vbYes);
    EXPECT_EQ(InputBox("Name?"), std::optional<QString>("Ann"));
    EXPECT_EQ(dialogs().openFile({}), std::nullopt);
    EXPECT_EQ(scriptedDialogs().shown().size(), 3);
    // Fails if any expected box was not shown, then empties the script for the next test.
    scriptedDialogs().verifyAndReset();
}

TEST(ScriptedDialogs, UnexpectedAndMissingBoxesFail)
{
    // With nothing scripted, any box fails the test; the message gives the title and then the
    // prompt.
    EXPECT_NONFATAL_FAILURE(MsgBox("surprise", vbOKCancel, "Oops"), "unexpected MsgBox \"Oops\": surprise");
    EXPECT_NONFATAL_FAILURE(
        {
            scriptedDialogs().expectMsgBox("one", vbOK);
            MsgBox("another", vbOKCancel, "T");
        },
        "expected MsgBox matching \"one\"");
    EXPECT_NONFATAL_FAILURE(
        {
            scriptedDialogs().expectMsgBox("never", vbOK);
            scriptedDialogs().verifyAndReset();
        },
        "was never shown");
    // Clears whatever the cases above left in the shared double.
    scriptedDialogs().verifyAndReset();
}
