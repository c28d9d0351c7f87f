// The runner's side of a DOS session and its wait box: the argument string
// and how it is handed over, the lock, the poll step, and Abort stopping the
// real worker before the lock is free.
#include "dos_session.h"
#include "frm_dos_session.h"
#include "recording_desktop.h"
#include "scripted_dialogs.h"
#include "shared_state.h"
#include "temp_folder.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>

using namespace morvel;
using morvel::test::RecordingDesktop;
using morvel::test::scriptedDialogs;
using morvel::test::TempFolder;

namespace {

// Plays the wait box: records what it was given and what the lock held, and
// lets the worker "finish" by creating the marker.
class FakeWaiter final : public DOSSessionWaiter {
public:
    // When false the marker never appears, and the single poll leaves the session unfinished.
    bool writeMarker = true;
    QList<DOSSessionWait> waits;
    // The lock file name as it stood during the wait: the session's tag followed by ".TAG".
    QString lockWhileWaiting;
    void wait(const DOSSessionWait &session) override
    {
        waits.append(session);
        lockWhileWaiting = shared().DOSTagFile;
        if (writeMarker)
            QFile(dosMarkerPath()).open(QIODevice::WriteOnly);
        pollDOSSession();
    }
};

// The temporary folder is the program folder. The fake waiter stands in for the wait box, and the
// wait box is unloaded after each test.
class DOSSessionTest : public morvel::test::DialogTest {
protected:
    void SetUp() override
    {
        resetSharedState();
        shared().ProgramDir = folder.path();
        setDOSSessionWaiter(&waiter);
        setModalDriver({});
    }
    void TearDown() override
    {
        setDOSSessionWaiter(nullptr);
        setModalDriver({});
        DOSSessionBox::unload();
        DialogTest::TearDown();
    }
    TempFolder folder;
    FakeWaiter waiter;
};

} // namespace

TEST_F(DOSSessionTest, StartsTheLauncherWithTheStringOnStandardInput)
{
    struct Case {
        QString pif;
        int style;
    };
    // Runs once with each launcher and checks the window style that goes with it.
    for (const Case &c : {Case{MinimizedPif, vbMinimizedFocus}, Case{WindowedPif, vbNormalFocus}}) {
        RecordingDesktop desk;
        DOSSessionRequest request;
        request.pif = c.pif;
        request.mode = u'D';
        request.command = QStringLiteral("zapfile /3 /w/A.TMP");
        request.task = QStringLiteral("Wiping File /w/A.TMP");
        EXPECT_EQ(RunDOSSession(request), DOSSessionOutcome::Finished);
        ASSERT_EQ(desk.started.size(), 1);
        const StartRequest &s = desk.started[0];
        EXPECT_EQ(s.program, folder.file(c.pif));
        EXPECT_TRUE(s.arguments.isEmpty());
        EXPECT_EQ(s.workingDirectory, folder.path());
        EXPECT_EQ(s.windowStyle, c.style);
        // The tag is the lock name's first eight characters. For a lock "AB12CD34.TAG" the input
        // would be "DAB12CD34zapfile /3 /w/A.TMP", the mode letter first.
        const QString tag = waiter.lockWhileWaiting.left(8);
        EXPECT_EQ(waiter.lockWhileWaiting, tag + QStringLiteral(".TAG"));
        // No blank between the tag and the command.
        EXPECT_EQ(s.standardInput, "D" + tag.toUtf8() + "zapfile /3 /w/A.TMP");
        EXPECT_EQ(waiter.waits.last().task, request.task);
        // The waiter gets the process id the recording desktop returned, so Abort can stop it.
        EXPECT_EQ(waiter.waits.last().processId, std::optional<qint64>(1001));
        // A finished session leaves DialogOK set, frees the lock and deletes the marker.
        EXPECT_TRUE(shared().DialogOK);
        EXPECT_TRUE(shared().DOSTagFile.isEmpty());
        EXPECT_FALSE(folder.exists(tag + QStringLiteral(".TAG")));
    }
}

// Where no terminal window can be opened, windowed sessions run without
// one: the first says so, once; minimised sessions never do.
TEST_F(DOSSessionTest, TheFirstWindowedSessionWithoutATerminalSaysSoOnce)
{
    RecordingDesktop desk;
    desk.terminal = false;
    DOSSessionRequest request;
    request.command = QStringLiteral("pgp -kr someone");
    request.pif = MinimizedPif;
    // Minimised sessions need no terminal, so this run shows no box.
    EXPECT_EQ(RunDOSSession(request), DOSSessionOutcome::Finished);
    request.pif = WindowedPif;
    scriptedDialogs().expectMsgBox(NoTerminalText, vbOK);
    EXPECT_EQ(RunDOSSession(request), DOSSessionOutcome::Finished);
    EXPECT_EQ(scriptedDialogs().last().title, QStringLiteral("DOS Session"));
    // A second windowed run shows nothing; the message box count stays at one.
    EXPECT_EQ(RunDOSSession(request), DOSSessionOutcome::Finished);
    EXPECT_EQ(desk.started.size(), 3);
    EXPECT_EQ(scriptedDialogs().shown().size(), 1);
}

TEST_F(DOSSessionTest, AsksWhileAnotherSessionHoldsTheLock)
{
    RecordingDesktop desk;
    shared().DOSTagFile = QStringLiteral("OTHER123.TAG");
    DOSSessionRequest request;
    request.busyTitle = QStringLiteral("Paste PGP Key");
    // Retry shows the question again. The second showing, expected with the request's busyTitle,
    // is answered Cancel.
    scriptedDialogs().expectMsgBox(QStringLiteral("Another DOS Session is running."), vbRetry);
    scriptedDialogs().expectMsgBox(QStringLiteral("Paste PGP Key"), vbCancel);
    EXPECT_EQ(RunDOSSession(request), DOSSessionOutcome::Cancelled);
    EXPECT_EQ(scriptedDialogs().last().style, vbRetryCancel);
    EXPECT_TRUE(desk.started.isEmpty());
    // Cancelling leaves the other session's lock as it was.
    EXPECT_EQ(shared().DOSTagFile, QStringLiteral("OTHER123.TAG"));
}

TEST_F(DOSSessionTest, AFailedStartFreesTheLockWithoutWaiting)
{
    RecordingDesktop desk;
    desk.failStarts = true;
    // With an empty request the start fails: no wait, the lock is freed and DialogOK stays false.
    EXPECT_EQ(RunDOSSession({}), DOSSessionOutcome::StartFailed);
    EXPECT_TRUE(waiter.waits.isEmpty());
    EXPECT_TRUE(shared().DOSTagFile.isEmpty());
    EXPECT_FALSE(shared().DialogOK);
}

TEST(DOSSessionWords, QuotesWhatTheWorkerWouldSplit)
{
    // Words with a blank, a quote or ">" are quoted, and an inner quote is doubled. An empty word
    // becomes "" so it still counts as a word.
    const QList<std::pair<QString, QString>> cases = {
        {"/w/A.TMP", "/w/A.TMP"},
        {"/w/a b.tmp", "\"/w/a b.tmp\""},
        {"/w/a\"b", "\"/w/a\"\"b\""},
        {"/w/>x", "\"/w/>x\""},
        {"", "\"\""},
    };
    for (const auto &[word, quoted] : cases)
        EXPECT_EQ(quoteDosArgument(word), quoted) << word.toStdString();
}

TEST_F(DOSSessionTest, WaitBoxPollsUntilTheMarkerAppears)
{
    RecordingDesktop desk;
    setDOSSessionWaiter(nullptr);
    // The real wait box replaces the fake waiter, and the modal driver plays its event loop by
    // calling the timer handler directly.
    installDOSSessionBox();
    int ticks = 0;
    setModalDriver([&](FormBase &form) {
        auto &box = dynamic_cast<frmDOSSession &>(form);
        EXPECT_EQ(box.windowTitle(), QStringLiteral("Morvel - DOS Session"));
        EXPECT_EQ(box.Label1->text(), QStringLiteral("A DOS task is executing..."));
        EXPECT_EQ(box.lblTask->text(), QStringLiteral("PGP: Extracting Key"));
        EXPECT_EQ(box.cmdAbort->text(), QStringLiteral("Abort"));
        EXPECT_TRUE(box.DOSTimer.isActive());
        EXPECT_EQ(box.DOSTimer.interval(), 1000);
        // The first tick finds no marker, so the box stays loaded.
        box.DOSTimer_Timer();
        ++ticks;
        EXPECT_FALSE(box.isUnloaded());
        QFile(dosMarkerPath()).open(QIODevice::WriteOnly);
        box.DOSTimer_Timer();
        ++ticks;
        EXPECT_TRUE(box.isUnloaded());
    });
    DOSSessionRequest request;
    request.task = QStringLiteral("PGP: Extracting Key");
    EXPECT_EQ(RunDOSSession(request), DOSSessionOutcome::Finished);
    EXPECT_EQ(ticks, 2);
    EXPECT_TRUE(shared().DialogOK);
    EXPECT_TRUE(desk.stopped.isEmpty());
    // The finished session deleted the marker, leaving the folder empty.
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files).isEmpty()); // marker deleted
}

TEST_F(DOSSessionTest, WaitBoxWithoutASessionClosesAtOnce)
{
    ASSERT_TRUE(shared().DOSTagFile.isEmpty());
    // With no lock held the box unloads as soon as it is fetched.
    frmDOSSession &box = DOSSessionBox::get();
    EXPECT_TRUE(box.isUnloaded());
    EXPECT_FALSE(DOSSessionBox::isLoaded());
}

TEST_F(DOSSessionTest, AbortStopsTheProgramBeforeTheLockIsFree)
{
    RecordingDesktop desk;
    setDOSSessionWaiter(nullptr);
    installDOSSessionBox();
    QString lockAtStop;
    setModalDriver([&](FormBase &form) {
        auto &box = dynamic_cast<frmDOSSession &>(form);
        box.DOSTimer_Timer();
        QFile(dosMarkerPath()).open(QIODevice::WriteOnly); // appears as Abort is pressed
        box.cmdAbort_Click();
        // Records the lock as it was when the stop happened; empty if nothing was stopped.
        lockAtStop = desk.stopped.isEmpty() ? QString() : shared().DOSTagFile;
    });
    EXPECT_EQ(RunDOSSession({}), DOSSessionOutcome::Aborted);
    EXPECT_EQ(desk.stopped, QList<qint64>{1001});
    // The worker was stopped while the lock was still held, and only then freed.
    EXPECT_FALSE(lockAtStop.isEmpty());
    EXPECT_FALSE(shared().DialogOK);
    EXPECT_TRUE(shared().DOSTagFile.isEmpty());
    // Abort with the marker present still counts as aborted, and the marker is removed.
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(DOSSessionTest, ClosingTheBoxActsAsAbortAndLeavesTheMarker)
{
    RecordingDesktop desk;
    setDOSSessionWaiter(nullptr);
    installDOSSessionBox();
    setModalDriver([&](FormBase &form) {
        QFile(dosMarkerPath()).open(QIODevice::WriteOnly);
        form.widget()->close();
    });
    EXPECT_EQ(RunDOSSession({}), DOSSessionOutcome::Aborted);
    EXPECT_EQ(desk.stopped.size(), 1);
    // Closing the window stops the worker like Abort, but the marker stays in the folder.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 1);
}

namespace {
bool processRunning(const QByteArray &cmdline)
{
    // Scans every /proc entry's cmdline for an exact byte match. A cmdline holds each argument
    // followed by a NUL.
    QDirIterator it(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        QFile f(it.next() + QStringLiteral("/cmdline"));
        if (f.open(QIODevice::ReadOnly) && f.readAll() == cmdline)
            return true;
    }
    return false;
}

// Waits, a bounded while, for a condition that another process brings about.
template <class F>
bool eventually(F condition)
{
    // Events run meanwhile: the launcher's input is written from the event loop.
    for (int i = 0; i < 200 && !condition(); ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(25);
    }
    return condition();
}
} // namespace

TEST_F(DOSSessionTest, AbortKillsARealWorkerThatNeverFinishes)
{
    // No recording desktop, so the launcher copied in below really starts, and the /proc scan
    // finds its sleep.
    setDesktop(nullptr);
    for (const char *name : {"MRVMin.pif", "mrvdos"}) {
        QFile::copy(QStringLiteral(MORVEL_PROGRAM_DIR "/") + name, folder.file(name));
        // Copies each file's permissions too, so the launcher and worker stay executable.
        QFile::setPermissions(folder.file(name), QFile::permissions(QStringLiteral(MORVEL_PROGRAM_DIR "/") + name));
    }
    setDOSSessionWaiter(nullptr);
    installDOSSessionBox();
    // Ticks every 10 ms for this test; set back afterwards to the 1000 ms the other wait-box tests
    // expect.
    setDOSPollInterval(10);
    // "sleep", NUL, "86399", NUL: 6 + 6 = 12 bytes, the exact cmdline of a sleep long enough never
    // to end during the test.
    const QByteArray sleeper("sleep\0" "86399\0", 12);
    bool sawIt = false;
    setModalDriver([&](FormBase &form) {
        auto &box = dynamic_cast<frmDOSSession &>(form);
        EXPECT_EQ(box.DOSTimer.interval(), 10);
        // Waits until the sleep runs, so the tick below sees no marker and Abort has a live
        // process to stop.
        sawIt = eventually([&] { return processRunning(sleeper); });
        box.DOSTimer_Timer();
        EXPECT_FALSE(box.isUnloaded());
        box.cmdAbort_Click();
    });
    DOSSessionRequest request;
    request.command = QStringLiteral("sleep 86399");
    EXPECT_EQ(RunDOSSession(request), DOSSessionOutcome::Aborted);
    setDOSPollInterval(1000);
    EXPECT_TRUE(sawIt);
    // After Abort the sleep disappears within the bounded wait.
    EXPECT_TRUE(eventually([&] { return !processRunning(sleeper); }));
    EXPECT_FALSE(shared().DialogOK);
    EXPECT_TRUE(shared().DOSTagFile.isEmpty());
    // No lock or marker file is left behind after the abort.
    EXPECT_TRUE(QDir(folder.path()).entryList({QStringLiteral("*.TAG")}, QDir::Files).isEmpty());
}
