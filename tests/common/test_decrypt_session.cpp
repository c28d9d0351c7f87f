// Starting a mail-decryption session: the PassFile lines (golden files), the
// clipboard input, the launcher start, the failure exits and giving a
// running session up.
#include "clock.h"
#include "decrypt_session.h"
#include "dos_session.h"
#include "recording_desktop.h"
#include "scripted_dialogs.h"
#include "shared_state.h"
#include "temp_folder.h"

#include <QFile>
#include <QFileInfo>
#include <QTimer>

using namespace morvel;
using morvel::test::RecordingDesktop;
using morvel::test::scriptedDialogs;
using morvel::test::TempFolder;

namespace {

// Every test starts from reset shared state, with a program folder, a work path, "del" as the wipe
// command, "pgp" as the PGP command and the session tag AB12CD34. The clock is fixed, so the log
// line's time is known.
class DecryptSessionStart : public morvel::test::DialogTest {
protected:
    void SetUp() override
    {
        resetSharedState();
        SharedState &s = shared();
        s.ProgramDir = root.mkdir("prog");
        s.Settings[SetWorkPath] = root.file("work");
        s.Settings[SetWipeCommand] = "del";
        s.RetText[6] = "pgp";
        s.DecryptSessionTag = "AB12CD34";
        // The session starts this timer, and the callback tells it whether diagnostic mode is on.
        // The lambda reads the fixture field when called, so a test may set diagnostic after
        // SetUp.
        setDecryptHost(&timer, [this] { return diagnostic; });
        setFixedNow(QDateTime(QDate(2026, 12, 12), QTime(14, 5)));
    }
    void TearDown() override
    {
        // Detaches the host before the fixture's timer and the lambda's captured this are
        // destroyed.
        setDecryptHost(nullptr, {});
        setFixedNow({});
        DialogTest::TearDown();
    }
    QByteArray golden(const QString &name) const
    {
        QFile f(QStringLiteral(TEST_DATA_DIR) + "/common/fixtures/" + name);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        // Fixtures write @ROOT@ where the temporary root path goes, since that path differs on
        // every run.
        return f.readAll().replace("@ROOT@", root.path().toUtf8());
    }
    QByteArray passFile() const { return root.read("work/PassFile.tmp"); }

    TempFolder root;
    RecordingDesktop desk;
    QTimer timer;
    bool diagnostic = false;
};

TEST_F(DecryptSessionStart, MailListToAutoInboxInDiagnosticMode)
{
    SharedState &s = shared();
    s.RetText[1] = root.mkdir("inbox") + "/"; // the trailing slash goes
    s.RetText[4] = root.file("inbox/Dec.txt");
    s.Settings[SetWipeCommand] = "zapfile /3";
    s.RetCheck = {};
    s.RetCheck[1] = 3;  // auto means the Inbox
    s.RetCheck[4] = 1;  // minimised, overruled by diagnostic mode
    s.RetCheck[5] = 1;
    s.RetCheck[7] = 1;
    s.RetCheck[11] = 1;
    s.RetCheck[12] = 1;
    s.RetCheck[15] = 1; // delete input: KeepMail 0
    s.RetCheck[18] = 1; // wipe temporary files: DelWith is the wipe command
    s.RetCheck[19] = 1;
    // The input mail files must exist; a missing one ends the start with an error box (see
    // MissingInputEndsWithoutAnything).
    for (const char *n : {"A", "B", "C"})
        root.write(QString("inbox/%1.ML0").arg(n), "x");
    s.DecryptInput[0] = root.file("inbox/A.ML0");
    s.DecryptInput[1] = root.file("inbox/B.ML0");
    s.DecryptInput[2] = root.file("inbox/C.ML0");
    s.DecryptCount = 3;
    s.DecryptSource = 1;
    s.DecryptTarget = 3;
    s.NymTable[0] = {"nym1@example.org", "key one", "0x1234ABCD"};
    s.NymConvPass[0] = {"first pass\r\nsecond pass", "old pass"};
    s.NymTable[1] = {"nym2@example.org", "", "0X89abcdef"};
    s.NymTable[2] = {"nym3@example.org", "multi\r\n---KeyPass=injected", "Nym Three"};
    s.NymTable[4] = {"ghost@example.org", "never written"}; // after the first empty row
    diagnostic = true;
    // Where no terminal window can be had, the windowed decryptor runs
    // without one, and the first such start says so.
    desk.terminal = false;
    scriptedDialogs().expectMsgBox(NoTerminalText, vbOK);

    StartDecryptSession();

    EXPECT_EQ(passFile(), golden("passfile_mail_list.txt"));
    // Auto target 3 with RetCheck[1] at 3 resolves to target 1. The folder is the inbox path with
    // its trailing slash removed.
    EXPECT_EQ(s.DecryptTarget, 1);
    EXPECT_EQ(s.DecryptFolder, root.file("inbox"));
    EXPECT_EQ(s.DecryptOutput, QStringList({root.file("inbox/A.ML0"), root.file("inbox/B.ML0"), root.file("inbox/C.ML0")}));
    EXPECT_EQ(s.DecryptOutputCount, 3);
    // The input list moves to DecryptOutput and is emptied, so the count becomes 0 and the first
    // entry is cleared.
    EXPECT_EQ(s.DecryptCount, 0);
    EXPECT_TRUE(s.DecryptInput[0].isEmpty());
    ASSERT_EQ(desk.started.size(), 1);
    const StartRequest &r = desk.started[0];
    // Diagnostic mode picks the windowed launcher with normal focus, although RetCheck[4] asked
    // for minimised.
    EXPECT_EQ(r.program, s.ProgramDir + "/DecWin.pif");
    EXPECT_EQ(r.windowStyle, vbNormalFocus);
    EXPECT_EQ(r.workingDirectory, s.ProgramDir);
    EXPECT_TRUE(r.arguments.isEmpty());
    // The launcher reads the tag's path in the program folder and the PassFile path from its
    // standard input; it gets no command-line arguments.
    EXPECT_EQ(QString::fromUtf8(r.standardInput),
              "-MRVX " + s.ProgramDir + "/AB12CD34 -JI " + root.file("work/PassFile.tmp"));
    // The fixed time 14:05 on 12 December 2026 is logged as "12-Dec-26 02:05 PM" together with the
    // tag.
    EXPECT_TRUE(s.RetrievalLog.endsWith("\r\n12-Dec-26 02:05 PM Decrypt Session AB12CD34 Initiated\r\n"));
    EXPECT_TRUE(timer.isActive());
    // The started session is polled every 2000 ms.
    EXPECT_EQ(timer.interval(), 2000);
    // The PassFile holds passphrases: only its owner may read it.
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
    EXPECT_FALSE(QFileInfo(root.file("work/PassFile.tmp")).permissions() & others);
}

TEST_F(DecryptSessionStart, ClipboardToClipboardMinimised)
{
    SharedState &s = shared();
    s.RetText[2] = root.file("attach");
    s.RetText[6] = "pgp +armorlines=0";
    s.RetCheck[4] = 1;
    s.RetCheck[6] = 1;
    s.RetCheck[10] = 1;
    s.RetCheck[13] = 1;
    s.RetCheck[14] = 1;
    s.RetCheck[15] = 1; // ignored for the clipboard: KeepMail 0 anyway
    s.RetCheck[16] = 1;
    s.RetCheck[17] = 1;
    s.NymTable[0][0] = "nym@example.org";
    s.DecryptSource = 0;
    s.DecryptTarget = 0;
    // The clipboard text ends without a line break, and it is checked below to reach DEC_MSG.1
    // unchanged.
    desk.clipboard = "-----BEGIN PGP MESSAGE-----\nline\n-----END PGP MESSAGE-----";
    // The decryptor gets the launchers' environment.
    root.write("prog/Autoexec.BAT", "SET TZ=EST5EDT\r\n");

    StartDecryptSession();

    EXPECT_EQ(passFile(), golden("passfile_clipboard.txt"));
    EXPECT_EQ(root.read("work/DEC_MSG.1"), desk.clipboard.toUtf8()); // no line end added
    EXPECT_TRUE(QFileInfo::exists(root.file("prog/Inbox/Fixed")));
    ASSERT_EQ(desk.started.size(), 1);
    // Without diagnostic mode, RetCheck[4] chooses the minimised launcher with minimised focus.
    EXPECT_EQ(desk.started[0].program, s.ProgramDir + "/DecMin.pif");
    EXPECT_EQ(desk.started[0].windowStyle, vbMinimizedFocus);
    // Each SET line of the program folder's Autoexec.BAT becomes a NAME=value entry of the
    // launcher's environment.
    EXPECT_EQ(desk.started[0].environment, QStringList{"TZ=EST5EDT"});
    EXPECT_TRUE(s.DecryptFolder.isEmpty());
}

TEST_F(DecryptSessionStart, AutoWithOutputFileAndInputFileSibling)
{
    SharedState &s = shared();
    root.write("in/Mail.1", "x"); // stands in for the missing Mail.txt
    s.RetText[3] = root.file("in/Mail.txt");
    s.RetText[4] = root.file("in/Dec.txt");
    // Auto target 3 with RetCheck[1] at 4 resolves to target 2, an output file. So no inbox folder
    // is used, and the stale folder value is cleared.
    s.RetCheck[1] = 4;
    s.DecryptSource = 2;
    s.DecryptTarget = 3;
    s.DecryptFolder = "/stale";

    StartDecryptSession();

    EXPECT_EQ(s.DecryptTarget, 2);
    EXPECT_TRUE(s.DecryptFolder.isEmpty());
    const QByteArray pf = passFile();
    // The PassFile names Mail.txt as given, although only the sibling Mail.1 exists.
    EXPECT_TRUE(pf.contains("\r\n---InputFile=" + root.file("in/Mail.txt").toUtf8() + "\r\n"));
    // RetCheck[15] is unset, so the input is kept.
    EXPECT_TRUE(pf.contains("\r\n---KeepMail= 1 \r\n"));
    EXPECT_FALSE(pf.contains("---OutputPath="));
    EXPECT_FALSE(pf.contains("---InputList"));
    EXPECT_EQ(desk.started.size(), 1);
}

TEST_F(DecryptSessionStart, MissingInputEndsWithoutAnything)
{
    SharedState &s = shared();
    struct Case {
        quint8 source;
        int count;
        QString box; // empty: no message
    } cases[] = {
        {1, 1, "Input mail file " + root.file("gone.ML0") + " not found."},
        {1, 0, ""},
        {2, 0, "Input file " + root.file("in/Mail.txt") + " not found."},
    };
    for (const Case &c : cases) {
        // A failed start clears the tag, so each case sets it again. The timer is also started, to
        // show that the failure stops it.
        s.DecryptSessionTag = "AB12CD34";
        s.DecryptSource = c.source;
        s.DecryptTarget = 1;
        s.DecryptInput[0] = c.count ? root.file("gone.ML0") : QString();
        s.DecryptCount = c.count;
        s.RetText[3] = root.file("in/Mail.txt");
        timer.start(50);
        if (!c.box.isEmpty())
            scriptedDialogs().expectMsgBox(c.box, vbOK);
        StartDecryptSession();
        EXPECT_TRUE(s.DecryptSessionTag.isEmpty());
        EXPECT_FALSE(timer.isActive());
        EXPECT_FALSE(root.exists("work/PassFile.tmp"));
        EXPECT_TRUE(desk.started.isEmpty());
        EXPECT_EQ(s.DecryptCount, c.count); // the list stays for the next try
        if (!c.box.isEmpty()) {
            EXPECT_EQ(scriptedDialogs().last().title, "Decrypt Error");
        }
    }
}

TEST_F(DecryptSessionStart, AFailedStartLeavesNoPassFile)
{
    SharedState &s = shared();
    s.NymTable[0] = {"nym@example.org", "secret"};
    s.DecryptSource = 0;
    s.DecryptTarget = 0;
    // The start fails after the PassFile and DEC_MSG.1 have their contents, since this clipboard
    // run would write both.
    desk.failStarts = true;
    scriptedDialogs().expectMsgBox("Unable to start the decryption program", vbOK);
    StartDecryptSession();
    // Both temporary files are removed after the failed start.
    EXPECT_FALSE(root.exists("work/PassFile.tmp"));
    EXPECT_FALSE(root.exists("work/DEC_MSG.1"));
    EXPECT_TRUE(s.DecryptSessionTag.isEmpty());
    EXPECT_FALSE(timer.isActive());
    // The error box must not show the passphrase held in the PassFile.
    EXPECT_FALSE(scriptedDialogs().last().text.contains("secret"));
}

TEST_F(DecryptSessionStart, GivingASessionUpStopsTheDecryptorAndWipesThePassFile)
{
    SharedState &s = shared();
    s.DecryptSessionTag.clear();
    EXPECT_TRUE(ConfirmAbortDecrypt()); // nothing runs: no question
    EXPECT_TRUE(scriptedDialogs().shown().isEmpty());

    s.DecryptSessionTag = "AB12CD34";
    s.NymTable[0] = {"nym@example.org", "secret"};
    s.DecryptSource = 0;
    StartDecryptSession();
    ASSERT_TRUE(root.exists("work/PassFile.tmp"));
    root.write("work/DEC_MSG.tmp", "plain text");

    // Answering No leaves everything running: the tag, the timer, and no process stopped.
    scriptedDialogs().expectMsgBox("Abort current decryption session?", vbNo);
    EXPECT_FALSE(ConfirmAbortDecrypt());
    // The question defaults to its second button, No.
    EXPECT_EQ(scriptedDialogs().last().style, vbYesNo | vbDefaultButton2);
    EXPECT_EQ(scriptedDialogs().last().title, "Decrypt Session in Progress");
    EXPECT_EQ(s.DecryptSessionTag, "AB12CD34");
    EXPECT_TRUE(timer.isActive());
    EXPECT_TRUE(desk.stopped.isEmpty());

    scriptedDialogs().expectMsgBox("A mail decryption session appears to be running.", vbYes);
    EXPECT_TRUE(ConfirmAbortDecrypt());
    EXPECT_TRUE(s.DecryptSessionTag.isEmpty());
    EXPECT_FALSE(timer.isActive());
    // 1001 is the process id the recording desktop reported for the start; Yes stops that process.
    EXPECT_EQ(desk.stopped, QList<qint64>({1001}));
    // Giving up deletes the PassFile and both decrypted-message temporaries from the work folder.
    EXPECT_FALSE(root.exists("work/PassFile.tmp"));
    EXPECT_FALSE(root.exists("work/DEC_MSG.tmp"));
    EXPECT_FALSE(root.exists("work/DEC_MSG.1"));
}

TEST_F(DecryptSessionStart, AResetForgetsTheDecryptorAndTheTimer)
{
    SharedState &s = shared();
    s.DecryptSource = 0;
    StartDecryptSession();
    ASSERT_TRUE(timer.isActive());
    // Stopped here, so the later check shows that abandoning does not restart the timer.
    timer.stop();

    // The next run starts from nothing: giving up stops no process of the
    // last one and starts no timer.
    resetSharedState();
    shared().ProgramDir = root.file("prog");
    shared().RetText[5] = root.file("work");
    AbandonDecryptSession();
    EXPECT_TRUE(desk.stopped.isEmpty());
    EXPECT_FALSE(timer.isActive());
}

} // namespace
