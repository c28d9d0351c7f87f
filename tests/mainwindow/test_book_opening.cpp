// Opening books from the main window over recording book windows: which
// window gets a book, bringing forward a window that shows the file under
// another path, the hand-over to a busy window, the refusals, the format
// check of the first line, the default books, the Open button and the Open
// Book dialog, and the Window-menu entries.
#include "book_files.h"
#include "frm_main.h"
#include "linked_windows_double.h"
#include "scripted_dialogs.h"
#include "shared_state.h"
#include "temp_folder.h"

#include <QAction>
#include <QMenu>
#include <QFile>
#include <sys/stat.h>

using namespace morvel;
using morvel::test::RecordingWindow;
using morvel::test::scriptedDialogs;
using morvel::test::TempFolder;

namespace {

// Takes the hand-over slot on "R" as the book windows do: the previous text
// goes back into the combo box, the slot is emptied and the window holds it.
void actAsReceiver(RecordingWindow &w, QString &handOverSlot, QString &ownSlot)
{
    w.onChannel = [&handOverSlot, &ownSlot](RecordingWindow &self, const QString &text) {
        if (!text.startsWith(PartMarker) || text.mid(PartMarker.size(), 1) != QStringLiteral("R"))
            return;
        self.channel = text.mid(PartMarker.size() + 1);
        ownSlot = handOverSlot;
        handOverSlot.clear();
    };
}

class BookOpeningTest : public morvel::test::DialogTest {
protected:
    void SetUp() override
    {
        resetSharedState();
        for (const char *name : {"Book.bk", "book.bk", "Other.bk", "Third.bk", "Tpl.tbk"})
            books.write(name, "MRV_MSGBOOK\r\n---Settings\r\n");
        books.write("Nym.nbk", "MRV_NYMBOOK\r\n");
        books.write("Nym2.nbk", "MRV_NYMBOOK\r\n");
        shared().Settings[SetBooksFolder] = books.path();
        shared().Settings[SetNymBooksFolder] = books.path();
        shared().PosMBook[0] = {150, 300, 0, 4500};
        shared().PosMBook[1] = {600, 750, 6000, 4500};
        shared().PosNBook = {900, 1050, 7000, 5000};
        mb0().channel = QStringLiteral("remailer list");
        nb0().channel = QStringLiteral("nym@example.org");
        actAsReceiver(mb0(), shared().BookPaths[5], shared().BookPaths[0]);
        actAsReceiver(nb0(), shared().NymBookPaths[2], shared().NymBookPaths[0]);
        main.InitBookPanes();
    }
    RecordingWindow &mb0() { return windows[WindowKind::MessageBook0]; }
    RecordingWindow &mb1() { return windows[WindowKind::MessageBook1]; }
    RecordingWindow &nb0() { return windows[WindowKind::NymBook0]; }
    QString at(const char *name) const { return books.file(QString::fromLatin1(name)); }

    TempFolder books;
    frmMain main;
    morvel::test::LinkedWindowDoubles windows{{WindowKind::MessageBook0, "frmMBook0"},
                                              {WindowKind::MessageBook1, "frmMBook1"},
                                              {WindowKind::NymBook0, "frmNBook0"}};
};

} // namespace

TEST_F(BookOpeningTest, MessageBooksGoToAFreeWindowOrToWindowZero)
{
    auto &s = shared();
    // Open: window 0 is free, placed from its row (no size: one value is 0).
    main.OpenBookFile(at("Book.bk"), true);
    EXPECT_EQ(s.BookPaths[0], at("Book.bk"));
    EXPECT_EQ(mb0().tag, QStringLiteral(" 0"));
    EXPECT_EQ(std::pair(mb0().left, mb0().top), std::pair(150, 300));
    EXPECT_EQ(mb0().width, -1);
    EXPECT_EQ(mb0().shows, 1);

    // The same file by another path form, or through a link, only brings it forward.
    QFile::link(books.path(), books.file("link"));
    for (const QString &same : {books.path() + QStringLiteral("/./Book.bk"), books.path() + QStringLiteral("/link/Book.bk"),
                                books.path() + QStringLiteral("//Book.bk")}) {
        main.OpenBookFile(same, false);
        main.OpenBookFile(same, true);
    }
    EXPECT_EQ(mb0().shows, 7);
    EXPECT_TRUE(mb0().channelLog.isEmpty());
    EXPECT_EQ(mb1().shows, 0);

    // book.bk is another file: Open puts it into window 1, placed and sized.
    main.OpenBookFile(at("book.bk"), true);
    EXPECT_EQ(s.BookPaths[1], at("book.bk"));
    EXPECT_EQ(mb1().tag, QStringLiteral(" 1"));
    EXPECT_EQ(std::tuple(mb1().left, mb1().top, mb1().width, mb1().height), std::tuple(600, 750, 6000, 4500));

    // Both busy: Open refuses and touches neither window.
    scriptedDialogs().expectMsgBox(QStringLiteral("Cannot Open Additional Message Windows"), vbOK);
    main.OpenBookFile(at("Third.bk"), true);
    EXPECT_EQ(scriptedDialogs().last().title, QStringLiteral("Too Many Message Windows"));
    EXPECT_EQ(scriptedDialogs().last().style, vbOKOnly);
    EXPECT_EQ(mb0().shows, 7);
    EXPECT_EQ(mb1().shows, 1);
    EXPECT_EQ(s.BookPaths[0], at("Book.bk"));

    // A double click hands the book to window 0 through "R": the receiver
    // takes the slot at once and gets its previous text back.
    main.OpenBookFile(at("Third.bk"), false);
    EXPECT_EQ(mb0().channelLog, QStringList{PartMarker + QStringLiteral("Rremailer list")});
    EXPECT_EQ(mb0().channel, QStringLiteral("remailer list"));
    EXPECT_EQ(s.BookPaths[0], at("Third.bk"));
    EXPECT_TRUE(s.BookPaths[5].isEmpty());
    EXPECT_EQ(mb0().shows, 8);
    EXPECT_EQ(s.BookPaths[1], at("book.bk"));
}

TEST_F(BookOpeningTest, ADoubleClickReloadsWindowZeroWhileWindowOneIsFree)
{
    auto &s = shared();
    s.BookPaths[0] = at("Other.bk");
    main.OpenBookFile(at("Third.bk"), false);
    EXPECT_EQ(s.BookPaths[0], at("Third.bk"));
    EXPECT_EQ(mb0().channelLog.size(), 1);
    EXPECT_EQ(mb1().shows, 0);
    EXPECT_TRUE(s.BookPaths[1].isEmpty());

    // A window that refuses leaves the path in the slot; the next hand-over
    // overwrites it.
    mb0().onChannel = nullptr;
    main.OpenBookFile(at("Book.bk"), false);
    EXPECT_EQ(s.BookPaths[5], at("Book.bk"));
    main.OpenBookFile(at("Other.bk"), false);
    EXPECT_EQ(s.BookPaths[5], at("Other.bk"));

    // Window 1 showing the file is found even while window 0 is free.
    s.BookPaths[0].clear();
    s.BookPaths[1] = at("Tpl.tbk");
    main.OpenBookFile(at("Tpl.tbk"), false);
    EXPECT_EQ(mb1().shows, 1);
    EXPECT_TRUE(s.BookPaths[0].isEmpty());
}

TEST_F(BookOpeningTest, NymBooksHaveOneWindow)
{
    auto &s = shared();
    main.OpenBookFile(at("Nym.nbk"), true);
    EXPECT_EQ(s.NymBookPaths[0], at("Nym.nbk"));
    EXPECT_EQ(nb0().tag, QStringLiteral("0"));
    EXPECT_EQ(std::tuple(nb0().left, nb0().top, nb0().width), std::tuple(900, 1050, -1));
    EXPECT_EQ(nb0().shows, 1);

    main.OpenBookFile(books.path() + QStringLiteral("/./Nym.nbk"), true);
    EXPECT_EQ(nb0().shows, 2);

    scriptedDialogs().expectMsgBox(QStringLiteral("Cannot Open Additional Nym Book Windows"), vbOK);
    main.OpenBookFile(at("Nym2.nbk"), true);
    EXPECT_EQ(scriptedDialogs().last().title, QStringLiteral("Too Many Nym Book Windows"));
    EXPECT_EQ(s.NymBookPaths[0], at("Nym.nbk"));

    main.OpenBookFile(at("Nym2.nbk"), false);
    EXPECT_EQ(nb0().channelLog, QStringList{PartMarker + QStringLiteral("Rnym@example.org")});
    EXPECT_EQ(s.NymBookPaths[0], at("Nym2.nbk"));
    EXPECT_TRUE(s.NymBookPaths[2].isEmpty());
    EXPECT_EQ(nb0().shows, 3);
    EXPECT_EQ(mb0().shows, 0);
}

TEST_F(BookOpeningTest, TheFirstLineDecidesAndMustMatchExactly)
{
    struct Case {
        const char *name;
        QByteArray bytes;
        bool book;
    } cases[] = {
        {"lf.bk", "MRV_MSGBOOK\nrest\n", true},
        {"cr.bk", "MRV_MSGBOOK\rrest\r", true},
        {"bare.bk", "MRV_MSGBOOK", true},
        {"blank.bk", " MRV_MSGBOOK\r\n", false},
        {"lower.bk", "mrv_msgbook\r\n", false},
        {"trailing.bk", "MRV_MSGBOOK \r\n", false},
        {"longer.bk", "MRV_MSGBOOKS\r\n", false},
        {"empty.bk", "", false},
        {"profile.bk", "MRV_USERDATA\r\n", false},
    };
    for (const Case &c : cases) {
        resetSharedState();
        books.write(c.name, c.bytes);
        if (!c.book)
            scriptedDialogs().expectMsgBox(QStringLiteral("The specified file is not a template or book file"), vbOK);
        main.OpenBookFile(at(c.name), true);
        EXPECT_EQ(shared().BookPaths[0].isEmpty(), !c.book) << c.name;
        if (!c.book) {
            EXPECT_EQ(scriptedDialogs().last().title, QStringLiteral("Format Not Compatible"));
        }
    }

    scriptedDialogs().expectMsgBox(QStringLiteral("Could not open ") + at("Gone.bk"), vbCancel);
    main.OpenBookFile(at("Gone.bk"), true);
    EXPECT_EQ(scriptedDialogs().last().style, 49);
    EXPECT_EQ(scriptedDialogs().last().title, QStringLiteral("File Not Found"));
    scriptedDialogs().expectMsgBox(QStringLiteral("File Not Found"), vbOK);
    main.OpenBookFile(books.path(), true); // a folder is no file
    ASSERT_EQ(::mkfifo(at("pipe.bk").toLocal8Bit().constData(), 0600), 0);
    scriptedDialogs().expectMsgBox(QStringLiteral("File Not Found"), vbOK);
    main.OpenBookFile(at("pipe.bk"), true); // nor is a pipe, which would never answer
}

TEST_F(BookOpeningTest, DefaultBooksAreFoundOrMadeAndOpenedInANewWindow)
{
    main.tabMorvel->setTab(0);
    main.cmdDefault_Click();
    EXPECT_EQ(books.read("Default.bk"), defaultBookBytes(BookKind::MessageBook));
    EXPECT_EQ(books.read("Default.bk"), QByteArray("MRV_MSGBOOK\r\n\r\n\r\n\r\n\r\n\r\n"));
    EXPECT_EQ(shared().BookPaths[0], at("Default.bk"));
    // Again while it is shown: window 0 comes forward, nothing else opens.
    main.mnuDefault_Click();
    EXPECT_EQ(mb0().shows, 2);
    EXPECT_TRUE(shared().BookPaths[1].isEmpty());

    // A default template is preferred, found in any letter case.
    books.write("DEFAULT.TBK", "MRV_MSGBOOK\r\n");
    main.mnuDefault_Click();
    EXPECT_EQ(shared().BookPaths[1], at("DEFAULT.TBK"));

    main.tabMorvel->setTab(1);
    main.mnuDefault_Click();
    EXPECT_EQ(books.read("Default.nbk"), QByteArray("MRV_NYMBOOK\r\n\r\n\r\n\r\n\r\n\r\n"));
    EXPECT_EQ(shared().NymBookPaths[0], at("Default.nbk"));

    // A folder that cannot take the book: the error box, nothing opened.
    shared().Settings[SetNymBooksFolder] = books.file("missing/deeper");
    shared().NymBookPaths[0].clear();
    scriptedDialogs().expectMsgBox(QStringLiteral("An error occurred.\r\n"), vbOK);
    main.mnuDefault_Click();
    EXPECT_EQ(scriptedDialogs().last().title, QStringLiteral("Error"));
    EXPECT_EQ(scriptedDialogs().last().style, vbCritical);
    EXPECT_TRUE(shared().NymBookPaths[0].isEmpty());
}

TEST_F(BookOpeningTest, OpenTakesTheSelectionElseAsksWithTheOpenBookDialog)
{
    // Templates first, one book a click, even with several selected.
    main.filMessage->setSelected(main.filMessage->row(main.filMessage->findItems("Other.bk", Qt::MatchExactly)[0]),
                                 true);
    main.cmdOpen_Click();
    EXPECT_EQ(shared().BookPaths[0], at("Other.bk"));
    main.filTemplates->setListIndex(0);
    main.cmdOpen_Click();
    EXPECT_EQ(shared().BookPaths[1], at("Tpl.tbk"));
    resetSharedState();
    shared().Settings[SetBooksFolder] = books.path();

    // Nothing selected: the dialog, first in the books folder; the chosen
    // name is opened as it is, however long its extension.
    main.filTemplates->setListIndex(-1);
    books.write("my.book.bk", "MRV_MSGBOOK\r\n");
    books.write("my.boo", "MRV_MSGBOOK\r\n");
    scriptedDialogs().expectOpenFile(at("my.book.bk"), QStringLiteral("Open Book"));
    main.cmdOpen_Click();
    const FileDialogRequest first = scriptedDialogs().last().fileRequest;
    EXPECT_EQ(first.filter, QStringLiteral("Templates (*.TBK)|*.TBK|Message Books (*.BK)|*.BK;*.BK_|Nym Books "
                                           "(*.NBK)|*.NBK|All Files (*.*)|*.*"));
    EXPECT_EQ(first.initDir, books.path());
    EXPECT_EQ(first.filterIndex, 1);
    EXPECT_EQ(first.flags, 4100);
    EXPECT_EQ(shared().BookPaths[0], at("my.book.bk"));

    // The nym tab puts nym books first; the dialog starts on its last file.
    main.tabMorvel->setTab(1);
    const int shown = mb1().shows;
    scriptedDialogs().expectOpenFile(std::nullopt, QStringLiteral("Open Book"));
    main.mnuOpenBook->trigger();
    const FileDialogRequest second = scriptedDialogs().last().fileRequest;
    EXPECT_TRUE(second.filter.startsWith(QStringLiteral("Nym Books (*.NBK)|*.NBK|Templates (*.TBK)|*.TBK|")));
    EXPECT_EQ(second.fileName, at("my.book.bk"));
    EXPECT_TRUE(second.initDir.isEmpty());
    EXPECT_EQ(mb1().shows, shown);
    EXPECT_TRUE(shared().BookPaths[1].isEmpty());
}

TEST_F(BookOpeningTest, WindowMenuEntriesFollowTheBookWindows)
{
    main.setBookMenuEntry(false, 1, QStringLiteral("Message Book - Other.bk"), true);
    main.setBookMenuEntry(true, 0, QStringLiteral("Nym.nbk - Nym Book"), true);
    main.setBookMenuEntry(false, 9, QStringLiteral("nowhere"), true);
    EXPECT_EQ(main.mnuMBooksArray[1]->text(), QStringLiteral("Message Book - Other.bk"));
    EXPECT_TRUE(main.mnuMBooksArray[1]->isVisible());
    EXPECT_EQ(main.mnuNBooksArray[0]->text(), QStringLiteral("Nym.nbk - Nym Book"));
    for (int i : {0, 2, 3, 4})
        EXPECT_FALSE(main.mnuMBooksArray[i]->isVisible());
    EXPECT_TRUE(main.mnuWindow->actions().contains(main.mnuMBooksArray[1]));
    EXPECT_TRUE(main.mnuWindow->actions().contains(main.mnuNBooksArray[0]));

    // An entry brings its window forward only while the window holds a book.
    main.mnuMBooksArray[1]->trigger();
    EXPECT_EQ(mb1().shows, 0);
    shared().BookPaths[1] = at("Other.bk");
    main.mnuMBooksArray[1]->trigger();
    EXPECT_EQ(mb1().shows, 1);
    shared().NymBookPaths[0] = at("Nym.nbk");
    main.mnuNBooksArray[0]->trigger();
    EXPECT_EQ(nb0().shows, 1);

    main.setBookMenuEntry(false, 1, QString(), false);
    EXPECT_FALSE(main.mnuMBooksArray[1]->isVisible());
}

TEST_F(BookOpeningTest, WithoutBookWindowsNothingOpensAndNoSlotIsTaken)
{
    windowLinks().unregisterWindow(WindowKind::MessageBook0);
    windowLinks().unregisterWindow(WindowKind::NymBook0);
    main.OpenBookFile(at("Book.bk"), true);
    main.OpenBookFile(at("Nym.nbk"), true);
    EXPECT_TRUE(shared().BookPaths[0].isEmpty());
    EXPECT_TRUE(shared().NymBookPaths[0].isEmpty());
    EXPECT_EQ(mb0().shows + nb0().shows, 0);
}

// At the end every window is unloaded through its own guards, told that
// the program ends; one that stays stops the rest and keeps the program.
TEST_F(BookOpeningTest, TheEndUnloadsEveryWindowUntilOneStays)
{
    mb1().refuseUnload = true;
    EXPECT_FALSE(main.unloadOtherWindows());
    EXPECT_EQ(windows.unloadOrder, (QStringList{"frmMBook0"}));
    EXPECT_EQ(mb1().lastUnloadMode, vbFormOwner);
    EXPECT_EQ(nb0().unloads, 0);

    mb1().refuseUnload = false;
    EXPECT_TRUE(main.unloadOtherWindows());
    EXPECT_EQ(windows.unloadOrder, (QStringList{"frmMBook0", "frmMBook1", "frmNBook0"}));
    EXPECT_EQ(nb0().lastUnloadMode, vbFormOwner);
}
