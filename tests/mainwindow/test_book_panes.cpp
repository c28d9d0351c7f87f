// The book panes of the main window over a fixture folder: the file
// patterns and labels, lists that follow drive and folder, clicks that clear
// the other list without bouncing back, a right click that keeps the
// selection, and double clicks (on an entry, and beside the entries).
#include "frm_main.h"
#include "linked_windows_double.h"
#include "scripted_dialogs.h"
#include "shared_state.h"
#include "temp_folder.h"

#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QTest>

using namespace morvel;
using morvel::test::scriptedDialogs;
using morvel::test::TempFolder;

namespace {

// Walks the list by index and returns every entry in display order, so a test can compare a whole
// list with one QStringList. An empty list gives an empty result.
QStringList entries(const FileListBox *list)
{
    QStringList out;
    for (int i = 0; i < list->ListCount(); ++i)
        out.append(list->List(i));
    return out;
}

// Uses the same walk as entries() but keeps only the rows whose Selected flag is set. The result
// is in list order, so a multiple selection compares the same whatever order it was clicked in.
QStringList selected(const FileListBox *list)
{
    QStringList out;
    for (int i = 0; i < list->ListCount(); ++i)
        if (list->Selected(i))
            out.append(list->List(i));
    return out;
}

// Finds the entry by exact text and returns the centre of its item rectangle in viewport
// coordinates, which is what QTest mouse calls on the viewport expect. If the entry is not listed,
// the result is a null QPoint, which is a point at the viewport's top-left corner.
QPoint centreOf(FileListBox *list, const QString &entry)
{
    const QList<QListWidgetItem *> found = list->findItems(entry, Qt::MatchExactly);
    return found.isEmpty() ? QPoint() : list->visualItemRect(found.front()).center();
}

// Each test starts from reset shared state, two temporary folders (message books and nym books),
// and a shown main window whose panes point at them. Doubles stand in for the book windows it may
// open.
class BookPanesTest : public morvel::test::DialogTest {
protected:
    void SetUp() override
    {
        resetSharedState();
        // The mix covers both letter cases, a trailing-underscore extension, templates, unrelated
        // files and a subfolder. This lets each list's pattern be checked against files it must
        // leave out. Only the names matter here; every file gets the same header line.
        for (const char *name : {"Alpha.bk", "beta.BK", "Gamma.bk_", "x.tbk", "Letter.TBK", "notes.txt", "README",
                                 "sub/Inner.bk", "sub/In.tbk", "sub/loose.txt"})
            books.write(name, "MRV_MSGBOOK\r\n");
        // The nym folder also holds a .bk and a .txt, so the nym pane's message-book list has
        // entries of its own.
        for (const char *name : {"MyNym.nbk", "other.NBK", "side.bk", "side.txt", "sub/Deep.nbk", "sub/deep.txt"})
            nyms.write(name, "MRV_NYMBOOK\r\n");
        // The folders must be in Settings before InitBookPanes, since the first test expects the
        // panes to start at exactly these paths.
        shared().Settings[SetBooksFolder] = books.path();
        shared().Settings[SetNymBooksFolder] = nyms.path();
        main.InitBookPanes();
        main.show();
        // Later clicks need an exposed window; the ASSERT ends setup at once if the window never
        // appears.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    }
    void TearDown() override
    {
        // A right click in a test may leave the context menu open, so it is hidden before the
        // window goes.
        main.mnuHidden->hide();
        DialogTest::TearDown();
    }

    TempFolder books, nyms;
    frmMain main;
    // These doubles receive what a double click or Open would show; the tests read their shows,
    // tag and channelLog.
    morvel::test::LinkedWindowDoubles windows{{WindowKind::MessageBook0, "frmMBook0"},
                                              {WindowKind::MessageBook1, "frmMBook1"},
                                              {WindowKind::NymBook0, "frmNBook0"}};
};

} // namespace

TEST_F(BookPanesTest, ListsShowTheirPatternsAndKeepThemWhenTheFolderChanges)
{
    EXPECT_EQ(main.dirMessage->Path(), books.path());
    EXPECT_EQ(main.dirNym->Path(), nyms.path());
    // The drive box only has to show a prefix of the books path, not the path itself.
    EXPECT_TRUE(books.path().startsWith(main.drvMessage->Drive()));

    struct Case {
        QCheckBox *check;
        bool checked;
        QString folder;
        FileListBox *list;
        QStringList shown;
        QLabel *label;
        QString caption;
    };
    const QString bsub = books.file("sub"), nsub = nyms.file("sub");
    // The rows run in order on one window, so each starts from the check state and folder the
    // previous row left. Checking chkMessage widens filMessage to all files, while filTemplates
    // keeps its pattern. Expected lists sort without regard to case, e.g. "Alpha.bk", "beta.BK",
    // "Gamma.bk_".
    const Case cases[] = {
        {main.chkMessage, false, books.path(), main.filTemplates, {"Letter.TBK", "x.tbk"}, main.lblTemps, "Templates:"},
        {main.chkMessage, false, books.path(), main.filMessage, {"Alpha.bk", "beta.BK", "Gamma.bk_"}, main.lblMB,
         "Message Books:"},
        {main.chkMessage, true, books.path(), main.filMessage,
         {"Alpha.bk", "beta.BK", "Gamma.bk_", "Letter.TBK", "notes.txt", "README", "x.tbk"}, main.lblMB, "All Files:"},
        {main.chkMessage, true, books.path(), main.filTemplates, {"Letter.TBK", "x.tbk"}, main.lblTemps, "Templates:"},
        // A folder change while checked keeps every file shown.
        {main.chkMessage, true, bsub, main.filMessage, {"In.tbk", "Inner.bk", "loose.txt"}, main.lblMB, "All Files:"},
        {main.chkMessage, true, bsub, main.filTemplates, {"In.tbk"}, main.lblTemps, "Templates:"},
        {main.chkMessage, false, bsub, main.filMessage, {"Inner.bk"}, main.lblMB, "Message Books:"},
        {main.chkNym, false, nyms.path(), main.filNym, {"MyNym.nbk", "other.NBK"}, main.lblNB, "Nym Books:"},
        {main.chkNym, false, nyms.path(), main.filNymMessage, {"side.bk"}, main.lblNymMB, "Message Books:"},
        {main.chkNym, true, nyms.path(), main.filNymMessage, {"MyNym.nbk", "other.NBK", "side.bk", "side.txt"},
         main.lblNymMB, "All Files:"},
        // Widening the nym pane's message books leaves its nym books alone.
        {main.chkNym, true, nsub, main.filNym, {"Deep.nbk"}, main.lblNB, "Nym Books:"},
        {main.chkNym, true, nsub, main.filNymMessage, {"Deep.nbk", "deep.txt"}, main.lblNymMB, "All Files:"},
    };
    for (const Case &c : cases) {
        c.check->setChecked(c.checked);
        // Each check box belongs to one pane, so the folder list to move is chosen from the check
        // box.
        DirListBox *dir = c.check == main.chkMessage ? main.dirMessage : main.dirNym;
        // Moving the folder list must carry the file list along; the next line checks that its
        // Path follows.
        ASSERT_TRUE(dir->setPath(c.folder));
        EXPECT_EQ(c.list->Path(), c.folder);
        // The folder and check state are streamed into the failure message so a failing row can be
        // told apart.
        EXPECT_EQ(entries(c.list), c.shown) << c.folder.toStdString() << " checked " << c.checked;
        EXPECT_EQ(c.label->text(), c.caption);
    }
}

// Uses three roots: the real "/", a second folder, and a path that was never created, which stands
// for a drive that cannot be read.
TEST_F(BookPanesTest, DrivesShowTheirRootAndAnUnreadableOneKeepsThePane)
{
    TempFolder other;
    other.write("Root.bk", "MRV_MSGBOOK\r\n");
    other.write("Root.tbk", "MRV_MSGBOOK\r\n");
    const QString gone = other.file("unplugged");
    main.drvMessage->setRoots({QStringLiteral("/"), other.path(), gone});
    // Only "/" contains the books folder among the three roots, so that root is the one shown.
    main.drvMessage->showDriveOf(books.path());
    EXPECT_EQ(main.drvMessage->Drive(), QStringLiteral("/"));

    // Choosing a drive moves the folder list to its root and refills both message lists, each with
    // its own pattern.
    main.drvMessage->setDrive(other.path());
    EXPECT_EQ(main.dirMessage->Path(), other.path());
    EXPECT_EQ(entries(main.filMessage), QStringList{"Root.bk"});
    EXPECT_EQ(entries(main.filTemplates), QStringList{"Root.tbk"});

    scriptedDialogs().expectMsgBox(QStringLiteral("cannot be read"), vbOK);
    main.drvMessage->setDrive(gone);
    EXPECT_EQ(scriptedDialogs().last().title, QStringLiteral("Drive Error"));
    // After the failed change, the drive, the folder and the lists all stay on the last drive that
    // could be read.
    EXPECT_EQ(main.drvMessage->Drive(), other.path());
    EXPECT_EQ(main.dirMessage->Path(), other.path());
    EXPECT_EQ(entries(main.filMessage), QStringList{"Root.bk"});

    // Entering a folder by double click in the folder list moves the panes.
    main.dirMessage->setPath(books.path());
    // The double click needs the item's on-screen position, so the item is scrolled into view
    // first.
    QListWidgetItem *sub = main.dirMessage->findItems(QStringLiteral("sub"), Qt::MatchExactly).value(0);
    ASSERT_NE(sub, nullptr);
    main.dirMessage->scrollToItem(sub);
    const QPoint at = main.dirMessage->visualItemRect(sub).center();
    QTest::mouseDClick(main.dirMessage->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(main.dirMessage->Path(), books.file("sub"));
    EXPECT_EQ(entries(main.filMessage), QStringList{"Inner.bk"});
}

TEST_F(BookPanesTest, AClickInOneListClearsTheOtherWithoutBouncingBack)
{
    // Each row names the tab, the list given a selection first and its picks, and the list and
    // entry then clicked.
    struct Case {
        int tab;
        FileListBox *first;
        QStringList firstPicks;
        FileListBox *clicked;
        QString entry;
    } cases[] = {
        {0, main.filTemplates, {"Letter.TBK", "x.tbk"}, main.filMessage, "beta.BK"},
        {0, main.filMessage, {"Alpha.bk", "Gamma.bk_"}, main.filTemplates, "x.tbk"},
        {1, main.filNym, {"MyNym.nbk", "other.NBK"}, main.filNymMessage, "side.bk"},
        {1, main.filNymMessage, {"side.bk"}, main.filNym, "other.NBK"},
    };
    for (const Case &c : cases) {
        // The nym lists are on tab 1, so the tab is switched to make the clicked viewport visible.
        main.tabMorvel->setTab(c.tab);
        // Both lists are cleared so that picks left over from the previous row cannot satisfy or
        // spoil this one.
        c.first->setListIndex(-1);
        c.clicked->setListIndex(-1);
        for (const QString &pick : c.firstPicks)
            c.first->setSelected(static_cast<int>(entries(c.first).indexOf(pick)), true);
        // This is a precondition: the first list really holds the multiple selection before the
        // click.
        EXPECT_EQ(selected(c.first), c.firstPicks);
        QTest::mouseClick(c.clicked->viewport(), Qt::LeftButton, {}, centreOf(c.clicked, c.entry));
        EXPECT_EQ(selected(c.clicked), QStringList{c.entry});
        EXPECT_TRUE(selected(c.first).isEmpty()) << c.entry.toStdString();
        // The flag that guards the clearing must be back to false once the click is handled.
        EXPECT_FALSE(main.ClearingSelection);
    }
}

TEST_F(BookPanesTest, ARightClickOpensTheMenuAndKeepsTheSelection)
{
    QTest::mouseClick(main.filMessage->viewport(), Qt::LeftButton, {}, centreOf(main.filMessage, "Alpha.bk"));
    // A Ctrl click adds Gamma.bk_ to the selection instead of replacing Alpha.bk.
    QTest::mouseClick(main.filMessage->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      centreOf(main.filMessage, "Gamma.bk_"));
    ASSERT_EQ(selected(main.filMessage), (QStringList{"Alpha.bk", "Gamma.bk_"}));

    // The right click lands on beta.BK, an entry outside the selection.
    QTest::mouseClick(main.filMessage->viewport(), Qt::RightButton, {}, centreOf(main.filMessage, "beta.BK"));
    EXPECT_TRUE(main.mnuHidden->isVisible());
    EXPECT_EQ(selected(main.filMessage), (QStringList{"Alpha.bk", "Gamma.bk_"}));
    // FileName stays on the last left-clicked entry, not the right-clicked one.
    EXPECT_EQ(main.filMessage->FileName(), QStringLiteral("Gamma.bk_"));
    main.mnuHidden->hide();

    // The menu's commands act on what is selected.
    scriptedDialogs().expectMsgBox(QStringLiteral("Delete 2 selected files?"), vbCancel);
    // With Cancel given as the answer, nothing is deleted; the question counts two files, the two
    // selected.
    main.mnuConDelete[0]->trigger();
    EXPECT_EQ(scriptedDialogs().last().title, QStringLiteral("Confirm Delete"));
    EXPECT_TRUE(books.exists("Alpha.bk"));

    main.mnuConOpen->trigger();
    EXPECT_EQ(shared().BookPaths[0], books.file("Gamma.bk_"));
    // The first message book window gets the tag " 0", with a leading space; the nym book window
    // later gets "0".
    EXPECT_EQ(windows[WindowKind::MessageBook0].tag, QStringLiteral(" 0"));
}

TEST_F(BookPanesTest, DoubleClicksOpenTheEntryAndNothingBesideTheEntries)
{
    // Beside the entries, with no current entry: nothing opens.
    const QPoint below(20, main.filMessage->viewport()->height() - 5);
    // The point is 5 pixels above the bottom of the viewport, below the fixture's few entries.
    QTest::mouseDClick(main.filMessage->viewport(), Qt::LeftButton, {}, below);
    EXPECT_EQ(main.filMessage->ListIndex(), -1);
    EXPECT_EQ(windows[WindowKind::MessageBook0].shows, 0);
    EXPECT_TRUE(shared().BookPaths[0].isEmpty());

    // A template's current entry is cleared by a double click in the books.
    main.filTemplates->setListIndex(1);
    // Opening beta.BK sets the first book path and shows its window once.
    QTest::mouseDClick(main.filMessage->viewport(), Qt::LeftButton, {}, centreOf(main.filMessage, "beta.BK"));
    EXPECT_EQ(main.filTemplates->ListIndex(), -1);
    EXPECT_EQ(shared().BookPaths[0], books.file("beta.BK"));
    EXPECT_EQ(windows[WindowKind::MessageBook0].shows, 1);

    // A press beside the entries forgets the current one: still nothing opens.
    QTest::mouseDClick(main.filMessage->viewport(), Qt::LeftButton, {}, below);
    // The second empty double click must send nothing to the window opened above.
    EXPECT_EQ(windows[WindowKind::MessageBook0].channelLog.size(), 0);

    main.tabMorvel->setTab(1);
    QTest::mouseDClick(main.filNym->viewport(), Qt::LeftButton, {}, centreOf(main.filNym, "other.NBK"));
    EXPECT_EQ(shared().NymBookPaths[0], nyms.file("other.NBK"));
    EXPECT_EQ(windows[WindowKind::NymBook0].tag, QStringLiteral("0"));
}
