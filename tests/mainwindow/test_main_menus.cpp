// The main window's menu bar: the whole tree (names, captions, order,
// separators, shortcuts, check marks, hidden entries), and every entry
// triggered once, and once more through the user's clicks: each reaches its handler with its index, as seen through
// the boxes it shows, the modal windows it opens, the DOS sessions and
// documents it starts, the windows it shows and the state it sets.
#include "dos_session.h"
#include "frm_keys.h"
#include "frm_main.h"
#include "frm_msg_opts.h"
#include "key_listing.h"
#include "linked_windows_double.h"
#include "real_input.h"
#include "program_run.h"
#include "recording_desktop.h"
#include "scripted_dialogs.h"
#include "shared_state.h"
#include "temp_folder.h"

#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTest>
#include <algorithm>
#include <functional>

using namespace morvel;
using morvel::test::scriptedDialogs;
using morvel::test::TempFolder;

namespace {

// One line an entry: indented by depth, its name, its caption in quotes,
// then its shortcut, "checked" and "hidden" where they apply; a separator
// is its name and "-".
void describe(const QList<QAction *> &actions, int depth, QStringList &out)
{
    // Walks the actions in order and writes one line per entry into out, going into each submenu
    // one level deeper.
    for (QAction *a : actions) {
        // Two spaces per level of depth, before the object name.
        QString line = QString(depth * 2, u' ') + a->objectName();
        // A separator gets no caption, shortcut or flags, only its name and "-".
        if (a->isSeparator()) {
            out << line + QStringLiteral(" -");
            continue;
        }
        line += QStringLiteral(" \"") + a->text() + u'"';
        // The shortcut in its portable text form, for example "Ctrl+E".
        if (!a->shortcut().isEmpty())
            line += u' ' + a->shortcut().toString();
        if (a->isChecked())
            line += QStringLiteral(" checked");
        // A hidden entry is still listed, and so are the entries of its submenu, as with mnuHidden
        // and its pop-up entries.
        if (!a->isVisible())
            line += QStringLiteral(" hidden");
        out << line;
        if (QMenu *menu = a->menu())
            describe(menu->actions(), depth + 1, out);
    }
}

// The raw string begins right after its opening delimiter and ends without a newline. Split on
// newlines, it gives exactly one string per line that describe writes. Names ending in "(n)" carry
// the index of an array entry.
const char *const ExpectedTree = R"tree(mnuFile "&File"
  mnuOpenBook "&Open in New Window"
  mnuDefault "Open &Default"
  sepFile9 -
  mnuDelete(0) "D&elete"
  mnuDelete(1) "Delete &Set"
  mnuDelete(2) "&Wipe"
  mnuDelete(3) "Wi&pe Set"
  mnuHidden "Hidden" hidden
    mnuConOpen "&Open in New Window"
    sepCon1 -
    mnuConDelete(0) "D&elete"
    mnuConDelete(1) "Delete &Set"
    mnuConDelete(2) "&Wipe"
    mnuConDelete(3) "Wi&pe Set"
  sepFile5 -
  mnuHome "&Home Directory"
  sepFile1 -
  mnuAbort "&Abort"
  mnuExit "E&xit"
mnuTools "&Tools"
  mnuCheckMail "Check &Email" Ctrl+E
  mnuDisconnect "&Abort Retrieval"
  sepTools4 -
  mnuDecrypt "&Decrypt"
    mnuNewEmail "&New Email"
      mnuDecMail(1) "To &Inbox"
      mnuDecMail(2) "To &Output File"
      mnuDecMail(3) "To &Auto" Ctrl+D
    mnuDecClipboard(1) "&Clipboard"
      mnuDecClip(0) "To &Clipboard" Ctrl+B
      mnuDecClip(1) "To &Inbox"
      mnuDecClip(2) "To &Output File"
    mnuDecFiles "Input &File(s)"
      mnuDecInput(1) "To &Inbox"
      mnuDecInput(2) "To &Output File"
    mnuDecDiag "Dia&gnostic Mode"
  sepTools3 -
  mnuViewPGP "&View PGP Keyring"
  mnuCopyKey(0) "Copy &Key"
  mnuCopyKey(1) "Dele&te Key"
  mnuCertKey "Certify (&Sign) Key"
  mnuPGPClipboard "PGP &Clipboard"
    mnuAddKey "Add &Key To Keyring"
    mnuClipDecrypt "&Decrypt"
      mnuClipDec(0) "To &Clipboard"
      mnuClipDec(1) "To &File"
    mnuClipEncrypt "&Encrypt"
      mnuClipEnc(0) "To &Clipboard"
      mnuClipEnc(1) "To &ASCII File"
      mnuClipEnc(2) "To &Binary File"
    mnuClipSign "&Sign"
      mnuClipSig(0) "To &Clipboard"
      mnuClipSig(1) "To &ASCII File"
      mnuClipSig(2) "To &Binary File"
    mnuClipEnSig "Encrypt &and Sign"
      mnuClipES(0) "To &Clipboard"
      mnuClipES(1) "To &ASCII File"
      mnuClipES(2) "To &Binary File"
  mnuPGPFile "PGP &File"
    mnuAddKeyFile "Add &Key To Keyring"
    mnuFileDecrypt "&Decrypt"
      mnuFileDec(0) "To &Clipboard"
      mnuFileDec(1) "To &File"
    mnuFileEncrypt "&Encrypt"
      mnuFileEnc(0) "To &Clipboard"
      mnuFileEnc(1) "To &ASCII File"
      mnuFileEnc(2) "To &Binary File"
    mnuFileSign "&Sign"
      mnuFileSig(0) "To &Clipboard"
      mnuFileSig(1) "To &ASCII File"
      mnuFileSig(2) "To &Binary File"
    mnuFileEncSig "Encrypt &and Sign"
      mnuFileES(0) "To &Clipboard"
      mnuFileES(1) "To &ASCII File"
      mnuFileES(2) "To &Binary File"
  sepTools8 -
  mnuCommLine "Command &Line" Ctrl+L
  mnuToolWiz "&Wizards"
    mnuWiz(0) "Install &PGP"
    mnuWiz(1) "Install &Mixmaster"
mnuOptions "O&ptions"
  mnuGlobal "&Global Settings"
  mnuUserProfile "&User Profile"
  mnuRetrieval "&Retrieval"
  mnuMBooks "&Books"
  sepOptions4 -
  mnuSaveData(0) "&Save User Data"
  mnuSaveData(1) "Save User Data &As"
  mnuLoadUser "&Load User Data"
  sepOptions1 -
  mnuSecure "S&ecure Mode"
mnuWindow "&Window"
  mnuWin(0) "&Morvel" checked
  mnuWin(1) "&View Mail" Ctrl+M
  mnuWin(2) "&Addresses"
  mnuWin(3) "&Nym Accounts"
  mnuWin(4) "&Stats Book" Ctrl+S
  mnuWin(5) "Mail &Queue" Ctrl+Q
  sepWindow1 -
  mnuMBooksArray(0) "" hidden
  mnuMBooksArray(1) "" hidden
  mnuMBooksArray(2) "" hidden
  mnuMBooksArray(3) "" hidden
  mnuMBooksArray(4) "" hidden
  mnuNBooksArray(0) "" hidden
  mnuNBooksArray(1) "" hidden
mnuHelp "&Help"
  mnuContents(0) "&English"
  mnuContents(1) "&French"
  mnuContents(2) "&German"
  mnuContents(3) "&Spanish"
  sepHelp1 -
  mnuAbout "&About")tree";

// Records what each DOS session waited for, and lets it end as aborted.
struct RecordingWaiter final : DOSSessionWaiter {
    QStringList tasks;
    // Notes the session's task and returns at once, so no session is waited for.
    void wait(const DOSSessionWait &session) override { tasks << session.task; }
};

class MainMenusTest : public morvel::test::DialogTest {
protected:
    void SetUp() override
    {
        resetSharedState();
        SharedState &s = shared();
        s.ProgramDir = program.path();
        // One page per help language, so the help entries find their files.
        for (const char *help : {"Morvel.html", "MorvelFr.html", "MorvelDe.html", "MorvelEs.html"})
            program.write(help, "<html></html>");
        books.write("Alpha.bk", "MRV_MSGBOOK\r\n");
        // sub/Inner.bk gives the folder list a subfolder, which mnuHome moves out of.
        books.write("Default.tbk", "MRV_MSGBOOK\r\n");
        books.write("sub/Inner.bk", "MRV_MSGBOOK\r\n");
        s.Settings[SetBooksFolder] = books.path();
        s.Settings[SetNymBooksFolder] = nyms.path();
        s.Settings[SetWorkPath] = work.path();
        s.UserDataPath = program.file("User.MRV");
        s.KeyRingName = NoAutoRing; // the key window lists what it has stored
        // The recording desktop keeps the URLs it is asked to open. The clipboard holds an armored
        // PGP message for the clipboard entries to work on.
        setDesktop(&desk);
        desk.setClipboardText(QStringLiteral("-----BEGIN PGP MESSAGE-----\nx\n-----END PGP MESSAGE-----\n"));
        setDOSSessionWaiter(&waiter);
        // Modal windows are recorded by title and cancelled.
        setModalDriver([this](FormBase &form) {
            // Each modal form is recorded by title and returns as soon as the driver does. The key
            // window is first answered through its button handler with index 1.
            modal << form.widget()->windowTitle();
            if (auto *keys = dynamic_cast<frmKeys *>(&form))
                keys->cmdOK_Click(1);
        });
        setEndProgramHandler([this] { ++ended; });
        // Held by a QPointer, so TearDown deletes it only if it still exists.
        main = new frmMain;
        main->InitBookPanes();
        main->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
    }
    void TearDown() override
    {
        // The window is deleted first, while the modal driver, waiter, desktop and end handler are
        // still installed; then each is cleared.
        delete main;
        setModalDriver(nullptr);
        setDOSSessionWaiter(nullptr);
        setDesktop(nullptr);
        setEndProgramHandler(nullptr);
        DialogTest::TearDown();
    }

    // Everything seen so far, one entry each.
    QStringList trace()
    {
        // The list is rebuilt from the full records each time, in fixed sections: boxes, modal
        // forms, DOS tasks, opened files, then window shows. A before and after pair can therefore
        // be compared to find the new entries.
        QStringList out;
        for (const auto &box : scriptedDialogs().shown())
            out << box.kind + u':' + box.title;
        for (const QString &title : modal)
            out << QStringLiteral("Form:") + title;
        for (const QString &task : waiter.tasks)
            out << QStringLiteral("DOS:") + task;
        for (const QUrl &url : desk.opened)
            out << QStringLiteral("Open:") + url.fileName();
        // One "Show:" entry for each time a linked window of that kind was shown, under its
        // recorded name.
        for (auto kind : {WindowKind::MessageBook0, WindowKind::MessageBook1, WindowKind::NymBook0,
                          WindowKind::Viewer, WindowKind::Addresses, WindowKind::NymRegistry, WindowKind::Stats,
                          WindowKind::Queue})
            for (int i = 0; i < windows[kind].shows; ++i)
                out << QStringLiteral("Show:") + windows[kind].name;
        return out;
    }

    void runEveryEntry(bool realInput);

    // A linear search among all the window's actions by object name; it returns nullptr when none
    // matches.
    QAction *entry(const QString &name)
    {
        for (QAction *a : main->findChildren<QAction *>())
            if (a->objectName() == name)
                return a;
        return nullptr;
    }

    // Selects the row with that name and clears every other row.
    void selectBook(const QString &name)
    {
        FileListBox *list = main->filMessage;
        for (int i = 0; i < list->ListCount(); ++i)
            list->setSelected(i, list->List(i) == name);
    }

    TempFolder program, books, nyms, work;
    morvel::test::RecordingDesktop desk;
    RecordingWaiter waiter;
    QStringList modal;
    int ended = 0;
    QPointer<frmMain> main;
    // Each kind of linked window counts its shows under the name given here, which trace prints.
    morvel::test::LinkedWindowDoubles windows{
        {WindowKind::MessageBook0, "frmMBook0"}, {WindowKind::MessageBook1, "frmMBook1"},
        {WindowKind::NymBook0, "frmNBook0"},     {WindowKind::Viewer, "frmViewer"},
        {WindowKind::Addresses, "frmAdds"},      {WindowKind::NymRegistry, "frmNyms"},
        {WindowKind::Stats, "frmStats"},         {WindowKind::Queue, "frmQueue"}};
};

} // namespace

TEST_F(MainMenusTest, TheMenuBarHoldsTheWholeTreeInOrder)
{
    QStringList tree;
    describe(main->menuBar()->actions(), 0, tree);
    const QStringList expected = QString::fromUtf8(ExpectedTree).split(u'\n');
    // The size check reports a missing or extra line even when every shared line matches.
    EXPECT_EQ(tree.size(), expected.size());
    // value() gives an empty string past the end, so lines beyond the shorter list are reported
    // one by one.
    for (int i = 0; i < std::max(tree.size(), expected.size()); ++i)
        EXPECT_EQ(tree.value(i), expected.value(i)) << "line " << i;
}

// Each entry, triggered with its boxes answered, leaves its mark.
TEST_F(MainMenusTest, EveryEntryReachesItsHandlerWithItsIndex)
{
    runEveryEntry(false);
}

// The same through the user's clicks: the menu bar, each submenu on the
// way and the entry, or the lists' pop-up opened with the right button.
TEST_F(MainMenusTest, EveryEntryAnswersARealClick)
{
    // The book windows' entries show once their windows hold books.
    main->setBookMenuEntry(false, 0, QStringLiteral("Alpha"), true);
    main->setBookMenuEntry(false, 1, QStringLiteral("Alpha"), true);
    main->setBookMenuEntry(true, 0, QStringLiteral("My"), true);
    runEveryEntry(true);
}

// For each row, it runs the row's setup and records the trace. It then triggers the action, or
// clicks through the menu bar or the pop-up. The trace entries that are new must include one
// starting with the mark. Then the row's check runs, and no scripted expectation may be left
// unused.
void MainMenusTest::runEveryEntry(bool realInput)
{
    SharedState &s = shared();
    using Script = std::function<void()>;
    struct Row {
        QString name;
        Script before;    // boxes to expect, state to set
        QString mark;     // the start of a new trace entry that must appear ("" for none)
        Script check = {}; // state to check afterwards
    };
    // An empty function, so the "if (row.before)" and "if (row.check)" tests skip it.
    const Script none;
    // Each factory returns a script that queues one expectation. box uses the given answer; open
    // and input answer as cancelled.
    const auto box = [](const QString &fragment, int answer) {
        return [=] { scriptedDialogs().expectMsgBox(fragment, answer); };
    };
    const auto open = [](const QString &title) {
        return [=] { scriptedDialogs().expectOpenFile(std::nullopt, title); };
    };
    const auto input = [](const QString &title) {
        return [=] { scriptedDialogs().expectInputBox(title, std::nullopt); };
    };
    const QString ops[] = {QStringLiteral("Decrypt"), QStringLiteral("Encrypt"), QStringLiteral("Sign"),
                           QStringLiteral("Encrypt and Sign")};
    const QString targets[] = {QStringLiteral(" To Clipboard"), QStringLiteral(" To ASCII File"),
                               QStringLiteral(" To Binary File")};
    // Indexed by the delete entry's index: Delete, Delete Set, Wipe, Wipe Set.
    const QString deleteTitles[] = {QStringLiteral("Confirm Delete"), QStringLiteral("Confirm Delete set of"),
                                    QStringLiteral("Confirm Wipe"), QStringLiteral("Confirm Wipe set of")};

    QList<Row> rows;
    rows << Row{"mnuOpenBook", open("Open Book"), "OpenFile:Open Book"};
    rows << Row{"mnuDefault", none, "Show:frmMBook0"};
    // Both the File menu and the pop-up arrays select Alpha.bk and answer Cancel. The book stays,
    // and the next row can select it again.
    for (const char *array : {"mnuDelete", "mnuConDelete"})
        for (int i = 0; i < 4; ++i)
            rows << Row{QString::fromLatin1(array) + QStringLiteral("(%1)").arg(i),
                        [=, this] {
                            selectBook(QStringLiteral("Alpha.bk"));
                            scriptedDialogs().expectMsgBox(deleteTitles[i], vbCancel);
                        },
                        QStringLiteral("MsgBox:") + deleteTitles[i]};
    // Opening in a new window shows the selected book in the second book window.
    rows << Row{"mnuConOpen", [this] { selectBook(QStringLiteral("Alpha.bk")); }, "Show:frmMBook1"};
    // The folder list is first moved into sub; mnuHome must bring it back to the books folder.
    rows << Row{"mnuHome", [this] { ASSERT_TRUE(main->dirMessage->setPath(books.file("sub"))); }, "",
                [this] { EXPECT_EQ(main->dirMessage->Path(), books.path()); }};

    // Check Mail sets all five POPMinutes to -1 and starts the timer. Stopping the timer keeps it
    // from firing during later rows.
    rows << Row{"mnuCheckMail", none, "", [&] {
                    EXPECT_EQ(s.POPMinutes, (std::array<int, 5>{-1, -1, -1, -1, -1}));
                    EXPECT_TRUE(main->tmrCheckMail.isActive());
                    main->tmrCheckMail.stop();
                }};
    rows << Row{"mnuDisconnect", none, "", [&] { EXPECT_TRUE(s.AbortRetrieval); }};
    // The decrypt entries ask for a session from their source to their target.
    const auto decrypt = [&](int source, int target) {
        return [&, source, target] {
            EXPECT_EQ(s.DecryptSource, source);
            EXPECT_EQ(s.DecryptTarget, target);
            EXPECT_TRUE(main->tmrDecrypt.isActive());
            main->tmrDecrypt.stop();
            s.DecryptSource = s.DecryptTarget = 99;
        };
    };
    for (int i = 1; i <= 3; ++i)
        rows << Row{QStringLiteral("mnuDecMail(%1)").arg(i), [&] { s.DecryptCount = 1; }, "", decrypt(1, i)};
    for (int i = 0; i <= 2; ++i)
        rows << Row{QStringLiteral("mnuDecClip(%1)").arg(i), none, "", decrypt(0, i)};
    for (int i = 1; i <= 2; ++i)
        rows << Row{QStringLiteral("mnuDecInput(%1)").arg(i), none, "", decrypt(2, i)};
    // The entry starts unchecked, so one trigger must leave it checked.
    rows << Row{"mnuDecDiag", none, "", [this] { EXPECT_TRUE(main->mnuDecDiag->isChecked()); }};

    rows << Row{"mnuViewPGP", none, "Form:View Keyring"};
    rows << Row{"mnuCopyKey(0)", none, "Form:Select Key To Extract"};
    rows << Row{"mnuCopyKey(1)", none, "Form:Select Key To Delete"};
    rows << Row{"mnuCertKey", none, "Form:Select Key To Be Certified - Certify Key"};
    // Adding a key from the clipboard goes straight to a DOS session, with no box first.
    rows << Row{"mnuAddKey", none, "DOS:PGP: Add Key Clipboard"};
    rows << Row{"mnuAddKeyFile", open("Add Key File"), "OpenFile:Open Source File - Add Key File"};
    // The clipboard operations: decryption to the clipboard runs at once, the
    // others ask for their keys; every file target asks for the file.
    const QString firstKeyWindow[] = {{}, QStringLiteral("Form:Select Recipient's Keys - "),
                                      QStringLiteral("Form:Select Key For Signature - "),
                                      QStringLiteral("Form:Select Recipient's Keys - ")};
    const char *const clipArrays[] = {"mnuClipDec", "mnuClipEnc", "mnuClipSig", "mnuClipES"};
    const char *const fileArrays[] = {"mnuFileDec", "mnuFileEnc", "mnuFileSig", "mnuFileES"};
    // Decrypt has two targets and the others three. Take op 2 and t 1: mnuClipSig(1) expects
    // Verify Clipboard answered OK, then a cancelled file box. Its mark is "OpenFile:Open
    // Destination File - Sign Clipboard To ASCII File". mnuFileSig(1) must show "Open Source File
    // - Sign File To ASCII File".
    for (int op = 0; op < 4; ++op) {
        for (int t = 0; t < (op == 0 ? 2 : 3); ++t) {
            const QString clipTitle = ops[op] + QStringLiteral(" Clipboard") + targets[t];
            const QString fileTitle = ops[op] + QStringLiteral(" File") + targets[t];
            // Only the operations other than decrypt ask to verify the clipboard first.
            const Script verify = op == 0 ? none : box(QStringLiteral("Verify Clipboard"), vbOK);
            // A clipboard target first decrypts at once in a DOS session; the other operations
            // open their key window, titled from firstKeyWindow.
            if (t == 0)
                rows << Row{QStringLiteral("%1(0)").arg(QLatin1String(clipArrays[op])), verify,
                            op == 0 ? QStringLiteral("DOS:PGP: ") + clipTitle : firstKeyWindow[op] + clipTitle};
            else
                rows << Row{QStringLiteral("%1(%2)").arg(QLatin1String(clipArrays[op])).arg(t),
                            [=] {
                                // verify is empty for decrypt, so it is called only when set.
                                if (verify)
                                    verify();
                                scriptedDialogs().expectOpenFile(std::nullopt, clipTitle);
                            },
                            QStringLiteral("OpenFile:Open Destination File - ") + clipTitle};
            rows << Row{QStringLiteral("%1(%2)").arg(QLatin1String(fileArrays[op])).arg(t), open(fileTitle),
                        QStringLiteral("OpenFile:Open Source File - ") + fileTitle};
        }
    }
    rows << Row{"mnuCommLine", input("Command Line"), "InputBox:Command Line"};
    rows << Row{"mnuWiz(0)", input("Install PGP"), "InputBox:Install PGP:  Step 1"};
    rows << Row{"mnuWiz(1)", input("Install Mixmaster"), "InputBox:Install Mixmaster:  Step 1"};

    // The settings dialogs: three modal, the book options without a mode.
    rows << Row{"mnuGlobal", none, "Form:Global Settings  ["};
    rows << Row{"mnuUserProfile", none, "Form:User Profile ["};
    rows << Row{"mnuRetrieval", none, "Form:Retrieval Options"};
    // The book options window is not modal, so it shows up as loaded and visible rather than in
    // the trace. It is unloaded before the next row.
    rows << Row{"mnuMBooks", none, "", [] {
                    ASSERT_TRUE(MsgOptsWindow::isLoaded());
                    EXPECT_TRUE(MsgOptsWindow::get().isVisible());
                    MsgOptsWindow::unload();
                }};
    // Plain Save writes straight to UserDataPath, program/User.MRV, without asking.
    rows << Row{"mnuSaveData(0)", none, "", [&] { EXPECT_TRUE(QFileInfo::exists(s.UserDataPath)); }};
    rows << Row{"mnuSaveData(1)", [] { scriptedDialogs().expectSaveFile(std::nullopt, "Save User Data"); },
                "SaveFile:Save User Data"};
    rows << Row{"mnuLoadUser", open("Open User Data"), "OpenFile:Open User Data"};
    rows << Row{"mnuSecure", none, "Form:Secure Mode Settings"};

    // The window is minimised first, so the check shows that the entry restores it.
    rows << Row{"mnuWin(0)", [this] { main->setWindowState(Qt::WindowMinimized); }, "",
                [this] { EXPECT_FALSE(main->isMinimized()); }};
    // Index 0 is unused, because mnuWin(0) is covered by the row above.
    const char *const windowNames[] = {"", "frmViewer", "frmAdds", "frmNyms", "frmStats", "frmQueue"};
    for (int i = 1; i <= 5; ++i)
        rows << Row{QStringLiteral("mnuWin(%1)").arg(i), none, QStringLiteral("Show:") + windowNames[i]};
    // The book windows' entries, once their windows hold books.
    for (int i = 0; i < 2; ++i)
        rows << Row{QStringLiteral("mnuMBooksArray(%1)").arg(i), [&, i] { s.BookPaths[i] = books.file("Alpha.bk"); },
                    QStringLiteral("Show:frmMBook%1").arg(i)};
    rows << Row{"mnuNBooksArray(0)", [&] { s.NymBookPaths[0] = nyms.file("My.nbk"); }, "Show:frmNBook0"};

    // In the order of mnuContents indices: English, French, German, Spanish.
    const char *const helpFiles[] = {"Morvel.html", "MorvelFr.html", "MorvelDe.html", "MorvelEs.html"};
    for (int i = 0; i < 4; ++i)
        rows << Row{QStringLiteral("mnuContents(%1)").arg(i), none, QStringLiteral("Open:") + helpFiles[i]};
    rows << Row{"mnuAbout", none, "Form:About Morvel"};

    for (const Row &row : rows) {
        SCOPED_TRACE(row.name.toStdString());
        QAction *action = entry(row.name);
        // A missing action ends the whole run, not only this row.
        ASSERT_NE(action, nullptr);
        if (row.before)
            row.before();
        const QStringList seen = trace();
        if (!realInput) {
            action->trigger();
        } else if (morvel::test::menuPath(action).contains(main->mnuHidden)) {
            selectBook(QStringLiteral("Alpha.bk"));
            morvel::test::clickRow(main->filMessage, 0, Qt::RightButton);
            ASSERT_TRUE(morvel::test::waitForEvents([&] { return main->mnuHidden->isVisible(); }, 2000));
            ASSERT_TRUE(morvel::test::chooseEntry(main->mnuHidden, action));
        } else {
            ASSERT_TRUE(morvel::test::chooseThroughMenus(main->menuBar(), action));
        }
        // What is there now and was not before.
        QStringList fresh = trace();
        // removeOne drops one occurrence per old entry. A window shown again, such as frmMBook0 a
        // second time, still counts as new.
        for (const QString &old : seen)
            fresh.removeOne(old);
        // A mark matches a new entry that begins with it.
        if (!row.mark.isEmpty()) {
            EXPECT_TRUE(std::any_of(fresh.begin(), fresh.end(), [&](const QString &e) { return e.startsWith(row.mark); }))
                << fresh.join(u'|').toStdString();
        }
        if (row.check)
            row.check();
        // Every expectation queued by the row's setup must have been used by its boxes.
        EXPECT_EQ(scriptedDialogs().pending(), 0);
    }
}

// Abort ends at once; Exit unloads the window through its guards.
TEST_F(MainMenusTest, AbortAndExitEndTheProgram)
{
    // Abort calls the end handler at once.
    main->mnuAbort->trigger();
    EXPECT_EQ(ended, 1);

    // A second window, so that Exit is tried on a window the fixture does not own.
    frmMain *other = new frmMain;
    QPointer<frmMain> alive = other;
    other->mnuExit->trigger();
    // Flushing deferred deletions lets a delete the window queued take place before the QPointer
    // is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(ended, 2);
    EXPECT_TRUE(!alive || alive->isUnloaded());
}

// Help through the menu on a desktop where the opener cannot show a page (no
// browser for xdg-open): the user is told as for a missing page. A language
// whose page is not there names its own file and opens nothing.
TEST_F(MainMenusTest, HelpSaysWhenItCannotShowThePage)
{
    TempFolder bin;
    // The fake opener writes an error to stderr, appends its argument to "asked" in its own folder
    // and exits with status 3. Put first on PATH, it is the xdg-open that the system desktop runs.
    const QString opener = bin.write("xdg-open", "#!/bin/sh\necho \"xdg-open: no method available for opening '$1'\" >&2\n"
                                                 "echo \"$1\" >> \"$(dirname \"$0\")/asked\"\nexit 3\n");
    QFile::setPermissions(opener, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", bin.path().toUtf8() + ':' + path);
    setDesktop(&systemDesktop());
    scriptedDialogs().expectMsgBox(QStringLiteral("The help file ") + program.file("Morvel.html") +
                                       QStringLiteral(" cannot be shown: no program on this desktop opens it."),
                                   vbOK);
    EXPECT_TRUE(morvel::test::chooseThroughMenus(main->menuBar(), entry(QStringLiteral("mnuContents(0)"))));
    qputenv("PATH", path);
    EXPECT_EQ(scriptedDialogs().last().title, QStringLiteral("Help Not Shown"));
    // The opener was given the full path of the English page.
    EXPECT_EQ(bin.read("asked").trimmed(), program.file("Morvel.html").toUtf8());

    // An opener that gives up only after a while: the message comes then.
    bin.write("xdg-open", "#!/bin/sh\nsleep 3\necho \"xdg-open: no method available\" >&2\nexit 3\n");
    qputenv("PATH", bin.path().toUtf8() + ':' + path);
    scriptedDialogs().expectMsgBox(QStringLiteral("The help file ") + program.file("MorvelDe.html") +
                                       QStringLiteral(" cannot be shown: no program on this desktop opens it."),
                                   vbOK);
    EXPECT_TRUE(morvel::test::chooseThroughMenus(main->menuBar(), entry(QStringLiteral("mnuContents(2)"))));
    qputenv("PATH", path);
    EXPECT_TRUE(morvel::test::waitForEvents([] { return scriptedDialogs().pending() == 0; }, 10000));

    // No French page: its own name in the message, not the English page.
    QFile::remove(program.file("MorvelFr.html"));
    // Back to the recording desktop, so anything opened would show in desk.opened.
    setDesktop(&desk);
    scriptedDialogs().expectMsgBox(QStringLiteral("MorvelFr.html was not found."), vbOK);
    EXPECT_TRUE(morvel::test::chooseThroughMenus(main->menuBar(), entry(QStringLiteral("mnuContents(1)"))));
    // A missing page opens nothing, not even the English one.
    EXPECT_TRUE(desk.opened.isEmpty());
}
