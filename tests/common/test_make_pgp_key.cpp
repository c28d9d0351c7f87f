// Create PGP Key: the session it starts, the Retry/Cancel question while
// another session runs, and the lock free afterwards, also after an error.
#include "make_pgp_key.h"
#include "recording_desktop.h"
#include "scripted_dialogs.h"
#include "shared_state.h"
#include "temp_folder.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace morvel;
using morvel::test::RecordingDesktop;
using morvel::test::scriptedDialogs;
using morvel::test::TempFolder;

namespace {
// The wait box: the key generation ends when the worker writes the marker.
class MarkerWaiter final : public DOSSessionWaiter {
public:
    // Every wait request, in order.
    QList<DOSSessionWait> waits;
    // The lock file name in shared state while the session runs, which is cleared again once the
    // session has ended.
    QString lockWhileWaiting;
    void wait(const DOSSessionWait &session) override
    {
        waits.append(session);
        lockWhileWaiting = shared().DOSTagFile;
        // Writing the marker before polling makes the poll find the session finished, so the wait
        // returns at once.
        QFile(dosMarkerPath()).open(QIODevice::WriteOnly);
        pollDOSSession();
    }
};

// The PGP command is fixed so the text sent to the worker's standard input can be compared
// exactly.
class MakePGPKeyTest : public morvel::test::DialogTest {
protected:
    void SetUp() override
    {
        resetSharedState();
        shared().ProgramDir = folder.path();
        shared().Settings[SetPGPCommand] = QStringLiteral("pgp +armorlines=0");
        setDOSSessionWaiter(&waiter);
    }
    void TearDown() override
    {
        setDOSSessionWaiter(nullptr);
        DialogTest::TearDown();
    }
    TempFolder folder;
    MarkerWaiter waiter;
};
} // namespace

TEST_F(MakePGPKeyTest, StartsThePGPKeyGenerationInAVisibleWindow)
{
    RecordingDesktop desk;
    EXPECT_EQ(MakePGPKey(), DOSSessionOutcome::Finished);
    ASSERT_EQ(desk.started.size(), 1);
    const StartRequest &s = desk.started[0];
    EXPECT_EQ(s.program, folder.file(QStringLiteral("MRVWin.pif")));
    EXPECT_EQ(s.windowStyle, vbNormalFocus);
    // The lock name is the 8-character session tag plus ".TAG", and that tag is also sent to the
    // worker.
    const QString tag = waiter.lockWhileWaiting.left(8);
    EXPECT_EQ(waiter.lockWhileWaiting, tag + QStringLiteral(".TAG"));
    // Worker input: "P", then the tag, then the configured command followed by " -kg".
    EXPECT_EQ(s.standardInput, "P" + tag.toUtf8() + "pgp +armorlines=0 -kg");
    EXPECT_EQ(waiter.waits.last().task, QStringLiteral("PGP: Creating Key"));
    EXPECT_TRUE(shared().DOSTagFile.isEmpty());
}

TEST_F(MakePGPKeyTest, AsksAgainWhileAnotherSessionRunsUntilCancelled)
{
    RecordingDesktop desk;
    shared().DOSTagFile = QStringLiteral("OTHER123.TAG");
    // Retry asks again while the other lock remains, and Cancel ends without starting anything.
    scriptedDialogs().expectMsgBox(QStringLiteral("Another DOS Session is running."), vbRetry);
    scriptedDialogs().expectMsgBox(QStringLiteral("Make PGP Key"), vbCancel);
    EXPECT_EQ(MakePGPKey(), DOSSessionOutcome::Cancelled);
    EXPECT_EQ(scriptedDialogs().last().style, vbRetryCancel);
    EXPECT_TRUE(desk.started.isEmpty());
    // Cancelling leaves the other session's lock in place.
    EXPECT_EQ(shared().DOSTagFile, QStringLiteral("OTHER123.TAG")); // the other session's lock

    // Retry after the other session has ended: the key generation runs.
    struct SessionEndsWhileAsking final : Dialogs {
        int asked = 0;
        int msgBox(const QString &, int, const QString &) override
        {
            if (++asked == 2)
                shared().DOSTagFile.clear();
            return vbRetry;
        }
        std::optional<QString> inputBox(const QString &, const QString &, const QString &, bool) override
        {
            return std::nullopt;
        }
        std::optional<QString> openFile(const FileDialogRequest &) override { return std::nullopt; }
        std::optional<QString> saveFile(const FileDialogRequest &) override { return std::nullopt; }
        std::optional<FontChoice> chooseFont(const FontChoice &) override { return std::nullopt; }
    } boxes;
    setDialogs(&boxes);
    EXPECT_EQ(MakePGPKey(), DOSSessionOutcome::Finished);
    // The scripted dialogs are put back because boxes is destroyed when the test returns.
    setDialogs(&scriptedDialogs());
    EXPECT_EQ(boxes.asked, 2);
    EXPECT_EQ(desk.started.size(), 1);
    EXPECT_TRUE(shared().DOSTagFile.isEmpty());
}

TEST_F(MakePGPKeyTest, AFailedStartIsReportedAndFreesTheLock)
{
    RecordingDesktop desk;
    desk.failStarts = true;
    scriptedDialogs().expectMsgBox(QStringLiteral("An error occurred while creating PGP key."), vbOK);
    // A failed start shows a critical error box, frees the lock and never reaches the wait box.
    EXPECT_EQ(MakePGPKey(), DOSSessionOutcome::StartFailed);
    EXPECT_EQ(scriptedDialogs().last().title, QStringLiteral("Make PGP Key Error"));
    EXPECT_EQ(scriptedDialogs().last().style, vbCritical);
    EXPECT_TRUE(shared().DOSTagFile.isEmpty());
    EXPECT_TRUE(waiter.waits.isEmpty());
}
