// Save, Save As and Load User Data: the file dialogs' start values, the
// extension rule, the reset that a switch makes, the notices to the book
// windows (recording doubles here), and the cases that leave things as they were.
#include "frm_main.h"
#include "linked_windows_double.h"
#include "scripted_dialogs.h"
#include "shared_state.h"
#include "temp_folder.h"

#include <QFile>

using namespace morvel;
using morvel::test::scriptedDialogs;
using morvel::test::TempFolder;

namespace {

// Each test starts from a reset shared state with start-up defaults, its own program and data
// folders, and a real main window. It also has recording doubles for six linked windows, which
// note their unloads and the channel text sent to them.
class UserFilesTest : public morvel::test::DialogTest {
protected:
    void SetUp() override
    {
        // Resetting comes first, so a previous test's paths, settings or flags cannot leak into
        // this one.
        resetSharedState();
        shared().ProgramDir = prog.path();
        shared().AppVersion = QStringLiteral("1.3.6");
        putDefaults(DefaultsFor::StartUp);
        // The minute timer is started here so each test can check that a load, a cancel or a
        // failed load leaves it active.
        main.tmrMinute.start();
    }
    // A plain profile whose update address names it.
    QString writeProfile(const QString &name, const QString &url)
    {
        // The update URL is set before writing, so finding this URL after a load shows the
        // settings came from this file.
        shared().Settings[SetUpdateURL] = url;
        const QString path = data.file(name);
        // EXPECT rather than ASSERT: a failed write is reported, but the path is still returned to
        // the caller.
        EXPECT_TRUE(main.WriteUserData(path));
        return path;
    }

    // Declared before main, so both folders are built before the window and removed only after it.
    TempFolder prog, data;
    frmMain main;
    morvel::test::LinkedWindowDoubles windows{{WindowKind::MessageBook0, "frmMBook0"},
                                              {WindowKind::MessageBook1, "frmMBook1"},
                                              {WindowKind::NymBook0, "frmNBook0"},
                                              {WindowKind::NymRegistry, "frmNyms"},
                                              {WindowKind::Addresses, "frmAdds"},
                                              {WindowKind::BookOptions, "frmMsgOpts"}};
};

} // namespace

TEST_F(UserFilesTest, SaveAsStartsOnTheProfileAndCutsLongExtensions)
{
    // current is the profile path before saving, filterIndex and startName are what the dialog
    // must open with, chosen is what the user picks, and saved is what is written. For example,
    // "my.profile.pgp" opens on filter 1 with "my.profile" (only the last extension dropped), and
    // the pick "my.profile.MRVX" is saved as "my.profile.MRV". "notes.txt" and "Plain" open on
    // filter 2 with the name kept whole.
    struct Case {
        QString current;
        int filterIndex;
        QString startName;
        QString chosen;
        QString saved;
    } cases[] = {
        {"User.MRV", 1, "User", "Me.MRVX", "Me.MRV"},
        {"my.profile.pgp", 1, "my.profile", "my.profile.MRVX", "my.profile.MRV"},
        {"notes.txt", 2, "notes.txt", "Other.MRV", "Other.MRV"},
        {"Plain", 2, "Plain", "Plain", "Plain"},
    };
    // The cases share one window in order, so each one sets the path and the changed flag itself.
    for (const Case &c : cases) {
        shared().UserDataPath = data.file(c.current);
        shared().UserDataChanged = true;
        scriptedDialogs().expectSaveFile(data.file(c.chosen), QStringLiteral("Save User Data"));
        // Index 1 opens the save dialog. The failed-save test's index 0 writes to the current path
        // and scripts no file dialog.
        main.mnuSaveData_Click(1);
        const FileDialogRequest &r = scriptedDialogs().last().fileRequest;
        EXPECT_EQ(r.filter, QStringLiteral("User Data Files (*.MRV)|*.MRV|All Files (*.*)|*.*"));
        EXPECT_EQ(r.flags, 34820);
        EXPECT_EQ(r.filterIndex, c.filterIndex) << c.current.toStdString();
        EXPECT_EQ(r.initDir, data.path());
        EXPECT_EQ(r.fileName, c.startName) << c.current.toStdString();
        EXPECT_EQ(shared().UserDataPath, data.file(c.saved));
        // The header line shows the file was really written, not just renamed in state.
        EXPECT_TRUE(data.read(c.saved).startsWith("MRV_USERDATA\r\n")) << c.saved.toStdString();
        EXPECT_EQ(main.windowTitle(), QStringLiteral("Morvel [") + data.file(c.saved) + "]");
        EXPECT_FALSE(shared().UserDataChanged);
    }
    // The over-long name picked in the first case is never created; only its three-letter form is.
    EXPECT_FALSE(data.exists("Me.MRVX"));

    // Cancel saves nothing.
    shared().UserDataChanged = true;
    scriptedDialogs().expectSaveFile(std::nullopt);
    main.mnuSaveData_Click(1);
    EXPECT_TRUE(shared().UserDataChanged);
    // The path is still the last case's "Plain", so cancelling changed nothing.
    EXPECT_EQ(shared().UserDataPath, data.file("Plain"));
}

TEST_F(UserFilesTest, AFailedSaveIsReportedAndStaysUnsaved)
{
    // A folder that does not exist under data makes the write fail.
    shared().UserDataPath = data.file("missing folder/User.MRV");
    shared().UserDataChanged = true;
    scriptedDialogs().expectMsgBox(QStringLiteral("An error occurred writing user data"), vbOK);
    main.mnuSaveData_Click(0);
    EXPECT_EQ(scriptedDialogs().last().title, QStringLiteral("Write Error"));
    EXPECT_TRUE(shared().UserDataChanged);
}

TEST_F(UserFilesTest, LoadUserDataResetsTheProfileAndTellsTheBookWindows)
{
    // The profile is written before the current state is filled in, because writeProfile takes its
    // URL from the shared settings.
    const QString other = writeProfile("Other.MRV", "http://other.invalid/");
    SharedState &s = shared();
    s.Settings[SetUpdateURL] = QStringLiteral("http://current.invalid/");
    s.Settings[SetMixmasterPath] = QStringLiteral("/opt/mix");
    s.NymTable[0][0] = QStringLiteral("nym@example.invalid");
    s.KeyLines = QStringList{"key"};
    s.KeyLineCount = 1;
    s.KeyRingName = QStringLiteral("pubring.pgp");
    s.POPMinutes = {3, 4, 5, 6, 7};
    s.UserDataPath = data.file("User.MRV");
    s.UserDataChanged = true;
    s.BookPaths[0] = QStringLiteral("/books/one");
    s.NymBookPaths[0] = QStringLiteral("/nymbooks/one");
    windows[WindowKind::MessageBook0].channel = QStringLiteral("remailer");
    windows[WindowKind::NymBook0].channel = QStringLiteral("from");
    // Only the first entry is expected to survive the load. The other three are replaced with
    // fixed values.
    main.SecureSettings = {QStringLiteral("/work"), QStringLiteral("del"), QStringLiteral("pgp"),
                           QStringLiteral("MRVWin.pif")};

    // The pick carries an extra X, yet the load ends on "Other.MRV", so an over-long extension is
    // cut when opening as well as when saving.
    scriptedDialogs().expectOpenFile(other + "X", QStringLiteral("Open User Data"));
    main.mnuLoadUser_Click();

    const FileDialogRequest &r = scriptedDialogs().last().fileRequest;
    EXPECT_EQ(r.filter, QStringLiteral("User Data Files (*.MRV)|*.MRV|PGP Files (*.PGP)|*.PGP|All Files (*.*)|*.*"));
    EXPECT_EQ(r.flags, 4100);
    EXPECT_EQ(r.filterIndex, 1);
    // The start name is the current profile "User.MRV" without its extension.
    EXPECT_EQ(r.fileName, QStringLiteral("User"));
    EXPECT_EQ(r.initDir, data.path());

    EXPECT_EQ(s.UserDataPath, other);
    EXPECT_EQ(s.Settings[SetUpdateURL], QStringLiteral("http://other.invalid/"));
    EXPECT_TRUE(s.Settings[SetMixmasterPath].isEmpty());
    EXPECT_TRUE(s.NymTable[0][0].isEmpty());
    EXPECT_EQ(s.KeyLineCount, 0);
    EXPECT_TRUE(s.KeyLines.isEmpty());
    EXPECT_TRUE(s.KeyRingName.isEmpty());
    EXPECT_EQ(main.SecureSettings,
              (std::array<QString, 4>{"/work", "zapfile /3", "pgp +armorlines=0", "MRVMin.pif"}));
    EXPECT_FALSE(s.UserDataChanged);
    // The POP minutes are cleared to zero, yet the timer must still be running afterwards.
    EXPECT_EQ(s.POPMinutes, (std::array<int, 5>{}));
    EXPECT_TRUE(main.tmrMinute.isActive());

    // Only these three windows are unloaded, in this order; the book windows stay and are sent
    // notices instead.
    EXPECT_EQ(windows.unloadOrder, (QStringList{"frmNyms", "frmAdds", "frmMsgOpts"}));
    // A book window with an open book gets PartMarker, then "M", then its own channel back.
    EXPECT_EQ(windows[WindowKind::MessageBook0].channelLog, QStringList{PartMarker + "Mremailer"});
    EXPECT_TRUE(windows[WindowKind::MessageBook1].channelLog.isEmpty()); // no book open there
    EXPECT_EQ(windows[WindowKind::NymBook0].channelLog, QStringList{PartMarker + "Mfrom"});
}

TEST_F(UserFilesTest, ABrandNewProfileStillLoadsAsUnchanged)
{
    data.write("New.MRV", "MRV_USERDATA\r\nx\r\nx\r\nVersion 1.3.6\r\nCreated 09-Dec-26\r\n---BrandNew\r\n");
    // An extension outside the filters selects filter 3 and keeps the name whole, as "notes.txt"
    // did in the save dialog.
    shared().UserDataPath = data.file("odd.name");
    scriptedDialogs().expectOpenFile(data.file("New.MRV"));
    main.mnuLoadUser_Click();
    EXPECT_EQ(scriptedDialogs().last().fileRequest.filterIndex, 3);
    EXPECT_EQ(scriptedDialogs().last().fileRequest.fileName, QStringLiteral("odd.name"));
    EXPECT_TRUE(main.BrandNewFile);
    // The profile holds no book options: the switch's defaults show.
    EXPECT_EQ(shared().Options[24], QStringLiteral("-2147483640"));
    // Even a brand-new profile loads as unchanged.
    EXPECT_FALSE(shared().UserDataChanged);
    EXPECT_EQ(shared().UserDataPath, data.file("New.MRV"));
}

TEST_F(UserFilesTest, CancelNotFoundAndRetrievalLeaveTheProfile)
{
    SharedState &s = shared();
    // A ".PGP" profile selects the PGP filter, index 2, in the load dialog.
    s.UserDataPath = data.file("Me.PGP");
    s.Settings[SetUpdateURL] = QStringLiteral("http://current.invalid/");
    s.POPMinutes = {3, 4, 5, 6, 7};

    scriptedDialogs().expectOpenFile(std::nullopt);
    main.mnuLoadUser_Click();
    EXPECT_EQ(scriptedDialogs().last().fileRequest.filterIndex, 2);
    EXPECT_EQ(s.POPMinutes, (std::array<int, 5>{3, 4, 5, 6, 7}));
    EXPECT_TRUE(main.tmrMinute.isActive());

    // When the file is not found, the path and settings stay as they were and no window is
    // unloaded, but the POP minutes are already cleared by then.
    scriptedDialogs()
        .expectOpenFile(data.file("Gone.MRV"))
        .expectMsgBox(QStringLiteral("Specified User Data Not Found"), vbOK);
    main.mnuLoadUser_Click();
    EXPECT_EQ(scriptedDialogs().last().title, QStringLiteral("File Not Found"));
    EXPECT_EQ(scriptedDialogs().last().style, vbOKOnly);
    EXPECT_EQ(s.Settings[SetUpdateURL], QStringLiteral("http://current.invalid/"));
    EXPECT_EQ(s.UserDataPath, data.file("Me.PGP"));
    EXPECT_EQ(s.POPMinutes, (std::array<int, 5>{}));
    EXPECT_TRUE(main.tmrMinute.isActive());
    EXPECT_TRUE(windows.unloadOrder.isEmpty());

    // While a retrieval runs, only the warning is scripted, because no file dialog is expected.
    s.RetrievalRunning = true;
    scriptedDialogs().expectMsgBox(
        QStringLiteral("You cannot load a new User Data file while a mail retrieval is in progress."), vbOK);
    main.mnuLoadUser_Click();
    EXPECT_EQ(scriptedDialogs().last().title, QStringLiteral("Unable to Load User Data"));
    EXPECT_EQ(scriptedDialogs().last().style, vbExclamation | vbOKOnly);
}
