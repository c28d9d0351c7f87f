// DEC.INI export through the real launchers, worker, pgp and gpg: the plain
// file rewritten in place, the encrypted one decrypted, rewritten and
// encrypted back, with no plain copy and no passphrase left behind.
#include "desktop.h"
#include "dos_session.h"
#include "export_dec_ini.h"
#include "gpg_home.h"
#include "scripted_dialogs.h"
#include "shared_state.h"
#include "temp_folder.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QThread>
#include <sys/stat.h>

using namespace morvel;
using namespace morvel::test;

namespace {

const QByteArray OldIni = "; Decrypt\r\n---versn=2\r\n\r\n---keyid=A1B2C3D4\r\n---keypass=old one\r\n"
                          "---block = nym@x.org (n.nbk)\r\nold1\r\n---endblock\r\n";
// The expected result for nym 3 as set up in SetUp. The block becomes NymConvPass[3][0] with its
// "new" header. The keyid and KeyPass lines come after the blocks, and KeyPass is now
// NymTable[3][1] ("key pass"). The comparison is byte for byte, so every CRLF and blank line here
// counts.
const QByteArray NewIni = "; Decrypt\r\n---versn=2\r\n\r\n\r\n\r\n---block = nym@x.org (n.nbk) new\r\nnew1\r\n"
                          "---endblock\r\n\r\n\r\n---keyid=A1B2C3D4\r\n---KeyPass=key pass\r\n";

// Waits for the worker's marker as the wait box does, and meanwhile looks
// at every process's command line for the passphrase.
class WatchingWaiter final : public DOSSessionWaiter {
public:
    // Set only by the test that uses real pgp. Every process command line seen while a session
    // runs is searched for it.
    QByteArray secret;
    // Each session's task caption, in start order, so tests can count the sessions and check their
    // order.
    QStringList tasks;
    // Paths of the cmdline files that held the secret; every test expects this to stay empty.
    QStringList seenIn;

    void wait(const DOSSessionWait &session) override
    {
        // Recorded before polling, so a session that times out is still counted.
        tasks << session.task;
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            // The scan runs on every pass of the loop, about every 5 ms, so a short-lived pgp or
            // gpg process is still likely to be checked while it runs.
            look();
            const DOSPoll poll = pollDOSSession();
            if (poll != DOSPoll::Waiting)
                return;
            // After two minutes the test fails and marks the dialog result false. It then stops
            // the session's program by its process id, so a stuck session cannot hang the whole
            // suite.
            if (clock.elapsed() > 120000) {
                ADD_FAILURE() << "the session never ended";
                shared().DialogOK = false;
                desktop().stopProgram(*session.processId);
                return;
            }
            // Events are handled between polls, much as a modal wait box would allow, and the
            // short sleep keeps the loop from spinning.
            QCoreApplication::processEvents();
            QThread::msleep(5);
        }
    }

private:
    void look()
    {
        // Directories whose cmdline cannot be opened are skipped by the open check, including
        // processes that exit during the scan.
        QDirIterator it(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
        while (it.hasNext()) {
            QFile f(it.next() + QStringLiteral("/cmdline"));
            if (f.open(QIODevice::ReadOnly) && f.readAll().contains(secret))
                seenIn << f.fileName();
        }
    }
};

// Each test gets fresh prog, work and dec folders and its own GnuPG home. Shared state is reset
// and nym slot 3 is filled in before the export runs.
class ExportDecIni : public DialogTest {
protected:
    void SetUp() override
    {
        ::umask(077);
        resetSharedState();
        // The programs are copied into prog with their permission bits, so the copies can still be
        // run from there.
        for (const char *name : {"MRVMin.pif", "MRVWin.pif", "mrvdos", "zapfile", "pgp"}) {
            const QString from = QStringLiteral(MORVEL_PROGRAM_DIR "/") + name;
            QFile::copy(from, prog.file(name));
            QFile::setPermissions(prog.file(name), QFile::permissions(from));
        }
        // gpg is pointed at the fixture's home. Inherited PGP variables and DISPLAY are cleared,
        // so nothing from the caller's environment supplies a passphrase or a display.
        qputenv("GNUPGHOME", home.path().toUtf8());
        for (const char *name : {"PGPPATH", "PGPPASS", "PGPPASSFD", "DISPLAY"})
            qunsetenv(name);
        SharedState &s = shared();
        s.ProgramDir = prog.path();
        s.Settings[SetWorkPath] = work.path();
        s.Settings[SetPGPCommand] = QStringLiteral("pgp +armorlines=0");
        s.Settings[SetWipeCommand] = QStringLiteral("zapfile /3");
        // Slot 3 is the one every test exports. Column 2 matches the file's keyid, so no key entry
        // is added; the last test changes it to force one.
        s.NymTable[3][0] = QStringLiteral("nym@x.org");
        s.NymTable[3][1] = QStringLiteral("key pass");
        s.NymTable[3][2] = QStringLiteral("0xA1B2C3D4");
        s.NymConvPass[3][0] = QStringLiteral("---block = nym@x.org (n.nbk) new\r\nnew1\r\n---endblock");
        setDesktop(nullptr);
        // Every DOS session now ends through WatchingWaiter::wait, and the poll interval is
        // shortened until TearDown puts back 1000.
        setDOSSessionWaiter(&waiter);
        setDOSPollInterval(10);
    }
    void TearDown() override
    {
        // The waiter is a member destroyed with the fixture, so it is unhooked before the base
        // teardown runs.
        setDOSSessionWaiter(nullptr);
        setDOSPollInterval(1000);
        DialogTest::TearDown();
    }

    // The passphrase goes in on stdin through fd 0, with loopback pinentry, so no agent prompt
    // appears. A nonzero exit gives an empty array, which fails the comparison with the expected
    // text.
    QByteArray gpgDecrypt(const QString &file, const QByteArray &pass)
    {
        const ProgramRun r =
            home.run({"--quiet", "--pinentry-mode", "loopback", "--passphrase-fd", "0", "--decrypt", file}, pass + "\n");
        return r.exitCode == 0 ? r.out : QByteArray();
    }
    // Lists regular files only. An empty list proves the export removed every temporary file from
    // the work folder.
    QStringList workFiles() const { return QDir(work.path()).entryList(QDir::Files); }

    TempFolder prog, work, dec;
    GpgHome home{QStringLiteral("decini")};
    WatchingWaiter waiter;
};

} // namespace

TEST_F(ExportDecIni, RewritesThePlainFileInPlace)
{
    dec.write("DEC.INI", OldIni);
    dec.write("dec.pgp", "left alone"); // the plain file wins
    // The folder option may name the file itself.
    shared().NymOptions[2] = QStringLiteral(" ") + dec.file("Dec.ini") + QStringLiteral(" ");
    // The option has blanks around it and spells the name Dec.ini, while the file is DEC.INI. The
    // export must trim the option and match the name regardless of case, and the file keeps its
    // own spelling.
    ExportDECINI(3);
    EXPECT_EQ(dec.read("DEC.INI"), NewIni);
    EXPECT_EQ(QDir(dec.path()).entryList(QDir::Files), (QStringList{"DEC.INI", "dec.pgp"}));
    EXPECT_EQ(dec.read("dec.pgp"), "left alone");
    // The option already led to the file, so no user data needs saving.
    EXPECT_FALSE(shared().UserDataChanged);
    EXPECT_EQ(waiter.tasks.size(), 1); // the wipe of the old text
}

TEST_F(ExportDecIni, AsksForTheFolderWhenNoFileIsThere)
{
    dec.write("dec.ini", OldIni);
    // The option names the work folder, which has no dec.ini, so the first call has to ask.
    shared().NymOptions[2] = work.path();
    scriptedDialogs()
        .expectInputBox(QStringLiteral("Please enter the path to DEC.INI:"), work.path())
        .expectMsgBox(QStringLiteral("File ") + work.path() + QStringLiteral("/dec.ini was not found."), vbOK);
    // The first answer is the work folder again, so the not-found box appears and the file stays
    // untouched.
    ExportDECINI(3);
    EXPECT_EQ(scriptedDialogs().last().title, QStringLiteral("File Not Found"));
    EXPECT_EQ(dec.read("dec.ini"), OldIni);
    EXPECT_FALSE(shared().UserDataChanged);

    // The answer ends with a slash, but the stored option has it stripped, and the change is
    // flagged as user data.
    scriptedDialogs().expectInputBox(QStringLiteral("DEC.INI Not Found"), dec.path() + QStringLiteral("/"));
    ExportDECINI(3);
    EXPECT_EQ(dec.read("dec.ini"), NewIni);
    EXPECT_EQ(shared().NymOptions[2], dec.path());
    EXPECT_TRUE(shared().UserDataChanged);

    // Found where the option now says: nothing is asked, nothing changes.
    ExportDECINI(3);
    EXPECT_EQ(dec.read("dec.ini"), NewIni);
    // Input box, message box, input box: the third call added no dialog.
    EXPECT_EQ(scriptedDialogs().shown().size(), 3);

    // Cancel ends it.
    shared().NymOptions[2] = work.path();
    // nullopt plays Cancel, which ends the export and leaves the option unchanged.
    scriptedDialogs().expectInputBox(QStringLiteral("DEC.INI Not Found"), std::nullopt);
    ExportDECINI(3);
    EXPECT_EQ(shared().NymOptions[2], work.path());
}

TEST_F(ExportDecIni, DecryptsRewritesAndEncryptsBackThroughRealPgp)
{
    // The quotes and blank check that the passphrase reaches pgp whole, without showing up in any
    // process command line.
    const QByteArray pass = "dec \"ini\" pass";
    dec.write("dec.pgp", home.encryptConventionally(OldIni, pass));
    shared().NymOptions[2] = dec.path();
    waiter.secret = pass;
    scriptedDialogs().expectInputBox(QStringLiteral("Passphrase to DEC.INI"), QString::fromUtf8(pass));
    ExportDECINI(3);

    EXPECT_EQ(gpgDecrypt(dec.file("dec.pgp"), pass), NewIni);
    // Decrypt, wipe of the plain copy, then encrypt back, in that order.
    ASSERT_EQ(waiter.tasks.size(), 3);
    EXPECT_EQ(waiter.tasks[0], QStringLiteral("PGP: Decrypting DEC.INI"));
    EXPECT_TRUE(waiter.tasks[1].startsWith(QStringLiteral("Wiping"))) << waiter.tasks[1].toStdString();
    EXPECT_EQ(waiter.tasks[2], QStringLiteral("PGP: Encrypting DEC.INI"));
    EXPECT_TRUE(workFiles().isEmpty()) << workFiles().join(u' ').toStdString();
    // Only the encrypted file remains, so no plain copy was left beside it.
    EXPECT_EQ(QDir(dec.path()).entryList(QDir::Files), QStringList{"dec.pgp"});
    EXPECT_TRUE(waiter.seenIn.isEmpty()) << waiter.seenIn.join(u' ').toStdString();
    // The last dialog was the passphrase prompt, so no error box followed the run.
    EXPECT_TRUE(scriptedDialogs().last().kind == QStringLiteral("InputBox"));
}

TEST_F(ExportDecIni, AWrongPassphraseLeavesTheOldFile)
{
    const QByteArray pass = "right one";
    const QByteArray encrypted = home.encryptConventionally(OldIni, pass);
    dec.write("dec.pgp", encrypted);
    shared().NymOptions[2] = dec.path();
    scriptedDialogs()
        .expectInputBox(QStringLiteral("Passphrase to DEC.INI"), QStringLiteral("wrong one"))
        .expectMsgBox(QStringLiteral("Decrypt of DEC.INI was unsuccessful."), vbOK);
    ExportDECINI(3);
    // A failed decrypt leaves the encrypted bytes exactly as they were and no decrypted leftovers
    // in the work folder.
    EXPECT_EQ(dec.read("dec.pgp"), encrypted);
    EXPECT_TRUE(workFiles().isEmpty());
    EXPECT_EQ(scriptedDialogs().last().title, QStringLiteral("Decrypt DEC.INI Error"));
}

TEST_F(ExportDecIni, AFailedRewriteStillEncryptsBackAndWipes)
{
    const QByteArray pass = "p";
    // Version 1.5 and a block without ---endblock raise two boxes in turn. The file must still be
    // encrypted back from its unchanged text.
    const QByteArray broken = "---versn=1.5\r\n---block = nym@x.org\r\nno end\r\n";
    dec.write("dec.pgp", home.encryptConventionally(broken, pass));
    shared().NymOptions[2] = dec.path();
    scriptedDialogs()
        .expectInputBox(QStringLiteral("Passphrase to DEC.INI"), QString::fromUtf8(pass))
        .expectMsgBox(QStringLiteral("Incorrect version DEC.INI file.  Continue anyway?"), vbOK)
        .expectMsgBox(QStringLiteral("No ---endblock line found"), vbOK);
    ExportDECINI(3);
    // Decrypting the result gives the broken text back, so the rewrite stopped and the plain text
    // was re-encrypted and then removed.
    EXPECT_EQ(gpgDecrypt(dec.file("dec.pgp"), pass), broken);
    EXPECT_TRUE(workFiles().isEmpty());
}

// Passes every box to the scripted double; when the named box shows, another
// session takes the DOS-session slot.
class SlotTakingDialogs final : public Dialogs {
public:
    QString when;
    int msgBox(const QString &text, int style, const QString &title) override
    {
        // The tag is set before the scripted answer returns, so the next session start finds the
        // slot taken.
        if (title == when)
            shared().DOSTagFile = QStringLiteral("OTHER001.TAG");
        return scriptedDialogs().msgBox(text, style, title);
    }
    std::optional<QString> inputBox(const QString &prompt, const QString &title, const QString &defaultText,
                                    bool password) override
    {
        return scriptedDialogs().inputBox(prompt, title, defaultText, password);
    }
    std::optional<QString> openFile(const FileDialogRequest &r) override { return scriptedDialogs().openFile(r); }
    std::optional<QString> saveFile(const FileDialogRequest &r) override { return scriptedDialogs().saveFile(r); }
    std::optional<FontChoice> chooseFont(const FontChoice &f) override { return scriptedDialogs().chooseFont(f); }
};

TEST_F(ExportDecIni, CancelWhileAnotherSessionRunsAsksAboutThePlainCopy)
{
    const QByteArray pass = "p";
    dec.write("dec.pgp", home.encryptConventionally(OldIni, pass));
    shared().NymOptions[2] = dec.path();
    shared().NymTable[3][2] = QStringLiteral("Nym Key"); // its entry is added, with a box
    shared().Settings[SetWipeCommand] = QStringLiteral("del");
    SlotTakingDialogs taking;
    taking.when = QStringLiteral("Secret-Key Passphrase Added");
    setDialogs(&taking);
    scriptedDialogs()
        .expectInputBox(QStringLiteral("Passphrase to DEC.INI"), QString::fromUtf8(pass))
        .expectMsgBox(QStringLiteral("Secret-Key Passphrase Added"), vbOK)
        .expectMsgBox(QStringLiteral("KeyID Recommendation"), vbOK)
        .expectMsgBox(QStringLiteral("Another DOS Session is running."), vbCancel)
        .expectMsgBox(QStringLiteral("Temporary file ") + work.path() + QStringLiteral("/dec.ini remains.  Wipe it now?"),
                      vbYes);
    ExportDECINI(3);
    // The scripted double is put back before taking goes out of scope.
    setDialogs(&scriptedDialogs());
    shared().DOSTagFile.clear();
    // Only the decrypt session ran. After Cancel no encrypt or wipe session started, yet answering
    // Yes about the plain copy still leaves the work folder empty.
    EXPECT_EQ(waiter.tasks, QStringList{"PGP: Decrypting DEC.INI"});
    EXPECT_TRUE(workFiles().isEmpty()) << workFiles().join(u' ').toStdString();
}
