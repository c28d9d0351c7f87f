// The install wizards: the Autoexec.BAT and config.txt edits over small
// files, the wizard steps with scripted boxes, and end to end a program
// started through the real worker afterwards, which sees what the wizard
// set while pgp still finds the keys.
#include "autoexec_update.h"
#include "desktop.h"
#include "dos_session.h"
#include "frm_main.h"
#include "install_wizard.h"
#include "marker_waiter.h"
#include "run_program.h"
#include "scripted_dialogs.h"
#include "shared_state.h"
#include "temp_folder.h"
#include "gpg_home.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QThread>
#include <sys/stat.h>

using namespace morvel;
using namespace morvel::test;

namespace {

// One row of the table: name labels a failure, lines is the file before the edit, folder and
// timeZone are the answers given, mode picks AutoexecPgp or AutoexecMixmaster, and expected is the
// full list of lines after the edit.
struct AutoexecCase {
    const char *name;
    QStringList lines;
    QString folder, timeZone;
    int mode;
    QStringList expected;
};

} // namespace

// Each case calls updateAutoexecLines once and compares the whole list of lines it returns. In PGP
// mode, SET TZ and SET PGPPATH lines are rewritten in place whatever their case. A PATH line
// counts only if its part before ">" names the folder. Settings that are still missing go after
// the block heading, and an empty line closes that block. The block is added whenever something is
// missing, even if only its closing empty line follows. Mixmaster mode writes a plain blank line
// instead of the heading.
TEST(AutoexecUpdate, EditsTheLines)
{
    // Every appended PGP block opens with these two lines; each case adds its SET lines and a
    // closing empty line after them.
    const QStringList block = {"", "REM Morvel PGP Installation"};
    const QList<AutoexecCase> cases = {
        {"settings already there are rewritten in place, no block",
         {"@echo off", "SET TZ=PST8PDT", "set pgppath=/old", "PATH /bin;/opt/PGP"},
         "/opt/pgp", "EST5EDT", AutoexecPgp,
         {"@echo off", "SET TZ=EST5EDT", "SET PGPPATH=/opt/pgp", "PATH /bin;/opt/PGP"}},
        {"a path line judged by its part before the redirection",
         {"path=/opt/pgp;/bin > nul", "set tz EST"}, "/opt/pgp", "?", AutoexecPgp,
         QStringList{"path=/opt/pgp;/bin > nul", "set tz EST"} + block + QStringList{"SET PGPPATH=/opt/pgp", ""}},
        {"a path that only mentions the folder after the redirection",
         {"SET PATH=/bin > /opt/pgp"}, "/opt/pgp", "?", AutoexecPgp,
         QStringList{"SET PATH=/bin > /opt/pgp"} + block +
             QStringList{"SET PATH=%PATH%;/opt/pgp", "SET PGPPATH=/opt/pgp", ""}},
        {"an empty file gets the whole block", {}, "/opt/pgp", "GMT0BST", AutoexecPgp,
         block + QStringList{"SET PATH=%PATH%;/opt/pgp", "SET PGPPATH=/opt/pgp", "SET TZ=GMT0BST", ""}},
        {"a time zone of ? adds none but still adds the block", {"SET PGPPATH=/x", "PATH /opt/pgp"}, "/opt/pgp",
         "?", AutoexecPgp, QStringList{"SET PGPPATH=/opt/pgp", "PATH /opt/pgp"} + block + QStringList{""}},
        {"MIXPATH rewritten, none appended", {"SET MIXPATH=/old", "x"}, "/opt/mix", "", AutoexecMixmaster,
         {"SET MIXPATH=/opt/mix", "x"}},
        {"No to MIXPATH blanks its lines and appends none", {"set mixpath=/old", "SET MIXPATH /older", "SET TZ=X"},
         "", "", AutoexecMixmaster, {"", "", "SET TZ=X"}},
        {"MIXPATH added to a file without one", {"SET TZ=X"}, "/opt/mix", "", AutoexecMixmaster,
         {"SET TZ=X", "", "SET MIXPATH=/opt/mix", ""}},
    };
    // Streaming c.name into the check prints the failing case's label beside the mismatch.
    for (const AutoexecCase &c : cases)
        EXPECT_EQ(updateAutoexecLines(c.lines, c.folder, c.timeZone, c.mode), c.expected) << c.name;
}

// An ArmorLines line is matched whatever its case and leading spaces, and it is replaced at its
// own position. Without one, a blank line and the setting are appended at the end.
TEST(AutoexecUpdate, SetsArmorLinesInConfig)
{
    EXPECT_EQ(armorLinesConfig({"# pgp", "  armorLINES = 720", "verbose = 1"}),
              (QStringList{"# pgp", "ArmorLines = 0", "verbose = 1"}));
    EXPECT_EQ(armorLinesConfig({"verbose = 1"}), (QStringList{"verbose = 1", "", "ArmorLines = 0"}));
}

namespace {

class InstallWizard : public DialogTest {
protected:
    // The umask gives every file and folder the test or the wizard creates no group or other
    // permissions. ProgramDir points at prog, so the start-up file and its backup land there.
    void SetUp() override
    {
        ::umask(077);
        resetSharedState();
        shared().ProgramDir = prog.path();
    }
    // Creates an empty file with owner execute permission, which is all the wizards need to find
    // the program they ask for.
    void addProgram(const QString &folder, const QString &name)
    {
        QDir().mkpath(folder);
        QFile f(folder + u'/' + name);
        // An ASSERT inside a void helper only returns from the helper, not from the test.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    // Plain files only, so a leftover temporary or backup file shows up in the comparison.
    QStringList files() const { return QDir(prog.path()).entryList(QDir::Files); }

    // prog is the program folder that holds the start-up file; other holds program folders placed
    // elsewhere.
    TempFolder prog, other;
};

} // namespace

TEST_F(InstallWizard, UpdatesTheFileWithABackupBeside)
{
    // Starts at -1, so a call that never sets result fails both checks.
    int result = -1;
    // A missing file counts as empty.
    UpdateAutoexec(prog.file("Autoexec.BAT"), "/opt/mix", "", AutoexecMixmaster, result);
    // With no Autoexec.BAT at all, the Mixmaster edit writes a blank line, the MIXPATH line and a
    // closing blank line, all with CRLF endings. The backup is still created, empty.
    EXPECT_EQ(result, 0);
    EXPECT_EQ(prog.read("Autoexec.BAT"), "\r\nSET MIXPATH=/opt/mix\r\n\r\n");
    EXPECT_EQ(prog.read("Autoexec.MRV"), "");

    // Run again: the backup holds the edited file.
    UpdateAutoexec(prog.file("Autoexec.BAT"), "/opt/mix2", "", AutoexecMixmaster, result);
    // The second run copies the file from the first run into Autoexec.MRV before rewriting the
    // file.
    EXPECT_EQ(prog.read("Autoexec.MRV"), "\r\nSET MIXPATH=/opt/mix\r\n\r\n");
    EXPECT_EQ(prog.read("Autoexec.BAT"), "\r\nSET MIXPATH=/opt/mix2\r\n\r\n");
    // Only the file and its backup remain; no temporary file is left behind.
    EXPECT_EQ(files(), (QStringList{"Autoexec.BAT", "Autoexec.MRV"}));

    // An error leaves the file as it was and reports.
    prog.write("MRVAutoexec.tmp/blocker", "");
    scriptedDialogs().expectMsgBox("Autoexec.BAT Update Error", vbOK);
    // A folder at MRVAutoexec.tmp makes this run fail: result becomes 1, a box is shown and
    // Autoexec.BAT keeps its last content.
    UpdateAutoexec(prog.file("Autoexec.BAT"), "/opt/mix3", "", AutoexecMixmaster, result);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(prog.read("Autoexec.BAT"), "\r\nSET MIXPATH=/opt/mix2\r\n\r\n");
    EXPECT_TRUE(scriptedDialogs().last().text.startsWith("An error has occurred.  Unable to continue.\r"));
}

TEST_F(InstallWizard, PgpWizardStepByStep)
{
    const QString pgpFolder = other.file("PGP");
    // The folder holds "PGP" in upper case while the wizard names "pgp", and the config file is
    // spelled Config.TXT. Both are still found, so file names are matched without regard to case.
    addProgram(pgpFolder, "PGP");
    other.write("PGP/Config.TXT", "ArmorLines=720\n");
    prog.write("autoexec.bat", "SET TZ=PST8PDT\r\n");
    scriptedDialogs()
        .expectInputBox("Install PGP:  Step 1", pgpFolder + "/\nsecond line")
        .expectInputBox("Install PGP: Step 2", " est5edt ")
        .expectMsgBox("Your Autoexec.BAT file will now be updated.", vbOK)
        .expectMsgBox("Install PGP: Step 4", vbOK)
        .expectMsgBox("PGP installation is complete.", vbOK);
    frmMain main;
    main.mnuWiz_Click(0);
    // The step 1 prompt is built from paragraphs joined by carriage returns, four in all.
    EXPECT_EQ(scriptedDialogs().shown()[0].text.count(u'\r'), 4);
    // The step 3 expectation was keyed by a phrase of its text; this checks its title and that it
    // offers Cancel.
    EXPECT_EQ(scriptedDialogs().shown()[2].title, "Install PGP: Step 3");
    EXPECT_EQ(scriptedDialogs().shown()[2].style, vbOKCancel);
    // Only the first line of the step 1 answer is used, and its trailing slash is kept. The time
    // zone " est5edt " is trimmed and upper-cased to EST5EDT. The existing lower-case autoexec.bat
    // is edited under its own name.
    EXPECT_EQ(prog.read("autoexec.bat"), "SET TZ=EST5EDT\r\n\r\nREM Morvel PGP Installation\r\nSET PATH=%PATH%;" +
                                             pgpFolder.toUtf8() + "/\r\nSET PGPPATH=" + pgpFolder.toUtf8() +
                                             "/\r\n\r\n");
    // config.txt is rewritten with CRLF endings and its temporary file is removed.
    EXPECT_EQ(other.read("PGP/Config.TXT"), "ArmorLines = 0\r\n");
    EXPECT_FALSE(other.exists("PGP/MRVconfig.tmp"));
    // Only a completed wizard records the pgp command and marks the user data as changed.
    EXPECT_EQ(shared().Settings[SetPGPCommand], "pgp");
    EXPECT_TRUE(shared().UserDataChanged);
    // No box is scripted for this call, so any box it showed would be unexpected.
    main.mnuWiz_Click(2); // any other entry does nothing
}

TEST_F(InstallWizard, PgpWizardStops)
{
    frmMain main;
    // Cancel, or an empty answer.
    scriptedDialogs().expectInputBox("Install PGP:  Step 1", std::nullopt).expectInputBox("Step 1", "  ");
    main.mnuWiz_Click(0);
    main.mnuWiz_Click(0);
    // No pgp in the folder.
    scriptedDialogs()
        .expectInputBox("Install PGP:  Step 1", other.path())
        .expectMsgBox("The file " + other.path() + "/pgp was not found.\r\rYou may restart this wizard", vbOK);
    // The message names the lower-case program file under the folder given; the wizard stops
    // there.
    main.mnuWiz_Click(0);
    // Cancel before the start-up file is touched.
    addProgram(other.path(), "pgp");
    scriptedDialogs()
        .expectInputBox("Install PGP:  Step 1", other.path())
        .expectInputBox("Install PGP: Step 2", "?")
        .expectMsgBox("Install PGP: Step 3", vbCancel);
    // Cancel at step 3 comes before any write, so prog holds no start-up file and no backup.
    main.mnuWiz_Click(0);
    EXPECT_TRUE(files().isEmpty());
    // No config.txt: the start-up file is already edited, the setting not.
    scriptedDialogs()
        .expectInputBox("Install PGP:  Step 1", other.path())
        .expectInputBox("Install PGP: Step 2", "?")
        .expectMsgBox("Install PGP: Step 3", vbOK)
        .expectMsgBox("Install PGP: Step 4", vbOK)
        .expectMsgBox("The file " + other.path() + "/config.txt was not found.", vbOK);
    // With no config.txt the wizard stops after the start-up file has already been edited.
    main.mnuWiz_Click(0);
    // The answer "?" adds no SET TZ line, while PGPPATH is still written.
    EXPECT_TRUE(prog.read("Autoexec.BAT").contains("SET PGPPATH=" + other.path().toUtf8() + "\r\n"));
    EXPECT_FALSE(prog.read("Autoexec.BAT").contains("SET TZ"));
    // The stop comes before the pgp command is recorded, so the user data stays unchanged.
    EXPECT_TRUE(shared().Settings[SetPGPCommand].isEmpty());
    EXPECT_FALSE(shared().UserDataChanged);
}

TEST_F(InstallWizard, MixmasterWizardKeepsTheFolderWithoutMixPath)
{
    const QString mixFolder = prog.file("Mix");
    addProgram(mixFolder, "mixmaster");
    prog.write("Autoexec.BAT", "SET MIXPATH=/old\r\n");
    frmMain main;
    scriptedDialogs()
        .expectInputBox("Install Mixmaster:  Step 1", mixFolder + "/")
        .expectMsgBox("Set MIXPATH?", vbNo)
        .expectMsgBox("Install Mixmaster: Step 2b", vbOK)
        .expectMsgBox("Mixmaster installation is complete.", vbOK);
    // Answering No keeps the folder but removes MIXPATH from the start-up file.
    main.mnuWiz_Click(1);
    EXPECT_EQ(scriptedDialogs().shown()[0].kind, "InputBox");
    EXPECT_EQ(scriptedDialogs().shown()[1].style, vbYesNoCancel);
    // The old MIXPATH line is blanked, not deleted, so one empty CRLF line remains.
    EXPECT_EQ(prog.read("Autoexec.BAT"), "\r\n");
    // The folder is stored without the trailing slash that was typed.
    EXPECT_EQ(shared().Settings[SetMixmasterPath], mixFolder);
    EXPECT_TRUE(shared().UserDataChanged);

    scriptedDialogs()
        .expectInputBox("Install Mixmaster:  Step 1", mixFolder)
        .expectMsgBox("Set MIXPATH?", vbYes)
        .expectMsgBox("Install Mixmaster: Step 2b", vbOK)
        .expectMsgBox("Mixmaster installation is complete.", vbOK);
    main.mnuWiz_Click(1);
    // The empty line left by the first run stays; the new MIXPATH line goes after it, between
    // blank lines.
    EXPECT_EQ(prog.read("Autoexec.BAT"), "\r\n\r\nSET MIXPATH=" + mixFolder.toUtf8() + "\r\n\r\n");

    scriptedDialogs()
        .expectInputBox("Install Mixmaster:  Step 1", other.path())
        .expectMsgBox("The file " + other.path() + "/mixmaster was not found.", vbOK)
        .expectInputBox("Install Mixmaster:  Step 1", mixFolder)
        .expectMsgBox("Set MIXPATH?", vbCancel);
    // The first run stops at the missing program. The second stops when Cancel is answered to the
    // MIXPATH question, so no step 2b box follows.
    main.mnuWiz_Click(1);
    main.mnuWiz_Click(1);
}

namespace {

// Maps each file under the folder, hidden ones and those in subfolders included, from its full
// path to its content. A file that cannot be read maps to "?". Two snapshots therefore differ when
// any file is added, removed or changed.
QMap<QString, QByteArray> snapshot(const QString &folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        files[f.fileName()] = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("?");
    }
    return files;
}

} // namespace

TEST_F(InstallWizard, ProgramsStartedAfterwardsSeeWhatTheWizardSet)
{
    // The installed program folder: launcher, worker, pgp and its config.txt,
    // the keys in gnupg/ beside pgp (its home when nothing else is named).
    for (const char *name : {"MRVMin.pif", "mrvdos", "pgp"}) {
        // The built programs are copied with their own permissions, so the copies stay executable.
        const QString from = QStringLiteral(MORVEL_PROGRAM_DIR "/") + name;
        QFile::copy(from, prog.file(name));
        QFile::setPermissions(prog.file(name), QFile::permissions(from));
    }
    // The wizard needs a config.txt in the pgp folder to finish.
    prog.write("config.txt", "ArmorLines = 0\n");
    GpgHome keys(QStringLiteral("wizkeys"));
    // Keys are made in a separate home, exported armored and imported into gnupg beside the copied
    // pgp.
    ASSERT_EQ(keys.makeKeys(keyParams({.name = QStringLiteral("Wizard Test")})).exitCode, 0);
    QDir().mkdir(prog.file("gnupg"));
    ASSERT_EQ(runProgram("/usr/bin/gpg", {"--batch", "--homedir", prog.file("gnupg"), "--import"},
                         keys.run({"--armor", "--export"}).out)
                  .exitCode,
              0);
    // A home folder with shell start-up files, which nothing may touch.
    TempFolder home;
    home.write(".profile", "export A=1\n");
    home.write(".bashrc", "alias x=y\n");
    const QByteArray savedHome = qgetenv("HOME");
    // HOME points at a scratch folder whose shell start-up files are compared at the end.
    qputenv("HOME", home.path().toUtf8());
    for (const char *name : {"PGPPATH", "GNUPGHOME", "TZ", "MIXPATH", "DISPLAY"})
        qunsetenv(name);
    const QMap<QString, QByteArray> homeBefore = snapshot(home.path());
    // Saved to build the PATH expected in the sessions.
    const QString path = qEnvironmentVariable("PATH");

    scriptedDialogs()
        .expectInputBox("Install PGP:  Step 1", std::nullopt)
        .expectInputBox("Install PGP: Step 2", "EST5EDT")
        .expectMsgBox("Install PGP: Step 3", vbOK)
        .expectMsgBox("Install PGP: Step 4", vbOK)
        .expectMsgBox("PGP installation is complete.", vbOK);
    // The folder offered is the program folder, with the built-in pgp.
    struct Accept final : Dialogs {
        std::optional<QString> typed;
        int msgBox(const QString &t, int s, const QString &ti) override { return scriptedDialogs().msgBox(t, s, ti); }
        std::optional<QString> inputBox(const QString &p, const QString &t, const QString &d, bool pw) override
        {
            const auto answer = scriptedDialogs().inputBox(p, t, d, pw);
            return t.contains("Step 1") ? std::optional<QString>(d) : answer;
        }
        std::optional<QString> openFile(const FileDialogRequest &) override { return {}; }
        std::optional<QString> saveFile(const FileDialogRequest &) override { return {}; }
        std::optional<FontChoice> chooseFont(const FontChoice &) override { return {}; }
    } accept;
    setDialogs(&accept);
    RunPgpWizard();
    // Restores the scripted dialogs so later boxes go to the script again.
    setDialogs(&scriptedDialogs());

    setDesktop(nullptr);
    MarkerWaiter waiter;
    // A real waiter, so each session runs to its end before run returns.
    setDOSSessionWaiter(&waiter);
    auto run = [&](const QString &command) {
        DOSSessionRequest r;
        r.mode = u'd';
        r.command = command;
        EXPECT_EQ(RunDOSSession(r), DOSSessionOutcome::Finished);
    };
    run("env > " + prog.file("env.out"));
    // With GNUPGHOME removed, the listing can only name Wizard Test if pgp took its keys from
    // gnupg beside itself.
    run("pgp -kv > " + prog.file("keys.out"));
    setDOSSessionWaiter(nullptr);
    qputenv("HOME", savedHome);

    const QStringList env = QString::fromUtf8(prog.read("env.out")).split(u'\n');
    EXPECT_TRUE(env.contains("PGPPATH=" + prog.path()));
    EXPECT_TRUE(env.contains("TZ=EST5EDT"));
    // The program folder first, as always; the wizard's folder added after the path.
    EXPECT_TRUE(env.contains("PATH=" + prog.path() + ":" + path + ":" + prog.path())) << env.join(' ').toStdString();
    EXPECT_TRUE(prog.read("keys.out").contains("Wizard Test")) << prog.read("keys.out").toStdString();
    // Any file created, removed or changed under the home folder would make the snapshots differ.
    EXPECT_EQ(snapshot(home.path()), homeBefore);
}
