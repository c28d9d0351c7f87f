// The decryption watcher and the decrypt menus: the run file's reading, what
// a session's end does (messages, log, clipboard, files, the viewer, the
// next session, the PassFile check) and the menus' requests.
#include "clock.h"
#include "decrypt_run_file.h"
#include "frm_main.h"
#include "frm_viewer.h"
#include "recording_desktop.h"
#include "scripted_dialogs.h"
#include "shared_state.h"
#include "temp_folder.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace morvel;
using namespace morvel::test;

TEST(DecryptRunFile, ReadsTheStatusAndTheMessageLines)
{
    const QStringList head = {"DEC_RUN", "a", "b", "c", "d"};
    struct Case {
        QStringList lines;
        bool readable;
        QString message;
    } cases[] = {
        {{"SOMETHING", "x", "x", "x", "x", "ERROR", "text"}, true, ""},   // not a run file: success
        {head + QStringList{"SUCCESS", "later text", "---end"}, true, ""},
        {head + QStringList{"ERROR", "---end"}, true, "---end\r\n"},      // line 7 is taken whatever it holds
        {head + QStringList{"ERROR", "one", "two", "---end", "after"}, true, "one\r\ntwo\r\n"},
        {head + QStringList{"FAILED", "one", "two"}, true, "one\r\ntwo\r\n"}, // no end mark: to the end
        {head + QStringList{"ERROR"}, false, ""},                         // ends before line 7
        {head, false, ""},                                                // ends before the status
    };
    for (const Case &c : cases) {
        const RunFileReading r = readDecryptRunFile(c.lines);
        EXPECT_EQ(r.readable, c.readable) << c.lines.join('|').toStdString();
        EXPECT_EQ(r.message, c.message) << c.lines.join('|').toStdString();
    }
}

namespace {

// The event loop runs five times, so events posted while earlier ones were handled also get
// processed before the clock is reset.
void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// Each test plays a decryptor that has already ended. It writes the TAG file, and usually a RUN
// file, for session T0000001, then calls tmrDecrypt_Timer directly to see how the watcher reacts.
class DecryptWatcher : public DialogTest {
protected:
    void SetUp() override
    {
        resetSharedState();
        // The fixed clock makes the log stamp predictable: "12-Dec-26 02:05 PM".
        setFixedNow(QDateTime(QDate(2026, 12, 12), QTime(14, 5)));
        SharedState &s = shared();
        s.ProgramDir = root.mkdir("prog");
        s.Settings[SetWorkPath] = root.mkdir("work");
        s.Settings[SetWipeCommand] = "del";
        s.RetText[5] = root.file("work");
        // A session counts as running under this tag. Tests that start from idle clear it first.
        s.DecryptSessionTag = "T0000001";
    }
    void TearDown() override
    {
        Viewer::unload();
        settle();
        setFixedNow({});
        DialogTest::TearDown();
    }
    // The TAG file marks the session's end. A null runFile leaves no RUN file, but an empty
    // non-null one would still create it.
    void endSession(const QByteArray &runFile)
    {
        root.write("prog/T0000001.TAG", "");
        if (!runFile.isNull())
            root.write("prog/T0000001.RUN", runFile);
    }

    TempFolder root;
    RecordingDesktop desk;
};

} // namespace

TEST_F(DecryptWatcher, FailureIsReportedAndTheWholeOutputReachesTheClipboard)
{
    SharedState &s = shared();
    s.DecryptTarget = 0;
    s.DecryptOutputCount = 2;
    const QByteArray big = QByteArray(600000, 'x') + "END";
    root.write("work/DEC_MSG.tmp", big);
    root.write("work/DEC_MSG.1", "cipher");
    // A leftover passphrase file makes the watcher ask to wipe it after it reports the error.
    root.write("work/PassFile.tmp", "left behind");
    endSession("DEC_RUN\r\n1\r\n2\r\n3\r\n4\r\nERROR\r\nUnable to decrypt x\r\nsecond line\r\n---end\r\n");

    frmMain w;
    // The timer is started so the test can see the watcher stop it when the session ends.
    w.tmrDecrypt.start(2000);
    scriptedDialogs().expectMsgBox("Unable to decrypt x\r\nsecond line\r\n", vbOK);
    scriptedDialogs().expectMsgBox("Temporary passphrase file was not successfully wiped after decryption.  Wipe it now?",
                                   vbYes);
    w.tmrDecrypt_Timer();

    const QList<ShownBox> &boxes = scriptedDialogs().shown();
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_EQ(boxes[0].title, "Decrypt Error");
    EXPECT_EQ(boxes[0].style, vbCritical);
    EXPECT_EQ(boxes[1].title, "Temporary File Detected");
    EXPECT_EQ(boxes[1].style, vbYesNo | vbExclamation);
    // The entry is a blank line, then the stamp and the Completed line, then the indented message
    // with its own CRLF lines kept.
    EXPECT_EQ(s.RetrievalLog, "\r\n12-Dec-26 02:05 PM Decrypt Session T0000001 Completed\r\n"
                              "     Decrypt: Unable to decrypt x\r\nsecond line\r\n\r\n");
    EXPECT_EQ(desk.clipboard.size(), big.size()); // not cut at 400,000 characters
    EXPECT_TRUE(desk.clipboard.endsWith("END"));
    // Yes wipes the passphrase file. Everything else the session left, in work and in the program
    // folder, goes as well.
    for (const char *gone : {"work/DEC_MSG.tmp", "work/DEC_MSG.1", "work/PassFile.tmp", "prog/T0000001.TAG",
                             "prog/T0000001.RUN"})
        EXPECT_FALSE(root.exists(gone)) << gone;
    EXPECT_TRUE(s.DecryptSessionTag.isEmpty());
    EXPECT_EQ(s.DecryptOutputCount, 0);
    EXPECT_FALSE(w.tmrDecrypt.isActive());
}

TEST_F(DecryptWatcher, SuccessSaysNothingAndAMissingRunFileIsAnUnknownError)
{
    SharedState &s = shared();
    // Target 2 is not the clipboard, so DEC_MSG.tmp stays in place.
    s.DecryptTarget = 2;
    root.write("work/DEC_MSG.tmp", "not for the clipboard");
    endSession("DEC_RUN\r\n1\r\n2\r\n3\r\n4\r\nSUCCESS\r\nignored\r\n");
    frmMain w;
    w.tmrDecrypt_Timer();
    EXPECT_TRUE(scriptedDialogs().shown().isEmpty());
    EXPECT_TRUE(desk.clipboard.isEmpty());
    EXPECT_TRUE(root.exists("work/DEC_MSG.tmp")); // only the clipboard destination reads it

    // The first tick ended that session and cleared its tag. It is set again for a second session
    // that leaves no RUN file.
    s.DecryptSessionTag = "T0000001";
    endSession(QByteArray());
    scriptedDialogs().expectMsgBox("An unknown error occurred while decrypting.", vbOK);
    w.tmrDecrypt_Timer();
    EXPECT_TRUE(s.RetrievalLog.endsWith("     Decrypt: An unknown error occurred while decrypting.\r\n"));
}

TEST_F(DecryptWatcher, ABrokenRunFileLeavesTheFilesButNotThePassphrases)
{
    SharedState &s = shared();
    // The file name is in lower case. The watcher still finds it, asks, and wipes it after Yes.
    root.write("work/passfile.tmp", "left behind");
    // With only three lines there is no status, so the reading is unreadable and a generic error
    // is shown.
    endSession("DEC_RUN\r\n1\r\n2\r\n");
    frmMain w;
    w.tmrDecrypt.start(2000);
    scriptedDialogs().expectMsgBox("An error has occurred.\r\n", vbOK);
    scriptedDialogs().expectMsgBox("Temporary passphrase file", vbYes);
    w.tmrDecrypt_Timer();
    EXPECT_EQ(scriptedDialogs().shown().first().title, "Decrypt Error");
    EXPECT_TRUE(s.DecryptSessionTag.isEmpty());
    EXPECT_FALSE(w.tmrDecrypt.isActive());
    // An unreadable run keeps its TAG and RUN files, even though the session state and the timer
    // are cleared.
    EXPECT_TRUE(root.exists("prog/T0000001.TAG"));
    EXPECT_TRUE(root.exists("prog/T0000001.RUN"));
    EXPECT_FALSE(root.exists("work/passfile.tmp"));
}

TEST_F(DecryptWatcher, TheViewerFollowsTheFolderBeingFilled)
{
    SharedState &s = shared();
    s.RetText[1] = root.mkdir("inbox");
    frmViewer &viewer = Viewer::get();
    ASSERT_TRUE(s.ViewerLoaded);
    ASSERT_EQ(viewer.CurrentFolder, root.file("inbox"));
    root.write("inbox/M1.ML0", "From: x@y\r\nSubject: secret\r\n\r\n-----BEGIN PGP MESSAGE-----\r\n");
    // DecryptFolder, with its trailing slash, names the folder being decrypted into. The viewer is
    // shown on that same folder.
    s.DecryptFolder = root.file("inbox") + "/";
    frmMain w;
    w.tmrDecrypt_Timer(); // still running
    // While the session runs, the viewer is only told to merge new files. The timer's Tag is the
    // folder followed by a space.
    EXPECT_EQ(viewer.tmrUpdate.Tag, root.file("inbox") + " ");
    EXPECT_TRUE(viewer.tmrUpdate.isActive());
    viewer.tmrUpdate_Timer(); // merges the new file into the list
    ASSERT_EQ(viewer.MessageCount(), 1);
    EXPECT_EQ(viewer.message(0).MsgType, "PGP");

    root.write("inbox/M1.ML1", "Subject: plain\r\n\r\ntext\r\n");
    endSession("DEC_RUN\r\n1\r\n2\r\n3\r\n4\r\nSUCCESS\r\n");
    w.tmrDecrypt_Timer();
    // At the end the Tag gets " Refresh" and a 200 ms interval, so the viewer reloads the folder
    // instead of merging into it.
    EXPECT_EQ(viewer.tmrUpdate.Tag, root.file("inbox") + " Refresh");
    EXPECT_EQ(viewer.tmrUpdate.interval(), 200);
    EXPECT_TRUE(viewer.tmrUpdate.isActive());
    viewer.tmrUpdate_Timer(); // reloads afresh: the message is now its decrypted copy
    ASSERT_EQ(viewer.MessageCount(), 1);
    EXPECT_EQ(viewer.message(0).FileName, "M1.ML1");
    EXPECT_EQ(viewer.message(0).MsgType, "Dec");
    EXPECT_EQ(viewer.message(0).Subject, "plain");
}

TEST_F(DecryptWatcher, MailThatArrivedMeanwhileGetsTheNextSession)
{
    SharedState &s = shared();
    s.RetCheck[8] = 1;
    s.RetCheck[1] = 3;
    s.DecryptInput[0] = root.write("inbox/NEW.ML0", "mail");
    s.DecryptCount = 1;
    // No wipe prompt is expected for this file, because a next session starts and writes its own.
    root.write("work/PassFile.tmp", "the next session writes its own");
    endSession("DEC_RUN\r\n1\r\n2\r\n3\r\n4\r\nSUCCESS\r\n");
    frmMain w;
    w.tmrDecrypt_Timer();
    // A new 8-character tag is drawn, new mail uses source 1 and target 1, and the launcher gets
    // the tag on standard input.
    EXPECT_EQ(s.DecryptSessionTag.size(), 8);
    EXPECT_NE(s.DecryptSessionTag, "T0000001");
    EXPECT_EQ(s.DecryptSource, 1);
    EXPECT_EQ(s.DecryptTarget, 1);
    EXPECT_EQ(s.DecryptOutput, QStringList({root.file("inbox/NEW.ML0")}));
    ASSERT_EQ(desk.started.size(), 1);
    EXPECT_TRUE(desk.started[0].standardInput.contains(s.DecryptSessionTag.toUtf8()));
    // The running session is polled every 2000 ms. A request's first tick comes after 50 ms.
    EXPECT_EQ(w.tmrDecrypt.interval(), 2000);
    EXPECT_TRUE(w.tmrDecrypt.isActive());

    // During a retrieval pass the new mail waits.
    s.DecryptSessionTag = "T0000001";
    s.DecryptInput[0] = root.file("inbox/NEW.ML0");
    s.DecryptCount = 1;
    // While RetrievalRunning is set, no next session starts. This time the passphrase file is
    // found and the prompt appears, and No keeps it.
    s.RetrievalRunning = true;
    endSession("DEC_RUN\r\n1\r\n2\r\n3\r\n4\r\nSUCCESS\r\n");
    scriptedDialogs().expectMsgBox("Temporary passphrase file", vbNo);
    w.tmrDecrypt_Timer();
    EXPECT_TRUE(s.DecryptSessionTag.isEmpty());
    EXPECT_EQ(desk.started.size(), 1);
    EXPECT_TRUE(root.exists("work/PassFile.tmp")); // No keeps it
}

TEST_F(DecryptWatcher, FirstTickDrawsATagAndStartsTheSession)
{
    SharedState &s = shared();
    s.DecryptSessionTag.clear();
    desk.clipboard = "cipher";
    frmMain w;
    w.mnuDecClip_Click(0);
    EXPECT_EQ(s.DecryptSource, 0);
    EXPECT_EQ(s.DecryptTarget, 0);
    // The request only arms a 50 ms timer. The tag, the session and the launch all come on the
    // first tick.
    EXPECT_EQ(w.tmrDecrypt.interval(), 50);
    EXPECT_TRUE(w.tmrDecrypt.isActive());
    w.tmrDecrypt_Timer();
    EXPECT_EQ(s.DecryptSessionTag.size(), 8);
    ASSERT_EQ(desk.started.size(), 1);
    EXPECT_TRUE(desk.started[0].program.endsWith("/DecWin.pif")); // "Run Decrypt Minimized" is off
    EXPECT_EQ(w.tmrDecrypt.interval(), 2000);
}

TEST_F(DecryptWatcher, MenuRequests)
{
    SharedState &s = shared();
    s.DecryptSessionTag.clear();
    frmMain w;
    // With nothing queued, the menu shows an information box and leaves the timer stopped.
    scriptedDialogs().expectMsgBox("There is no new email to decrypt.", vbOK);
    w.mnuDecMail_Click(1);
    EXPECT_EQ(scriptedDialogs().last().title, "Decrypt New Email");
    EXPECT_EQ(scriptedDialogs().last().style, vbInformation);
    EXPECT_FALSE(w.tmrDecrypt.isActive());

    struct Case {
        int index;
        int retCheck1;
        bool resets;
    } cases[] = {{1, 3, true}, {2, 3, false}, {2, 4, true}, {3, 4, false}};
    for (const Case &c : cases) {
        s.DecryptCount = 2;
        s.NewMailCount = 5;
        s.RetCheck[1] = quint8(c.retCheck1);
        // The timer is stopped before each click, so isActive afterwards proves that the click
        // armed it.
        w.tmrDecrypt.stop();
        w.mnuDecMail_Click(c.index);
        EXPECT_EQ(s.NewMailCount, c.resets ? 0 : 5) << c.index << " " << c.retCheck1;
        EXPECT_EQ(s.DecryptSource, 1);
        EXPECT_EQ(s.DecryptTarget, c.index);
        EXPECT_TRUE(w.tmrDecrypt.isActive());
    }

    // A running session the user keeps: the request is dropped.
    s.DecryptSessionTag = "T0000001";
    s.DecryptSource = 1;
    w.tmrDecrypt.start(2000);
    scriptedDialogs().expectMsgBox("Abort current decryption session?", vbNo);
    w.mnuDecInput_Click(2);
    EXPECT_EQ(s.DecryptSource, 1);
    EXPECT_EQ(w.tmrDecrypt.interval(), 2000);
    scriptedDialogs().expectMsgBox("Abort current decryption session?", vbYes);
    w.mnuDecInput_Click(2);
    EXPECT_EQ(s.DecryptSource, 2);
    EXPECT_EQ(s.DecryptTarget, 2);
    EXPECT_TRUE(s.DecryptSessionTag.isEmpty());
    EXPECT_EQ(w.tmrDecrypt.interval(), 50);
}

TEST_F(DecryptWatcher, DiagnosticModeIsMirroredInTheViewer)
{
    frmMain w;
    frmViewer &viewer = Viewer::get();
    EXPECT_FALSE(w.mnuDecDiag->isChecked());
    // Each trigger or click flips the item and copies its state to the open viewer's item.
    w.mnuDecDiag->trigger();
    EXPECT_TRUE(w.mnuDecDiag->isChecked());
    EXPECT_TRUE(viewer.mnuDecDiag->isChecked());
    w.mnuDecDiag_Click();
    EXPECT_FALSE(viewer.mnuDecDiag->isChecked());
    // A viewer opened later takes the main window's mark.
    w.mnuDecDiag_Click();
    // Getting the viewer after unloading it builds a new one, and the new viewer reads the main
    // window's checked state.
    Viewer::unload();
    EXPECT_TRUE(Viewer::get().mnuDecDiag->isChecked());
    // Ctrl+D belongs to the fourth new-mail decrypt item and Ctrl+B to the first clipboard item.
    EXPECT_EQ(w.mnuDecMail[3]->shortcut(), QKeySequence("Ctrl+D"));
    EXPECT_EQ(w.mnuDecClip[0]->shortcut(), QKeySequence("Ctrl+B"));
}
