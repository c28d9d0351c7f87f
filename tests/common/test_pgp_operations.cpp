// The PGP front end over a worker played by the test: the command lines it
// starts, the clipboard checks, what is wiped or deleted, and the failures
// (abort, no output, a stale output, a busy lock, a refused key id).
#include "frm_keys.h"
#include "key_listing.h"
#include "keys_test_support.h"
#include "pgp_front_end.h"
#include "pgp_operations.h"
#include "recording_desktop.h"
#include "scripted_dialogs.h"
#include "temp_folder.h"

#include <QFile>
#include <QFileInfo>

using namespace morvel;
using morvel::test::scriptedDialogs;

namespace {

// One start request as the test records it. It holds the worker file name without its folder, the
// first character of standard input, the input text from index 9 on, and the window style.
struct Started {
    QString pif;
    QChar mode;
    QString command;
    int style = 0;
};

class PgpOperationsTest : public morvel::test::KeysUiTest {
protected:
    void SetUp() override
    {
        // The session's wipe command is "zapfile /3". Any start whose command begins with it is
        // treated below as a wipe, not a PGP run.
        startKeysSession(program.path(), QStringLiteral("zapfile /3"));
        // Every start request is recorded, and then either a wipe or a PGP run is carried out
        // inside the test.
        desk.onStart = [this](const StartRequest &r) {
            const QString text = QString::fromUtf8(r.standardInput);
            const Started st{QFileInfo(r.program).fileName(), text.at(0), text.mid(9), r.windowStyle};
            started << st;
            if (st.command.startsWith(u"zapfile /3 ")) {
                // The 11 characters of "zapfile /3 " are skipped to get the file path. The path is
                // recorded, and the file is removed so later checks see it gone.
                wiped << st.command.mid(11);
                QFile::remove(st.command.mid(11));
            } else {
                // The input file's permissions and bytes are taken at the moment PGP starts,
                // before the front end cleans up. This lets a test check what PGP was given.
                // inputMode keeps its earlier value when no input file exists.
                if (QFileInfo::exists(pgpInputFile()))
                    inputMode = QFileInfo(pgpInputFile()).permissions();
                inputSeen = work.read(QStringLiteral("MRV_MSG.asc"));
                if (pgp)
                    pgp(st.command);
            }
            leaveMarker(program, r);
        };
    }

    // Stores keys as a listing of the default ring would, so that the key
    // window shows them without a run.
    void storeKeys()
    {
        // The second user id is "-o /tmp/x". Picking it must hand PGP the key id 0xDEADBEEF, never
        // the user id text.
        SharedState &s = shared();
        s.KeyLines = QStringList{QStringLiteral("pub  2048/1A2B3C4D 2026/12/01 Alice <alice@example.org>"),
                                 QStringLiteral("pub  2048/DEADBEEF 2026/12/01 -o /tmp/x")};
        s.KeyLineCount = 2;
        s.KeyRingName = NoAutoRing;
    }
    // Lists the commands of non-wipe starts, in start order, so tests can count PGP runs apart
    // from wipes.
    QStringList pgpCommands() const
    {
        QStringList out;
        for (const Started &s : started)
            if (!s.command.startsWith(u"zapfile"))
                out << s.command;
        return out;
    }

    morvel::test::TempFolder program;
    morvel::test::RecordingDesktop desk;
    std::function<void(const QString &)> pgp; // what PGP does in the session
    QList<Started> started;
    QStringList wiped;
    QByteArray inputSeen;
    QFileDevice::Permissions inputMode;
};

} // namespace

// Out-of-range codes start nothing and show no dialog, even with armoured text on the clipboard.
TEST_F(PgpOperationsTest, OutOfRangeDoesNothing)
{
    desk.clipboard = QStringLiteral("-----BEGIN PGP MESSAGE-----");
    RunPGPOperation(6, 0, 0);
    RunPGPOperation(OpDecrypt, SourceClipboard, 3);
    EXPECT_TRUE(started.isEmpty());
    EXPECT_TRUE(scriptedDialogs().shown().isEmpty());
}

TEST_F(PgpOperationsTest, ClipboardChecks)
{
    // Decrypting needs armoured text on the clipboard. Without it, a box titled "Message Not Found
    // in Clipboard" is shown; an empty clipboard stops an encrypt as well.
    desk.clipboard = QStringLiteral("not armoured");
    scriptedDialogs().expectMsgBox(QStringLiteral("Please copy the message to the clipboard"), vbOK);
    RunPGPOperation(OpDecrypt, SourceClipboard, TargetClipboard);
    EXPECT_EQ(scriptedDialogs().last().title, QStringLiteral("Message Not Found in Clipboard"));

    desk.clipboard.clear();
    scriptedDialogs().expectMsgBox(QStringLiteral("Please copy the message to the clipboard"), vbOK);
    RunPGPOperation(OpEncrypt, SourceClipboard, TargetClipboard);

    // Worked example: a 400-character clipboard is shown as its first 300 characters after the
    // prompt and two CR LFs. Cancelling stops before any input file is written or any start is
    // made.
    desk.clipboard = QString(400, u'p');
    scriptedDialogs().expectMsgBox(QStringLiteral("Please verify clipboard contents:"), vbCancel);
    RunPGPOperation(OpEncrypt, SourceClipboard, TargetClipboard);
    EXPECT_EQ(scriptedDialogs().last().text, QStringLiteral("Please verify clipboard contents:\r\n\r\n") + QString(300, u'p'));
    EXPECT_EQ(scriptedDialogs().last().style, vbQuestion | vbOKCancel);
    EXPECT_TRUE(started.isEmpty());
    EXPECT_FALSE(work.exists(QStringLiteral("MRV_MSG.asc")));
}

TEST_F(PgpOperationsTest, EncryptsTheClipboardAndCleansUp)
{
    storeKeys();
    const QString clip = QStringLiteral("secret words\r\nno line end at the close");
    desk.clipboard = clip;
    pgp = [this](const QString &) { work.write(QStringLiteral("MRV_MSG.tmp"), "-----BEGIN PGP MESSAGE-----\nxyz\n"); };
    scriptedDialogs().expectMsgBox(QStringLiteral("Please verify clipboard contents:"), vbOK);
    // Keys are picked by their user ids, and the command uses the ids read from the stored key
    // lines.
    picker.select({QStringLiteral("Alice"), QStringLiteral("-o /tmp/x")});
    RunPGPOperation(OpEncrypt, SourceClipboard, TargetClipboard);

    ASSERT_EQ(pgpCommands().size(), 1);
    // Clipboard to clipboard gives flags "atw". Encryption adds "e", and the two picked keys
    // follow "--" as 0x1A2B3C4D 0xDEADBEEF.
    EXPECT_EQ(pgpCommands()[0], QStringLiteral("pgp +armorlines=0 -eatw \"%1\" -o \"%2\" -- 0x1A2B3C4D 0xDEADBEEF")
                                    .arg(pgpInputFile(), pgpOutputFile()));
    // Interactive PGP runs use MRVWin.pif, input starting with 'P', and a normal, focused window.
    EXPECT_EQ(started[0].pif, QStringLiteral("MRVWin.pif"));
    EXPECT_EQ(started[0].mode, u'P');
    EXPECT_EQ(started[0].style, vbNormalFocus);
    EXPECT_EQ(waiter.tasks[0], QStringLiteral("PGP: Encrypt Clipboard To Clipboard"));
    EXPECT_EQ(picker.titles, QStringList{QStringLiteral("Select Recipient's Keys - Encrypt Clipboard To Clipboard")});
    // The clipboard text went to PGP exactly, readable by the owner only.
    EXPECT_EQ(inputSeen, clip.toUtf8());
    EXPECT_EQ(inputMode, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);

    // PGP's output file text becomes the new clipboard contents.
    EXPECT_EQ(desk.clipboard, QStringLiteral("-----BEGIN PGP MESSAGE-----\nxyz\n"));
    // The plain input is wiped; the encrypted output only deleted.
    EXPECT_EQ(wiped, QStringList{pgpInputFile()});
    EXPECT_FALSE(work.exists(QStringLiteral("MRV_MSG.tmp")));
    EXPECT_FALSE(work.exists(QStringLiteral("MRV_MSG.asc")));

    // Decrypting: the plain output is wiped, the armoured input deleted.
    wiped.clear();
    pgp = [this](const QString &) { work.write(QStringLiteral("MRV_MSG.tmp"), "secret words\n"); };
    RunPGPOperation(OpDecrypt, SourceClipboard, TargetClipboard);
    // Decryption adds no operation letter and no flags: just the quoted input and the -o output.
    EXPECT_EQ(pgpCommands().last(), QStringLiteral("pgp +armorlines=0 \"%1\" -o \"%2\"").arg(pgpInputFile(), pgpOutputFile()));
    EXPECT_EQ(desk.clipboard, QStringLiteral("secret words\n"));
    EXPECT_EQ(wiped, QStringList{pgpOutputFile()});
    EXPECT_FALSE(work.exists(QStringLiteral("MRV_MSG.asc")));
}

TEST_F(PgpOperationsTest, ConventionalAndTypedIds)
{
    storeKeys();
    desk.clipboard = QStringLiteral("words");
    scriptedDialogs().expectMsgBox(QStringLiteral("Please verify clipboard contents:"), vbOK);
    picker.type(QStringLiteral("-C"));
    // The worker writes nothing in this test, so each run that reaches PGP ends with the "Output
    // Not Found" box.
    scriptedDialogs().expectMsgBox(QStringLiteral("Output Not Found"), vbOK); // this PGP writes nothing
    RunPGPOperation(OpEncrypt, SourceClipboard, TargetClipboard);
    ASSERT_EQ(pgpCommands().size(), 1);
    EXPECT_TRUE(pgpCommands()[0].startsWith(u"pgp +armorlines=0 -catw \"")) << pgpCommands()[0].toStdString();

    // A typed name that PGP would read as an option never reaches it, and
    // the clipboard text is not left in the work folder.
    for (const QString &typed : {QStringLiteral("-o /tmp/x"), QStringLiteral(" -c"), QStringLiteral("alice -u")}) {
        scriptedDialogs().expectMsgBox(QStringLiteral("Please verify clipboard contents:"), vbOK);
        scriptedDialogs().expectMsgBox(QStringLiteral("An error has occurred."), vbOK);
        picker.type(typed);
        RunPGPOperation(OpEncrypt, SourceClipboard, TargetClipboard);
        EXPECT_EQ(scriptedDialogs().last().title, QStringLiteral("Encrypt Clipboard To Clipboard Error"));
        EXPECT_TRUE(scriptedDialogs().last().text.contains(QStringLiteral("begins with \"-\"")))
            << scriptedDialogs().last().text.toStdString();
        EXPECT_EQ(pgpCommands().size(), 1) << typed.toStdString();
        EXPECT_FALSE(work.exists(QStringLiteral("MRV_MSG.asc")));
    }

    // Typed user ids go to PGP as they are, each one word after "--".
    scriptedDialogs().expectMsgBox(QStringLiteral("Please verify clipboard contents:"), vbOK);
    scriptedDialogs().expectMsgBox(QStringLiteral("Output Not Found"), vbOK);
    // Typed ids are split as keyNames does and passed on as they are, with the quoted id kept as
    // one quoted word.
    picker.type(QStringLiteral("ghost \"Alice Smith\""));
    RunPGPOperation(OpEncrypt, SourceClipboard, TargetClipboard);
    ASSERT_EQ(pgpCommands().size(), 2);
    EXPECT_TRUE(pgpCommands()[1].endsWith(QStringLiteral(" -- ghost \"Alice Smith\""))) << pgpCommands()[1].toStdString();
}

TEST_F(PgpOperationsTest, AbortIsAFailure)
{
    storeKeys();
    desk.clipboard = QStringLiteral("-----BEGIN PGP MESSAGE-----\nabc\n");
    pgp = [this](const QString &) { work.write(QStringLiteral("MRV_MSG.tmp"), "half a plain"); };
    // The waiter reports an abort while the worker has written half a plaintext.
    waiter.abortNext = true;
    RunPGPOperation(OpDecrypt, SourceClipboard, TargetClipboard);
    // Nothing PGP left is taken as the result; the plain part is wiped.
    EXPECT_EQ(desk.clipboard, QStringLiteral("-----BEGIN PGP MESSAGE-----\nabc\n"));
    EXPECT_EQ(desk.stopped.size(), 1);
    EXPECT_EQ(wiped, QStringList{pgpOutputFile()});
    EXPECT_FALSE(work.exists(QStringLiteral("MRV_MSG.tmp")));
    EXPECT_FALSE(work.exists(QStringLiteral("MRV_MSG.asc")));
    EXPECT_TRUE(shared().DOSTagFile.isEmpty());
}

TEST_F(PgpOperationsTest, NoOutputAndStaleOutput)
{
    desk.clipboard = QStringLiteral("-----BEGIN PGP MESSAGE-----\nabc\n");
    // Left by an earlier run that never finished: not this run's result.
    work.write(QStringLiteral("MRV_MSG.tmp"), "old plain text");
    scriptedDialogs().expectMsgBox(QStringLiteral("Output Not Found"), vbOK);
    RunPGPOperation(OpDecrypt, SourceClipboard, TargetClipboard);
    // The front end refuses the stale file: it shows "Output Not Found" titled "File Not Found",
    // leaves the clipboard as it was, and still wipes that file.
    EXPECT_EQ(scriptedDialogs().last().title, QStringLiteral("File Not Found"));
    EXPECT_EQ(desk.clipboard, QStringLiteral("-----BEGIN PGP MESSAGE-----\nabc\n"));
    EXPECT_TRUE(wiped.contains(pgpOutputFile()));
    EXPECT_FALSE(work.exists(QStringLiteral("MRV_MSG.asc")));
}

TEST_F(PgpOperationsTest, BusyLockAndFileDialogs)
{
    desk.clipboard = QStringLiteral("-----BEGIN PGP MESSAGE-----\nabc\n");
    // A non-empty DOSTagFile marks another session as busy. Cancelling its warning starts nothing
    // and writes no input file.
    shared().DOSTagFile = QStringLiteral("ABCDEFGH.TAG");
    scriptedDialogs().expectMsgBox(QStringLiteral("Another DOS Session is running."), vbCancel);
    RunPGPOperation(OpDecrypt, SourceClipboard, TargetClipboard);
    EXPECT_EQ(scriptedDialogs().last().title, QStringLiteral("Paste PGP Key"));
    EXPECT_TRUE(started.isEmpty());
    EXPECT_FALSE(work.exists(QStringLiteral("MRV_MSG.asc")));
    shared().DOSTagFile.clear();

    // Cancelled or blank file choices end the operation silently.
    scriptedDialogs().expectOpenFile(std::nullopt, QStringLiteral("Open Source File - Decrypt File To Binary File"));
    RunPGPOperation(OpDecrypt, SourceFile, TargetBinaryFile);
    scriptedDialogs().expectOpenFile(QStringLiteral("/in/a.pgp"), QStringLiteral("Open Source File"));
    scriptedDialogs().expectOpenFile(QStringLiteral("  "), QStringLiteral("Open Destination File"));
    RunPGPOperation(OpDecrypt, SourceFile, TargetBinaryFile);
    EXPECT_TRUE(started.isEmpty());
    const FileDialogRequest &r = scriptedDialogs().last().fileRequest;
    // The file dialog asks for an existing path and hides the read-only box. The chosen source's
    // folder "/in/" is kept in PGPScratch2.
    EXPECT_EQ(r.flags, cdlOFNPathMustExist | cdlOFNHideReadOnly);
    EXPECT_EQ(r.filter, QStringLiteral("All Files (*.*)|*.*"));
    EXPECT_EQ(shared().PGPScratch2, QStringLiteral("/in/"));
}

TEST_F(PgpOperationsTest, KeyCommands)
{
    // A key left by an earlier run is not handed out as this one.
    work.write(QStringLiteral("MRVKey.asc"), "old key");
    // The MRVKey.asc left behind is not returned, since the export in this run wrote nothing, so
    // the result is empty.
    EXPECT_EQ(RunKeyCommand(QStringLiteral("0x1A2B3C4D"), false), QString());
    ASSERT_EQ(started.size(), 1);
    EXPECT_EQ(started[0].command, QStringLiteral("pgp +armorlines=0 +bat -kxa -- 0x1A2B3C4D ") + work.path() +
                                      QStringLiteral("/MRVKey"));
    // An export runs minimized with MRVMin.pif and input starting with 'd'. A delete (below) runs
    // in a window with 'D' and a waiter task.
    EXPECT_EQ(started[0].pif, QStringLiteral("MRVMin.pif"));
    EXPECT_EQ(started[0].mode, u'd');

    pgp = [this](const QString &) { work.write(QStringLiteral("MRVKey.asc"), "-----BEGIN PGP PUBLIC KEY BLOCK-----\n"); };
    // An exported key file is returned as text and then removed from the work folder.
    EXPECT_EQ(RunKeyCommand(QStringLiteral("0x1A2B3C4D (/r/other.pgp)"), false),
              QStringLiteral("-----BEGIN PGP PUBLIC KEY BLOCK-----\n"));
    EXPECT_TRUE(started.last().command.endsWith(u"/MRVKey /r/other.pgp"));
    EXPECT_FALSE(work.exists(QStringLiteral("MRVKey.asc")));

    EXPECT_EQ(RunKeyCommand(QStringLiteral("0x1A2B3C4D"), true), QString());
    EXPECT_EQ(started.last().command, QStringLiteral("pgp +armorlines=0 -kr -- 0x1A2B3C4D"));
    EXPECT_EQ(started.last().pif, QStringLiteral("MRVWin.pif"));
    EXPECT_EQ(started.last().mode, u'D');
    EXPECT_EQ(waiter.tasks.last(), QStringLiteral("PGP: Deleting Key"));

    // A bad id or ring shows the "PGP Key Error" box and starts nothing, so the total stays at the
    // 3 starts above.
    for (const QString &bad : {QStringLiteral("-o /tmp/x"), QStringLiteral("0x1A2B3C4D (a b)")}) {
        scriptedDialogs().expectMsgBox(QStringLiteral("An error occurred while accessing PGP key."), vbOK);
        EXPECT_EQ(RunKeyCommand(bad, false), QString());
        EXPECT_EQ(scriptedDialogs().last().title, QStringLiteral("PGP Key Error"));
    }
    EXPECT_EQ(started.size(), 3);
}

TEST_F(PgpOperationsTest, KeyActionUsesTheRingThatWasRead)
{
    const QString other = work.write(QStringLiteral("other.pgp"), "ring");
    // The listing run writes a KeyRing.tmp that names the ring as "Key ring: '<path>'", followed
    // by one key line.
    pgp = [&](const QString &command) {
        if (command.contains(u"-kv"))
            work.write(QStringLiteral("KeyRing.tmp"),
                       "Key ring: '" + other.toUtf8() + "'\npub  2048/1A2B3C4D 2026/12/01 Alice\n");
    };
    shared().KeyRingName = NoAutoRing;
    scriptedDialogs().expectInputBox(QStringLiteral("Enter keyring file to load:"), other);
    // In the key window, the ring is read, the first key selected and OK pressed. The delete then
    // carries that ring after the id.
    picker.then([](frmKeys &k) {
        k.cmdRead_Click();
        k.lstKeys->item(0)->setSelected(true);
        k.cmdOK_Click(0);
    });
    KeyAction(1);
    EXPECT_EQ(picker.titles, QStringList{QStringLiteral("Select Key To Delete")});
    EXPECT_EQ(started.last().command, QStringLiteral("pgp +armorlines=0 -kr -- 0x1A2B3C4D ") + other);

    // Copying puts the (here empty) result on the clipboard.
    desk.clipboard = QStringLiteral("before");
    picker.select({QStringLiteral("Alice")});
    KeyAction(0);
    EXPECT_TRUE(started.last().command.startsWith(u"pgp +armorlines=0 +bat -kxa -- 0x1A2B3C4D "));
    EXPECT_EQ(desk.clipboard, QString());
}
