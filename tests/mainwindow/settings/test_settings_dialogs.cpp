// The settings dialogs as the main window's Options menu opens them: the
// full sample carried through each dialog unchanged, refusals that keep a
// dialog open, Cancel and Esc, the book options' notifications and font,
// and the first-run dialogs of a brand-new start.
#include "frm_global.h"
#include "frm_main.h"
#include "frm_msg_opts.h"
#include "frm_ret_opts.h"
#include "frm_user_prof.h"
#include "linked_windows_double.h"
#include "profile_sample.h"
#include "program_run.h"
#include "recording_desktop.h"
#include "scripted_dialogs.h"
#include "shared_state.h"
#include "temp_folder.h"
#include "user_profile_reader.h"
#include "user_profile_writer.h"

#include <QTest>

using namespace morvel;
using morvel::test::scriptedDialogs;
using morvel::test::TempFolder;

namespace {

// The shared values the dialogs edit, for comparing whole states.
auto edited(const SharedState &s)
{
    return std::make_tuple(s.Settings, s.IntSettings, s.SMTPServers, s.POPAccounts, s.ActiveSMTP, s.MsgLists,
                           s.Options, s.NymOptions, s.AutoOpts, s.RetText, s.RetCheck, s.Aliases, s.PosMsgOpt);
}

// Names the edited values that differ.
QStringList differences(const decltype(edited(shared())) &a, const decltype(edited(shared())) &b)
{
    static const char *const names[] = {"Settings", "IntSettings", "SMTPServers", "POPAccounts", "ActiveSMTP",
                                        "MsgLists", "Options", "NymOptions", "AutoOpts", "RetText",
                                        "RetCheck", "Aliases", "PosMsgOpt"};
    QStringList out;
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        ((std::get<I>(a) == std::get<I>(b) ? void() : out.append(QString::fromLatin1(names[I]))), ...);
    }(std::make_index_sequence<std::tuple_size_v<std::decay_t<decltype(a)>>>{});
    return out;
}

template <class Window>
void unloadNow()
{
    Window::unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class SettingsDialogs : public morvel::test::DialogTest {
protected:
    void SetUp() override
    {
        resetSharedState();
        SharedState &s = shared();
        s.ProgramDir = prog.path();
        s.UserDataPath = prog.file("User.MRV");
        s.Settings[SetBooksFolder] = prog.file("Books");
        prog.write("Books/One.bk", "MRV_MSGBOOK\r\n");
    }
    void TearDown() override
    {
        setModalDriver({});
        unloadNow<UserProfWindow>();
        unloadNow<GlobalWindow>();
        unloadNow<RetOptsWindow>();
        unloadNow<MsgOptsWindow>();
        DialogTest::TearDown();
    }

    // Runs a handler whose dialog is modal; the driver plays the user.
    template <class Dialog>
    void drive(const std::function<void(Dialog &)> &user, const std::function<void()> &handler)
    {
        int seen = 0;
        setModalDriver([&](FormBase &form) {
            auto *dialog = dynamic_cast<Dialog *>(&form);
            ASSERT_NE(dialog, nullptr);
            ++seen;
            user(*dialog);
        });
        handler();
        setModalDriver({});
        EXPECT_EQ(seen, 1);
    }

    // Opens every dialog and presses its Update without touching a control.
    void updateEachDialog()
    {
        drive<frmUserProf>([](frmUserProf &d) { d.cmdUpdateProf_Click(); }, [this] { main.mnuUserProfile_Click(); });
        drive<frmGlobal>([](frmGlobal &d) { d.cmdUpdate_click(); }, [this] { main.mnuGlobal_Click(); });
        drive<frmRetOpts>([](frmRetOpts &d) { d.cmdUpdate_click(); }, [this] { main.mnuRetrieval_Click(); });
        main.mnuMBooks_Click();
        MsgOptsWindow::get().cmdUpdate_click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    TempFolder prog;
    frmMain main;
};

TEST_F(SettingsDialogs, TheFullSampleGoesThroughEveryDialogUnchanged)
{
    SharedState &s = shared();
    test::fillSampleProfile(s);
    test::addDialogPitfalls(s);
    s.ProgramDir = prog.path();
    // Folders the dialogs may create live in the test's folder.
    for (int i : {0, 1, 2, 17})
        s.Settings[i] = prog.file(QStringLiteral("set%1").arg(i));
    const QString inbox = s.RetText[1];
    ASSERT_EQ(inbox.size(), 120);
    // Values the dialogs bound: an interval below 5 and an active account
    // without a server.
    s.POPAccounts[4][5] = QStringLiteral("4");
    s.POPAccounts[4][0].clear();
    s.POPAccounts[4][3] = QStringLiteral(" 1");

    updateEachDialog();
    EXPECT_EQ(s.POPAccounts[4][5], QStringLiteral("30"));
    EXPECT_EQ(s.POPAccounts[4][3], QStringLiteral("0"));
    ASSERT_TRUE(writeUserProfile(prog.file("First.MRV"), s, test::SampleWindowRect));
    const auto normalised = edited(s);
    // What must survive the dialogs whole.
    EXPECT_EQ(s.RetText[1], inbox);
    EXPECT_EQ(s.SMTPServers[3][4], QStringLiteral("X-Comment: na\u00efve 3  "));
    EXPECT_EQ(s.Options[50], QStringLiteral("Regards,\r\n\r\n-- Zo\u00eb\r\n"));
    EXPECT_EQ(s.MsgLists[5][99], QStringLiteral("row 5 entr\u00e9e 99"));
    EXPECT_EQ(s.Aliases[100][1], QStringLiteral("alias100@\u00e9xample.org"));
    EXPECT_EQ(s.Settings[16], QStringLiteral(" 4"));
    EXPECT_EQ(s.AutoOpts[6], QStringLiteral("one\r\n\r\nthr\u00e9e"));

    s.UserDataChanged = false;
    updateEachDialog();
    EXPECT_TRUE(s.UserDataChanged);
    // The second Update stores the bare bound as number text; the bare
    // deactivation value stays; nothing else changes.
    EXPECT_EQ(s.POPAccounts[4][5], QStringLiteral(" 30"));
    EXPECT_EQ(s.POPAccounts[4][3], QStringLiteral("0"));
    s.POPAccounts[4][5] = QStringLiteral("30");
    ASSERT_TRUE(writeUserProfile(prog.file("Second.MRV"), s, test::SampleWindowRect));
    EXPECT_EQ(differences(edited(s), normalised), QStringList());
    EXPECT_EQ(prog.read("Second.MRV"), prog.read("First.MRV"));

    // Read back, each dialog shows what it showed before.
    const UserProfileControls user = userProfileControls(s);
    const GlobalControls global = globalControls(s);
    const RetrievalControls retrieval = retrievalControls(s);
    const BookOptionControls book = bookOptionControls(s);
    resetSharedState();
    MainWindowPart part;
    ASSERT_EQ(readUserProfile(prog.file("Second.MRV"), shared(), part).status, ProfileReadResult::Status::Read);
    EXPECT_TRUE(UserProfWindow::get().controls() == user);
    unloadNow<UserProfWindow>();
    frmGlobal &g = GlobalWindow::get();
    g.setControls(globalControls(shared()));
    EXPECT_TRUE(g.controls() == global);
    EXPECT_TRUE(RetOptsWindow::get().controls() == retrieval);
    EXPECT_TRUE(MsgOptsWindow::get().controls() == book);
}

TEST_F(SettingsDialogs, UserProfileStoresTheShownTabAndRestartsTheCounters)
{
    SharedState &s = shared();
    s.ActiveSMTP = 1;
    s.POPMinutes = {3, 4, 5, 6, 7};
    s.POPAccounts[0] = {QStringLiteral("pop.example.org"), QStringLiteral("me"), QStringLiteral("secret"),
                        QStringLiteral(" 1"), QStringLiteral(" 1"), QStringLiteral(" 45"), QStringLiteral(" 0")};
    drive<frmUserProf>(
        [&](frmUserProf &d) {
            EXPECT_FALSE(main.tmrMinute.isActive());
            EXPECT_EQ(d.windowTitle(), QStringLiteral("User Profile [") + prog.path() + "/User.MRV]");
            EXPECT_EQ(d.tabSMTP->currentIndex(), 1);
            EXPECT_EQ(d.POP3Pass[0]->echoMode(), QLineEdit::Password);
            EXPECT_EQ(d.POP3Pass[0]->text(), QStringLiteral("secret"));
            EXPECT_TRUE(d.chkPOPActive[0]->isChecked());
            EXPECT_EQ(d.txtPOPmin[0]->text(), QStringLiteral(" 45"));
            EXPECT_TRUE(d.tabSMTP->tabText(2) == QStringLiteral("SMTP - 3"));
            d.tabSMTP->setCurrentIndex(2);
            d.txtPOPmin[0]->setText(QStringLiteral("4"));
            d.cmdUpdateProf_Click();
        },
        [this] { main.mnuUserProfile_Click(); });
    EXPECT_EQ(s.ActiveSMTP, 2);
    EXPECT_EQ(s.POPAccounts[0][5], QStringLiteral("30"));
    EXPECT_EQ(s.POPMinutes, (std::array<int, 5>{}));
    EXPECT_TRUE(main.tmrMinute.isActive());
    EXPECT_FALSE(UserProfWindow::isLoaded());
}

// What Update stores for the interval and active boxes, typed and clicked as
// a user does: the bounds and the deactivation value bare, typed numbers as
// number text.
TEST_F(SettingsDialogs, UserProfileUpdateStoresTheBoundsBare)
{
    SharedState &s = shared();
    struct Case {
        const char *typed;
        bool withPassword;
        const char *interval;
        const char *active;
    };
    // The box takes three characters: "1000" cannot be typed (the value
    // table has it); "999" is the highest.
    const Case cases[] = {{"", true, "30", " 1"},     {"45", true, " 45", " 1"}, {"4", true, "30", " 1"},
                          {"999", true, " 999", " 1"}, {"", false, "30", "0"}};
    for (const Case &c : cases) {
        for (auto &account : s.POPAccounts)
            account = {QString(), QString(), QString(), QStringLiteral(" 0"), QStringLiteral(" 0"), QString(),
                       QStringLiteral(" 0")};
        drive<frmUserProf>(
            [&](frmUserProf &d) {
                d.show();
                ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
                QTest::keyClicks(d.POP3Server[0], QStringLiteral("pop.example.org"));
                QTest::keyClicks(d.POP3User[0], QStringLiteral("me"));
                if (c.withPassword)
                    QTest::keyClicks(d.POP3Pass[0], QStringLiteral("secret"));
                QTest::keyClick(d.chkPOPActive[0], Qt::Key_Space);
                ASSERT_TRUE(d.chkPOPActive[0]->isChecked());
                QTest::keyClicks(d.txtPOPmin[0], QString::fromUtf8(c.typed));
                QTest::mouseClick(d.cmdUpdateProf, Qt::LeftButton);
            },
            [this] { main.mnuUserProfile_Click(); });
        EXPECT_EQ(s.POPAccounts[0][5], QString::fromUtf8(c.interval)) << c.typed;
        EXPECT_EQ(s.POPAccounts[0][3], QString::fromUtf8(c.active)) << c.typed;
        // Boxes left empty on the other accounts get the bare bound too.
        EXPECT_EQ(s.POPAccounts[4][5], QStringLiteral("30"));
        EXPECT_EQ(s.POPAccounts[4][3], QStringLiteral("0"));
    }
}

TEST_F(SettingsDialogs, RefusalsKeepTheDialogOpenAndCancelStoresNothing)
{
    SharedState &s = shared();
    s.SMTPServers[0][0] = QStringLiteral("me@example.org");
    s.RetText[1] = QStringLiteral("/srv/inbox");
    s.Aliases[0] = {QStringLiteral("a"), QStringLiteral("b")};
    const auto before = edited(s);

    // A retrieval in progress: both the profile and the retrieval options refuse.
    s.RetrievalRunning = true;
    drive<frmUserProf>(
        [&](frmUserProf &d) {
            d.txtRealEmail[0]->setText(QStringLiteral("other@example.org"));
            scriptedDialogs().expectMsgBox("Unable to Update", vbOK);
            d.cmdUpdateProf_Click();
            EXPECT_FALSE(d.isUnloaded());
            QTest::keyClick(&d, Qt::Key_Escape);
            EXPECT_TRUE(d.isUnloaded());
        },
        [this] { main.mnuUserProfile_Click(); });
    drive<frmRetOpts>(
        [&](frmRetOpts &d) {
            scriptedDialogs().expectMsgBox("while a mail retrieval is in progress", vbOK);
            d.cmdUpdate_click();
            EXPECT_FALSE(d.isUnloaded());
            d.cmdCancel_Click();
        },
        [this] { main.mnuRetrieval_Click(); });
    s.RetrievalRunning = false;

    // Blank alias lines, and a path with a blank.
    drive<frmRetOpts>(
        [&](frmRetOpts &d) {
            EXPECT_FALSE(main.tmrMinute.isActive());
            for (const char *aliases : {"\r\na\r\nb\r\n", "a\r\n\r\nb\r\n"}) {
                d.txtAlias->setText(QString::fromLatin1(aliases));
                scriptedDialogs().expectMsgBox("The Aliases field cannot contain blank lines.", vbOK);
                d.cmdUpdate_click();
                EXPECT_EQ(scriptedDialogs().last().style, vbCritical | vbOKOnly);
                EXPECT_FALSE(d.isUnloaded());
            }
            d.txtAlias->setText(QStringLiteral("x\r\ny"));
            d.txtRet[3]->setText(QStringLiteral("/srv/my mail.txt"));
            scriptedDialogs().expectMsgBox("Invalid Pathname", vbOK);
            d.cmdUpdate_click();
            EXPECT_FALSE(d.isUnloaded());
            QTest::keyClick(&d, Qt::Key_Escape);
        },
        [this] { main.mnuRetrieval_Click(); });
    EXPECT_TRUE(main.tmrMinute.isActive());

    // Global settings: a folder with a blank refuses; Cancel still re-points the panes.
    drive<frmGlobal>(
        [&](frmGlobal &d) {
            d.txtSet[1]->setText(QStringLiteral("/srv/nym books"));
            scriptedDialogs().expectMsgBox("Invalid Pathname", vbOK);
            d.cmdUpdate_click();
            EXPECT_FALSE(s.DialogOK);
            EXPECT_FALSE(d.isUnloaded());
            d.txtSet[1]->setText(prog.file("nyms"));
            d.txtSet[17]->setText(QStringLiteral("/srv/a queue folder")); // not checked
            QTest::keyClick(&d, Qt::Key_Escape);
            EXPECT_TRUE(d.isUnloaded());
        },
        [this] { main.mnuGlobal_Click(); });
    EXPECT_EQ(differences(edited(s), before), QStringList());
    EXPECT_FALSE(s.UserDataChanged);
    EXPECT_EQ(main.dirMessage->Path(), s.Settings[SetBooksFolder]);
}

TEST_F(SettingsDialogs, GlobalSettingsStoreWhatUpdateLeft)
{
    SharedState &s = shared();
    s.IntSettings[0] = 1;
    s.Settings[16] = QString();
    const QString books = prog.file("Books2");
    prog.write("Books2/Two.bk", "MRV_MSGBOOK\r\n");
    main.cmdOpen->setToolTip(QStringLiteral("Open the selected book"));
    drive<frmGlobal>(
        [&](frmGlobal &d) {
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Global Settings  [") + s.UserDataPath + u']');
            EXPECT_EQ(d.cboFontSize->currentText(), QStringLiteral("8"));
            EXPECT_EQ(d.SSTab1->tabText(1), QStringLiteral("Remailers"));
            d.txtSet[0]->setText(books + u'/');
            d.txtSet[1]->setText(prog.file("Nyms/"));
            d.txtSet[2]->clear();
            d.txtSet[3]->clear();
            d.txtSet[4]->clear();
            d.txtSet[5]->setText(QStringLiteral("http://example.org/"));
            d.txtSet[6]->setText(QStringLiteral("/opt/mix/"));
            d.txtSet[17]->setText(prog.file("Queue/"));
            d.txtSet[18]->setText(QStringLiteral("6/"));
            d.cboURL[8]->setCurrentText(QStringLiteral("Finger: keys@example.org/"));
            d.cboFontSize->setCurrentIndex(4);
            d.chkTool->setChecked(false);
            d.cmdUpdate_click();
        },
        [this] { main.mnuGlobal_Click(); });
    EXPECT_TRUE(s.DialogOK);
    EXPECT_TRUE(s.UserDataChanged);
    EXPECT_EQ(s.Settings[0], books);
    EXPECT_EQ(s.Settings[1], prog.file("Nyms"));
    EXPECT_EQ(s.Settings[2], prog.path());
    EXPECT_EQ(s.Settings[3], QStringLiteral("zapfile /3"));
    EXPECT_EQ(s.Settings[4], QStringLiteral("pgp +armorlines=0"));
    EXPECT_EQ(s.Settings[5], QStringLiteral("http://example.org/"));
    EXPECT_EQ(s.Settings[6], QStringLiteral("/opt/mix"));
    EXPECT_EQ(s.Settings[15], QStringLiteral("Finger: keys@example.org/"));
    EXPECT_EQ(s.Settings[16], QStringLiteral(" 4"));
    EXPECT_EQ(s.Settings[17], prog.file("Queue"));
    EXPECT_EQ(s.Settings[18], QStringLiteral("6/"));
    EXPECT_EQ(s.IntSettings[0], 0);
    EXPECT_TRUE(main.cmdOpen->toolTip().isEmpty()); // tool tips off at once
    // The panes follow the new folders, which exist now.
    EXPECT_EQ(main.dirMessage->Path(), books);
    EXPECT_TRUE(QFileInfo(books).isDir());
}

class BookOptions : public SettingsDialogs {
protected:
    morvel::test::LinkedWindowDoubles windows{{WindowKind::MessageBook0, "frmMBook0"},
                                              {WindowKind::MessageBook1, "frmMBook1"},
                                              {WindowKind::NymBook0, "frmNBook0"},
                                              {WindowKind::Viewer, "frmViewer"}};
};

TEST_F(BookOptions, UpdateNotifiesTheOpenBookAndRestylesTheOpenTexts)
{
    SharedState &s = shared();
    s.BookPaths[0] = prog.file("Open.bk");
    s.ViewerLoaded = true;
    s.PosMsgOpt = {1500, 3000};
    windows[WindowKind::MessageBook0].channel = QStringLiteral("remailer1");
    frmMsgOpts &d = MsgOptsWindow::get();
    EXPECT_EQ(d.geometryTwips().topLeft(), QPoint(1500, 3000));
    d.cmdFont_Click(1);
    EXPECT_EQ(d.lblFont->text(), QStringLiteral("Arial 10 Color: 80000008"));
    d.moveTwips(3000, 4500);
    d.cmdUpdate_click();

    EXPECT_EQ(windows[WindowKind::MessageBook0].channelLog,
              QStringList{PartMarker + QStringLiteral("Mremailer1")});
    EXPECT_TRUE(windows[WindowKind::MessageBook1].channelLog.isEmpty());
    EXPECT_TRUE(windows[WindowKind::NymBook0].channelLog.isEmpty());
    EXPECT_EQ(windows[WindowKind::MessageBook0].restyles, 1);
    EXPECT_EQ(windows[WindowKind::MessageBook1].restyles, 0);
    EXPECT_EQ(windows[WindowKind::Viewer].restyles, 1);
    EXPECT_EQ(s.BookFontFlag, (std::array<bool, 2>{true, true}));
    EXPECT_TRUE(s.ViewerFontFlag);
    EXPECT_EQ(s.Options[20], QStringLiteral("Arial"));
    EXPECT_EQ(s.Options[24], QStringLiteral("-2147483640"));
    EXPECT_EQ(s.PosMsgOpt, (std::array<qint32, 2>{3000, 4500}));
    EXPECT_TRUE(d.isUnloaded());
}

TEST_F(BookOptions, CancelAndRefusalsLeaveEverything)
{
    SharedState &s = shared();
    s.Options[20] = QStringLiteral("Courier New");
    s.Options[21] = QStringLiteral("12");
    s.Options[1] = QStringLiteral(" 1");
    s.PosMsgOpt = {150, 150};
    s.NymBookPaths[0] = prog.file("Nym.nbk");
    const auto before = edited(s);

    frmMsgOpts *d = &MsgOptsWindow::get();
    // Changing the font, then Cancel.
    FontChoice chosen{QStringLiteral("Serif"), 12.5, true, false, 255};
    scriptedDialogs().expectFont(chosen);
    d->cmdFont_Click(0);
    EXPECT_EQ(d->FontChoice, (FontTexts{QStringLiteral("Serif"), QStringLiteral("12.5"), QStringLiteral("True"),
                                        QStringLiteral("False"), QStringLiteral(" 255")}));
    EXPECT_EQ(d->lblFont->text(), QStringLiteral("Serif 12.5 Bold Color: FF"));
    scriptedDialogs().expectFont(std::nullopt);
    d->cmdFont_Click(0);
    EXPECT_EQ(d->FontChoice[0], QStringLiteral("Serif"));
    QTest::keyClick(d, Qt::Key_Escape);
    EXPECT_TRUE(d->isUnloaded());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // A blank or "(" in a remailer list refuses.
    d = &MsgOptsWindow::get();
    for (auto [box, text] : {std::pair{0, "good\r\nbad one"}, std::pair{1, "x(y"}}) {
        d->txtRemList[box]->setText(QString::fromLatin1(text));
        scriptedDialogs().expectMsgBox("There may be no spaces or parenthesis in the lists of remailers.", vbOK);
        d->cmdUpdate_click();
        EXPECT_EQ(scriptedDialogs().last().title, QStringLiteral("Update Error"));
        EXPECT_FALSE(d->isUnloaded());
        d->txtRemList[box]->setText(QString());
    }
    d->cmdCancel_Click();
    EXPECT_EQ(differences(edited(s), before), QStringList());
    EXPECT_FALSE(s.UserDataChanged);
    EXPECT_TRUE(windows[WindowKind::NymBook0].channelLog.isEmpty());
    EXPECT_EQ(s.BookFontFlag, (std::array<bool, 2>{false, false}));
}

TEST_F(BookOptions, ZeroRemailerWarningQuoteCharacterAndTabs)
{
    SharedState &s = shared();
    s.Options[1] = QStringLiteral(" 0");
    s.Options[25] = QString();
    frmMsgOpts &d = MsgOptsWindow::get(); // loading with the option off asks nothing
    EXPECT_EQ(d.txtQuote->text(), QStringLiteral(">"));
    d.chkMsg[1]->setChecked(true);
    scriptedDialogs().expectMsgBox("Warning: You have turned off Zero Remailers Warning.", vbCancel);
    d.chkMsg[1]->setChecked(false);
    EXPECT_EQ(scriptedDialogs().last().title, QStringLiteral("Zero Remailers Warning Disabled"));
    EXPECT_EQ(scriptedDialogs().last().style, vbOKCancel | vbExclamation | vbDefaultButton2);
    EXPECT_TRUE(d.chkMsg[1]->isChecked()); // Cancel checks it again, without a second warning
    scriptedDialogs().expectMsgBox("Zero Remailers Warning", vbOK);
    d.chkMsg[1]->setChecked(false);
    EXPECT_FALSE(d.chkMsg[1]->isChecked());

    QTest::keyClicks(d.txtQuote, QStringLiteral("#"));
    EXPECT_EQ(d.txtQuote->text(), QStringLiteral(">"));
    d.txtQuote->clear();
    EXPECT_EQ(d.txtQuote->text(), QStringLiteral(">"));

    // The AUTO resolution of a book window shows the "A&uto" tab.
    windowLinks().registerWindow(WindowKind::BookOptions, defaultInstanceAccess<MsgOptsWindow>());
    windowLinks().get(WindowKind::BookOptions)->showOnTab(1);
    EXPECT_EQ(d.tabMsgOpts->currentIndex(), 1);
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.tabMsgOpts->tabText(1), QStringLiteral("A&uto"));
    d.cmdUpdate_click();
    EXPECT_EQ(s.Options[1], QStringLiteral(" 0"));
    EXPECT_EQ(s.Options[25], QStringLiteral(">"));
}

class FirstRun : public morvel::test::DialogTest {
protected:
    void SetUp() override
    {
        resetSharedState();
        setProgramFolder(prog.path());
        setCommandLine({});
        prog.write("Morvel.html", "<html></html>");
        // The profile that the program folder is shipped with.
        prog.write("User.MRV", "MRV_USERDATA\r\nMorvel User Data - DO NOT EDIT THIS FILE\r\n\r\nVersion 1.3.6\r\n"
                               "Created 09-Dec-26\r\n---BrandNew\r\n");
    }
    void TearDown() override
    {
        setModalDriver({});
        setProgramFolder({});
        unloadNow<GlobalWindow>();
        DialogTest::TearDown();
    }
    TempFolder prog;
    morvel::test::RecordingDesktop desk;
};

TEST_F(FirstRun, ABrandNewStartOpensGlobalSettingsThenTheUserProfile)
{
    QStringList opened;
    setModalDriver([&](FormBase &form) {
        if (auto *g = dynamic_cast<frmGlobal *>(&form)) {
            opened << g->windowTitle();
            g->cmdUpdate_click();
        } else if (auto *u = dynamic_cast<frmUserProf *>(&form)) {
            opened << QStringLiteral("profile");
            u->txtRealEmail[0]->setText(QStringLiteral("  me@example.org"));
            u->cmdUpdateProf_Click();
        }
    });
    frmMain w;
    w.Form_Load();
    EXPECT_EQ(opened, (QStringList{QStringLiteral("Global Settings  [") + prog.file("User.MRV") + u']',
                                   QStringLiteral("profile")}));
    EXPECT_EQ(shared().SMTPServers[0][0], QStringLiteral("me@example.org"));
    EXPECT_TRUE(shared().UserDataChanged);
}

} // namespace
