// Wiping in the viewer through the real launcher, DOS worker and wipe
// program: odd file names stay single words, "Wipe Decrypt" takes only the
// decrypted parts, Cancel while another session runs leaves no batch, and
// Abort stops a slow wipe before the lock is free.
#include "dos_session.h"
#include "frm_viewer.h"
#include "marker_waiter.h"
#include "real_programs_desktop.h"
#include "scripted_dialogs.h"
#include "shared_state.h"
#include "viewer_fixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>

using namespace morvel;
using namespace morvel::test;

namespace {

const QDateTime Day(QDate(2026, 12, 1), QTime(8, 0));

class ViewerWipe : public DialogTest {
protected:
    void SetUp() override
    {
        resetSharedState();
        SharedState &s = shared();
        s.ProgramDir = folder.mkdir("prog");
        for (const char *name : {"MRVMin.pif", "MRVWin.pif", "mrvdos", "zapfile"}) {
            const QString from = QStringLiteral(MORVEL_PROGRAM_DIR "/") + name;
            ASSERT_TRUE(QFile::copy(from, folder.file(QStringLiteral("prog/") + name))) << name;
            QFile::setPermissions(folder.file(QStringLiteral("prog/") + name), QFile::permissions(from));
        }
        qunsetenv("DISPLAY"); // no terminal windows
        s.Settings[SetWorkPath] = folder.mkdir("work");
        s.Settings[SetWipeCommand] = QStringLiteral("zapfile /3");
        s.RetText[1] = folder.path() + QStringLiteral("/My Mail");
        inbox = folder.mkdir("My Mail");
        setDesktop(&desk);
        setDOSPollInterval(10);
        setDOSSessionWaiter(&waiter);
    }
    void TearDown() override
    {
        Viewer::unload();
        setDOSSessionWaiter(nullptr);
        setDOSPollInterval(1000);
        setDesktop(nullptr);
        DialogTest::TearDown();
    }
    void message(const QString &base, int row, bool decrypted)
    {
        setModified(folder.write("My Mail/" + base + ".ML0", retrievedMessage(base.toLatin1())), Day.addSecs(-60 * row));
        if (decrypted)
            folder.write("My Mail/" + base + ".ML1", retrievedMessage("plain"));
    }
    QStringList names(const QString &dir) const { return QDir(folder.file(dir)).entryList(QDir::Files, QDir::Name); }
    TempFolder folder;
    QString inbox;
    RealProgramsDesktop desk;
    MarkerWaiter waiter;
};

TEST_F(ViewerWipe, OddNamesAreWipedWholeAndNothingElseRuns)
{
    message("MSG00001", 0, true);
    message("MSG00002", 1, false);
    message("MSG00003", 2, false); // not selected
    const QString odd = QStringLiteral("a b; touch X $(touch Y) >z.TXT");
    folder.write("My Mail/" + odd, "secret\r\n");
    frmViewer &v = Viewer::get();
    ASSERT_EQ(v.MessageCount(), 4);
    for (int i = 0; i < v.MessageCount(); ++i)
        v.lstMail->item(i)->setSelected(v.message(i).FileName != u"MSG00003.ML0");
    scriptedDialogs().expectMsgBox("Wipe 3 selected messages?", vbOK);
    v.mnuWipe[0]->trigger();
    EXPECT_EQ(names("My Mail").filter(QRegularExpression("^(MSG|a b)")), QStringList{"MSG00003.ML0"});
    for (const QString &dir : {QStringLiteral("My Mail"), QStringLiteral("prog"), QStringLiteral("work")})
        for (const char *stray : {"X", "Y", "z.TXT", "b;"})
            EXPECT_FALSE(folder.exists(dir + u'/' + QLatin1String(stray))) << dir.toStdString() << '/' << stray;
    EXPECT_FALSE(folder.exists("work/WipeFile.BAT"));
    EXPECT_EQ(v.MessageCount(), 1);
    EXPECT_TRUE(shared().DOSTagFile.isEmpty());
    EXPECT_FALSE(v.ViewerBusy);
}

TEST_F(ViewerWipe, WipeDecryptTakesOnlyTheDecryptedParts)
{
    message("MSG00001", 0, true);
    folder.write("My Mail/my notes.TXT", "notes\r\n");
    frmViewer &v = Viewer::get();
    v.mnuSelAllMsg_Click();
    scriptedDialogs().expectMsgBox("Wipe 2 selected messages?", vbOK);
    v.mnuWipe_Click(1);
    EXPECT_EQ(names("My Mail").filter(QRegularExpression("^(MSG|my)")), QStringList{"MSG00001.ML0"});
}

TEST_F(ViewerWipe, CancelWhileAnotherSessionRunsLeavesNoBatch)
{
    message("MSG00001", 0, false);
    frmViewer &v = Viewer::get();
    v.mnuSelAllMsg_Click();
    shared().DOSTagFile = QStringLiteral("OTHER123.TAG");
    scriptedDialogs().expectMsgBox("Wipe 1 selected messages?", vbOK);
    scriptedDialogs().expectMsgBox("Another DOS Session is running.", vbRetry);
    scriptedDialogs().expectMsgBox("Another DOS Session is running.", vbCancel);
    v.mnuWipe_Click(0);
    EXPECT_EQ(scriptedDialogs().last().title, "Wipe Selected Files");
    EXPECT_FALSE(folder.exists("work/WipeFile.BAT"));
    EXPECT_TRUE(folder.exists("My Mail/MSG00001.ML0"));
    EXPECT_FALSE(v.ViewerBusy);
    EXPECT_EQ(shared().DOSTagFile, "OTHER123.TAG");
}

// The wait box's Abort: the started program is stopped, then the box closes.
class AbortingWaiter final : public DOSSessionWaiter {
public:
    void wait(const DOSSessionWait &session) override
    {
        QThread::msleep(300); // the slow wipe is under way
        stillRunningAtAbort = !QFile::exists(dosMarkerPath());
        desktop().stopProgram(*session.processId);
    }
    bool stillRunningAtAbort = false;
};

TEST_F(ViewerWipe, AbortStopsASlowWipeBeforeTheLockIsFree)
{
    // A wipe command that never ends on its own.
    shared().Settings[SetWipeCommand] = QStringLiteral("tail -f");
    message("MSG00001", 0, false);
    frmViewer &v = Viewer::get();
    v.mnuSelAllMsg_Click();
    AbortingWaiter aborting;
    setDOSSessionWaiter(&aborting);
    scriptedDialogs().expectMsgBox("Wipe 1 selected messages?", vbOK);
    v.mnuWipe_Click(0);
    EXPECT_TRUE(aborting.stillRunningAtAbort);
    EXPECT_TRUE(shared().DOSTagFile.isEmpty());
    EXPECT_FALSE(folder.exists("work/WipeFile.BAT"));
    // Nothing of the stopped session runs on: no process holds the file.
    QThread::msleep(200);
    QProcess ps;
    ps.start("pgrep", {"-f", inbox + "/MSG00001.ML0"});
    ps.waitForFinished();
    EXPECT_TRUE(ps.readAllStandardOutput().trimmed().isEmpty());
}

} // namespace
