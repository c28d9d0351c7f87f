// WipeFile: direct deletion for "del", a real session through the launcher,
// the worker and the wipe program otherwise, and its messages.
#include "dos_session.h"
#include "frm_dos_session.h"
#include "recording_desktop.h"
#include "scripted_dialogs.h"
#include "shared_state.h"
#include "temp_folder.h"
#include "wipe_file.h"

#include <QDir>
#include <QFile>
#include <QTimer>
#include <gtest/gtest.h>

using namespace morvel;
using morvel::test::RecordingDesktop;
using morvel::test::scriptedDialogs;
using morvel::test::TempFolder;

namespace {

// Each test gets its own program folder and data folder. TearDown undoes every hook a test may set
// (session waiter, modal driver, poll interval, session box), so none of them carries into the
// next test.
class WipeFileTest : public morvel::test::DialogTest {
protected:
    void SetUp() override
    {
        resetSharedState();
        shared().ProgramDir = program.path();
        shared().Settings[SetWipeCommand] = QStringLiteral("zapfile /3");
        installDOSSessionBox();
        setModalDriver({});
    }
    void TearDown() override
    {
        setDOSSessionWaiter(nullptr);
        setModalDriver({});
        // Tests lower the poll interval to 10 or 1, so it is put back to 1000 here.
        setDOSPollInterval(1000);
        DOSSessionBox::unload();
        DialogTest::TearDown();
    }
    void layOutProgramFolder()
    {
        // The launcher, the worker and the wipe program are copied into the test's program folder,
        // because ProgramDir points there.
        for (const char *name : {"MRVMin.pif", "mrvdos", "zapfile"}) {
            const QString from = QStringLiteral(MORVEL_PROGRAM_DIR "/") + name;
            QFile::copy(from, program.file(name));
            // The copy is given the source's permissions, including any execute bits.
            QFile::setPermissions(program.file(name), QFile::permissions(from));
        }
    }
    // This is the expected text of the box shown when a file outlives its wipe. It is a warning
    // line, then CRLF, then the file name followed by " remains".
    QString remainsText(const QString &file)
    {
        return QStringLiteral("Warning-  File ") + file + QStringLiteral(" not successfully wiped.\r\n") + file +
               QStringLiteral(" remains");
    }
    TempFolder program;
    TempFolder data;
};

} // namespace

TEST_F(WipeFileTest, WipesThroughARealSessionWithTheBoxShownAndClosed)
{
    layOutProgramFolder();
    // With no desktop set, the real launcher starts the session instead of a recording double, and
    // polling every 10 ms keeps the wait short.
    setDesktop(nullptr);
    setDOSPollInterval(10);
    // The third name holds blanks, a semicolon and shell syntax. The checks after the loop show
    // that no X or Y was created in either folder or in the current directory.
    const QStringList names = {QStringLiteral("A.TMP"), QStringLiteral("with blank.tmp"),
                               QStringLiteral("a b; touch X $(touch Y) -rf")};
    for (const QString &name : names) {
        const QString file = data.write(name, "secret text");
        bool shown = false;
        QString task;
        QTimer look;
        // The 1 ms timer can only fire while WipeFile is still running if WipeFile runs the event
        // loop as it waits. It records whether the session box was visible and what task it
        // showed.
        QObject::connect(&look, &QTimer::timeout, [&] {
            if (frmDOSSession *box = DOSSessionBox::peek(); box && box->isVisible()) {
                shown = true;
                task = box->lblTask->text();
            }
        });
        look.start(1);
        WipeFile(file);
        look.stop();
        EXPECT_FALSE(QFile::exists(file)) << name.toStdString();
        EXPECT_TRUE(shown) << name.toStdString();
        EXPECT_EQ(task, QStringLiteral("Wiping File ") + file);
        // After each wipe the box is unloaded again, DialogOK is set and no tag file name is left
        // behind.
        EXPECT_FALSE(DOSSessionBox::isLoaded());
        EXPECT_TRUE(shared().DialogOK);
        EXPECT_TRUE(shared().DOSTagFile.isEmpty());
    }
    // The odd name was one argument to the wipe program, and nothing else ran.
    for (const TempFolder *t : {&program, &data}) {
        EXPECT_FALSE(t->exists("X"));
        EXPECT_FALSE(t->exists("Y"));
    }
    EXPECT_FALSE(QFile::exists(QDir::current().filePath("X")));
    EXPECT_FALSE(QFile::exists(QDir::current().filePath("Y")));
    EXPECT_TRUE(QDir(data.path()).entryList(QDir::Files).isEmpty());
    // No *.TAG files may remain in the program folder once the sessions have ended.
    EXPECT_TRUE(QDir(program.path()).entryList({QStringLiteral("*.TAG")}, QDir::Files).isEmpty());
}

TEST_F(WipeFileTest, DelInAnyCaseDeletesDirectly)
{
    RecordingDesktop desk;
    // "del" in any letter case deletes the file directly. The recording desktop must therefore see
    // no start at all.
    for (const QString &command : {QStringLiteral("del"), QStringLiteral("DEL"), QStringLiteral("Del")}) {
        shared().Settings[SetWipeCommand] = command;
        const QString file = data.write("A.TMP", "x");
        WipeFile(file);
        EXPECT_FALSE(QFile::exists(file)) << command.toStdString();
        // A missing file is no error.
        WipeFile(file);
    }
    EXPECT_TRUE(desk.started.isEmpty());
}

TEST_F(WipeFileTest, DelWithABlankRunsASessionAndReportsWhatRemains)
{
    RecordingDesktop desk;
    // Creating the marker file at start makes the session look finished at once. Because nothing
    // actually ran, the file stays, and the error box reports that it remains.
    desk.onStart = [](const StartRequest &) { QFile(dosMarkerPath()).open(QIODevice::WriteOnly); };
    setDOSPollInterval(1);
    // A leading blank means the command is not the bare "del", so a real session is started.
    shared().Settings[SetWipeCommand] = QStringLiteral(" del");
    const QString file = data.write("a b.TMP", "x");
    scriptedDialogs().expectMsgBox(QStringLiteral("File Wipe Error"), vbOK);
    WipeFile(file);
    ASSERT_EQ(desk.started.size(), 1);
    const QByteArray input = desk.started[0].standardInput;
    EXPECT_EQ(input.left(1), "D");
    // Only the first byte and the tail from byte 9 are checked: the command as stored, then the
    // file name in quotes.
    EXPECT_EQ(input.mid(9), " del \"" + file.toUtf8() + "\"");
    EXPECT_EQ(scriptedDialogs().last().text, remainsText(file));
    EXPECT_EQ(scriptedDialogs().last().style, vbCritical);
    EXPECT_TRUE(shared().DOSTagFile.isEmpty());
}

TEST_F(WipeFileTest, CancelWhileAnotherSessionRunsReturnsWithoutTheCheck)
{
    RecordingDesktop desk;
    // A non-empty DOSTagFile marks another session as busy. Retry is answered first, then Cancel,
    // and WipeFile returns without starting anything or checking the file.
    shared().DOSTagFile = QStringLiteral("BUSY0001.TAG");
    const QString file = data.write("A.TMP", "x");
    scriptedDialogs().expectMsgBox(QStringLiteral("Another DOS session is running."), vbRetry);
    scriptedDialogs().expectMsgBox(QStringLiteral("DOS Session Error"), vbCancel);
    WipeFile(file);
    EXPECT_EQ(scriptedDialogs().shown().size(), 2);
    EXPECT_EQ(scriptedDialogs().last().style, vbRetryCancel);
    EXPECT_TRUE(desk.started.isEmpty());
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_EQ(shared().DOSTagFile, QStringLiteral("BUSY0001.TAG"));
}

TEST_F(WipeFileTest, AnAbortedWipeReportsTheFileThatRemains)
{
    RecordingDesktop desk;
    // The modal driver presses Abort on the session box, so the desktop records one stop and
    // DialogOK stays false.
    setModalDriver([](FormBase &form) { dynamic_cast<frmDOSSession &>(form).cmdAbort_Click(); });
    const QString file = data.write("A.TMP", "x");
    scriptedDialogs().expectMsgBox(remainsText(file), vbOK);
    WipeFile(file);
    EXPECT_EQ(desk.stopped.size(), 1);
    EXPECT_FALSE(shared().DialogOK);
    EXPECT_TRUE(shared().DOSTagFile.isEmpty());
}

TEST_F(WipeFileTest, ALauncherThatCannotStartIsAnError)
{
    RecordingDesktop desk;
    // When the launcher fails to start, a critical "Wipe File Error" box naming the file is shown,
    // and the tag name is still cleared.
    desk.failStarts = true;
    const QString file = data.write("A.TMP", "x");
    scriptedDialogs().expectMsgBox(QStringLiteral("An error occurred wiping file ") + file, vbOK);
    WipeFile(file);
    EXPECT_EQ(scriptedDialogs().last().title, QStringLiteral("Wipe File Error"));
    EXPECT_EQ(scriptedDialogs().last().style, vbCritical);
    EXPECT_TRUE(shared().DOSTagFile.isEmpty());
}
