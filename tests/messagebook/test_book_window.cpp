// The message book window offscreen: first activation, caption and Window
// menu entry, closing and its guards, saved positions, the font flag and
// the caret keys, two windows side by side, and the command receiver.
#include "book_file.h"
#include "book_sample.h"
#include "book_window_setup.h"
#include "frm_mbook.h"
#include "real_input.h"
#include "scripted_dialogs.h"
#include "shared_state.h"
#include "temp_folder.h"

#include <QApplication>
#include <QFileInfo>
#include <QListWidget>
#include <QTextCursor>
#include <gtest/gtest.h>
#include <map>

using namespace morvel;
using namespace morvel::test;
using test::scriptedDialogs;

namespace {

// Offscreen tests of the message book window in its two slots, frmMBook0 and frmMBook1. Each test
// opens a window through openBookWindow with a path, or with none for an empty slot. It then
// checks the shared state (BookPaths, Options, ReplyText, PosMBook), the window's widgets, and
// what MainDouble recorded about menu entries and list refreshes. Message boxes are answered in
// the order they are queued on scriptedDialogs, so each expectMsgBox must come before the call
// that raises its box. TearDown resets the option and the run flags that the close guards ask
// about, unloads both windows, flushes the deferred deletions and clears the window links, so
// every test starts with no window loaded. BookReceiverTest drives the same window through
// single-letter commands sent over windowLinks.
struct MainDouble : MainWindowLink {
    // Keyed by window index. A later call for the same index overwrites the earlier one, so tests
    // see the latest state, e.g. entries[0].second turns false after File|Close empties slot 0.
    std::map<int, std::pair<QString, bool>> entries;
    // SaveAndClose expects 0 after a failed write and 1 after a successful one, so a refresh
    // follows only a save that succeeded.
    int refreshes = 0;
    // The links below record nothing; none of these tests checks them.
    void showMainWindow() override {}
    void OpenBookFile(const QString &, bool) override {}
    void setBookMenuEntry(bool nymBook, int index, const QString &caption, bool visible) override
    {
        // Entries for nym books are dropped, so entries holds only message book slots.
        if (!nymBook)
            entries[index] = {caption, visible};
    }
    void refreshBookLists() override { ++refreshes; }
    void requestDecryptSession(quint8, quint8) override {}
};

// Each test gets a fresh temporary folder and its own MainDouble; books is the folder
// setUpBookWindows returns, where Blank.bk, templates and saved books live.
class BookWindowTest : public test::DialogTest {
protected:
    test::TempFolder d;
    MainDouble main;
    QString books;

    void SetUp() override
    {
        // The work path set next is what a first activation shows in cboWorkWork, as
        // FirstActivation and MissingAndForeign check.
        books = test::setUpBookWindows(d, main);
        shared().Settings[SetWorkPath] = QStringLiteral("/work");
    }
    void TearDown() override
    {
        // Some tests set this option to "1", and under that setting closing a changed book asks
        // about saving; resetting it keeps the unloads below from raising that box.
        shared().Options[5] = QStringLiteral("0");
        // Either window may never have been opened, so peek can return null and is checked before
        // the flags are cleared.
        for (frmMBook *w : {frmMBook0::peek(), frmMBook1::peek()})
            if (w) {
                // With SendActive or RunActive still set, unload would raise the "Send In
                // Progress" or "A run is in progress" box, as CloseGuards shows.
                w->SendActive = false;
                w->RunActive = false;
            }
        frmMBook0::unload();
        frmMBook1::unload();
        // Runs the deletions that the unloads posted, before the window links are cleared.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        windowLinks().clear();
        test::DialogTest::TearDown();
    }

    // n picks the slot (0 or 1); an empty path starts from an empty slot, which a first activation
    // fills with Blank.bk.
    frmMBook &open(int n, const QString &path) { return test::openBookWindow(n, path); }
    // The sample book out of Mix mode, which needs no Mixmaster list.
    static MessageBook plainBook()
    {
        // sampleBook has a Mix chain; with mix left on, loading it asks for the Mixmaster path, as
        // TemplateIsKept shows.
        MessageBook b = test::sampleBook();
        b.mix = false;
        return b;
    }
    QString writeBook(const QString &name, const MessageBook &b = plainBook())
    {
        // Writes the formatted book under Books/ in the temp folder, with fixed version and date
        // strings, and returns its full path for open().
        return d.write("Books/" + name, formatBook(b, QStringLiteral("1.3.6"), QDate(2026, 12, 12)));
    }
};

} // namespace

// An empty slot becomes books/Blank.bk: caption and menu entry show it, but no file is written
// until a save.
TEST_F(BookWindowTest, FirstActivationWithAnEmptySlotStartsABlankBook)
{
    frmMBook &w = open(0, {});
    EXPECT_EQ(shared().BookPaths[0], books + QStringLiteral("/Blank.bk"));
    EXPECT_FALSE(QFileInfo::exists(shared().BookPaths[0]));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Blank - Message Book"));
    EXPECT_EQ(w.barStat->currentMessage(),
              QStringLiteral("Message Book ") + books + QStringLiteral("/Blank.bk loaded.     Please use remailers responsibly."));
    EXPECT_EQ(main.entries[0], std::pair(QStringLiteral("Blank.bk"), true));
    EXPECT_EQ(w.cboWorkWork->currentText(), QStringLiteral("/work"));
    EXPECT_EQ(w.cboMailpath->currentText(), books + u'/');
    EXPECT_FALSE(w.FirstActivation);
    EXPECT_FALSE(w.RunSinceOpen);
}

TEST_F(BookWindowTest, TemplateIsKeptUnderItsAutomaticName)
{
    // The full sample book, Mix chain included, so the Mixmaster message box below is raised.
    const QString tbk = writeBook("Default.tbk", test::sampleBook());
    shared().BookPaths[1] = books + QStringLiteral("/Default.bk"); // the other window holds that name
    // The book's Mix chain needs the Mixmaster list, which is not set: the
    // window stays out of Mix mode and reads the rest.
    scriptedDialogs().expectMsgBox(QStringLiteral("You must specify the path to Mixmaster"), vbOK);
    frmMBook &w = open(0, tbk);
    // Default.bk is taken by slot 1, so the template's automatic name gets the suffix 1.
    EXPECT_EQ(shared().BookPaths[0], books + QStringLiteral("/Default1.bk"));
    EXPECT_EQ(w.barStat->currentMessage(), QStringLiteral("Template ") + tbk + QStringLiteral(" loaded as ") + books +
                                               QStringLiteral("/Default1.bk     Please use remailers responsibly."));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Default1 - Message Book"));
    EXPECT_EQ(w.cboTo[0]->currentText(), QStringLiteral("alice@example.org"));
    // The chain cannot be used without the Mixmaster list, so the remailer list holds only its
    // single entry.
    EXPECT_EQ(w.lstRemailers->count(), 1);
    EXPECT_FALSE(w.mixModeOn());
}

TEST_F(BookWindowTest, HandOverWithoutViewerIsDropped)
{
    // ReplyText is the hand-over from the viewer; with ViewerLoaded false it is cleared and never
    // reaches txtMessage.
    shared().ReplyText = QStringLiteral("From: someone\r\n\r\nhello");
    shared().ViewerLoaded = false;
    frmMBook &w = open(0, {});
    EXPECT_TRUE(shared().ReplyText.isEmpty());
    EXPECT_TRUE(w.txtMessage->Text().isEmpty());
}

TEST_F(BookWindowTest, MissingAndForeignFilesOnFirstActivation)
{
    const QString fresh = books + QStringLiteral("/New.bk");
    // A path that does not exist yet is kept as the book's name with an empty book under it, and
    // no message box is raised.
    frmMBook &w = open(0, fresh);
    EXPECT_EQ(shared().BookPaths[0], fresh); // an empty book under that name, no box
    EXPECT_EQ(w.windowTitle(), QStringLiteral("New - Message Book"));
    EXPECT_EQ(w.cboWorkWork->currentText(), QStringLiteral("/work"));
    // Each list holds its one selected empty entry, as after any read.
    const auto expectOneEmptyEntry = [](const frmMBook &book) {
        // ASSERT inside the lambda ends only the lambda, so the second call still runs if the
        // first list fails.
        for (const QListWidget *list : {book.lstRemailers, book.lstAttach}) {
            ASSERT_EQ(list->count(), 1);
            EXPECT_TRUE(list->item(0)->text().isEmpty());
            EXPECT_EQ(list->currentRow(), 0);
        }
    };
    expectOneEmptyEntry(w);

    const QString foreign = d.write("Books/Notes.bk", "just some notes\r\n");
    // Matched as part of the box text; the box must be queued before open() reads the file.
    scriptedDialogs().expectMsgBox(QStringLiteral("is not a Message Book"), vbOK);
    frmMBook &other = open(1, foreign);
    // The foreign file is never the window's book, so a save cannot overwrite it.
    EXPECT_EQ(shared().BookPaths[1], books + QStringLiteral("/Blank.bk"));
    EXPECT_EQ(other.windowTitle(), QStringLiteral("Blank - Message Book"));
    expectOneEmptyEntry(other);
}

TEST_F(BookWindowTest, CaptionsAndMenuEntry)
{
    // The caption drops only the last extension: "my.book.bk" shows as "my.book", while the menu
    // entry keeps the whole file name.
    const QString twoDots = writeBook("my.book.bk");
    frmMBook &w = open(0, twoDots);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("my.book - Message Book"));
    EXPECT_EQ(main.entries[0], std::pair(QStringLiteral("my.book.bk"), true));
    // A name ending in ".bk_" switches the caption to "Replay Book" and keeps the whole name,
    // extension included.
    shared().BookPaths[0] = books + QStringLiteral("/my.bk_");
    w.UpdateCaption();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("my.bk_ - Replay Book"));
}

TEST_F(BookWindowTest, FileCloseEmptiesAndReopensAsAFirstActivation)
{
    frmMBook &w = open(0, writeBook("Letter.bk"));
    w.show();
    // Under this setting a changed book would be offered a save on other closes; File|Close is
    // checked to ask nothing even so.
    shared().Options[5] = QStringLiteral("1");
    w.txtMessage->setText(QStringLiteral("changed")); // File|Close never asks
    // Empties the window instead of unloading it: caption, path and fields are cleared, the menu
    // entry is hidden and the window is hidden.
    w.mnuClose_Click();
    EXPECT_TRUE(w.windowTitle().isEmpty());
    EXPECT_TRUE(shared().BookPaths[0].isEmpty());
    EXPECT_FALSE(main.entries[0].second);
    EXPECT_TRUE(w.isHidden());
    EXPECT_TRUE(w.cboTo[0]->currentText().isEmpty());
    EXPECT_TRUE(w.txtMessage->Text().isEmpty());

    // Showing it again with an empty BookPaths[0] runs the first activation again, once the
    // pending events are processed below.
    w.show();
    QApplication::processEvents();
    EXPECT_EQ(shared().BookPaths[0], books + QStringLiteral("/Blank.bk"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Blank - Message Book"));
    EXPECT_TRUE(main.entries[0].second);
    // The emptied book counts as one without remailers or attachments.
    EXPECT_EQ(w.lstRemailers->count(), 1);
    EXPECT_EQ(w.lstAttach->count(), 1);
}

TEST_F(BookWindowTest, ClearBookLeavesEachListWithItsEmptyEntry)
{
    frmMBook &w = open(0, writeBook("Letter.bk"));
    // The written book has remailers and attachments, so each list starts with more than its
    // single empty entry.
    ASSERT_GT(w.lstRemailers->count(), 1);
    ASSERT_GT(w.lstAttach->count(), 1);
    ASSERT_TRUE(showForInput(w));
    click(w.cmdClearBook);
    for (const QListWidget *list : {w.lstRemailers, w.lstAttach}) {
        ASSERT_EQ(list->count(), 1);
        EXPECT_TRUE(list->item(0)->text().isEmpty());
    }
    // Clear Book from the menu adds no second empty entry.
    ASSERT_TRUE(chooseFromMenuBar(w.menuBar(), w.mnuEdit, entryNamed(w.mnuEdit, QStringLiteral("Clear &Book"))));
    EXPECT_EQ(w.lstRemailers->count(), 1);
    EXPECT_EQ(w.lstAttach->count(), 1);
}

TEST_F(BookWindowTest, ABookReadAndWrittenTwiceIsTheSameFile)
{
    MessageBook b = plainBook();
    // The blank line inside X-Headers is dropped on writing, so the file holds "X-One: 1\r\nX-Two:
    // 2" followed by the section's closing blank line.
    b[BookField::XHeaders] = QStringLiteral("X-One: 1\r\n\r\nX-Two: 2");
    frmMBook &w = open(0, writeBook("Letter.bk", b));
    const QString first = books + QStringLiteral("/First.bk"), second = books + QStringLiteral("/Second.bk");
    // Write, read back and write again: a second write that matches the first shows reading loses
    // nothing that writing keeps.
    ASSERT_TRUE(w.WriteBook(first));
    ASSERT_EQ(w.ReadBook(first), 0);
    ASSERT_TRUE(w.WriteBook(second));
    EXPECT_EQ(d.read("Books/Second.bk"), d.read("Books/First.bk"));
    EXPECT_TRUE(d.read("Books/First.bk").contains("\r\n---X-Headers\r\nX-One: 1\r\nX-Two: 2\r\n\r\n"));
}

TEST_F(BookWindowTest, SaveAndCloseKeepsTheWindowWhenTheWriteFails)
{
    // The folder "gone" is never created, so writing this path fails.
    const QString unreachable = d.file("gone/Letter.bk");
    frmMBook &w = open(0, unreachable);
    w.txtMessage->setText(QStringLiteral("keep me"));
    scriptedDialogs().expectMsgBox(QStringLiteral("Write Error"), vbOK);
    // A failed write raises "Write Error" and leaves the window open with its path, its text and
    // no refresh of the book lists.
    w.mnuSaveandClose_Click();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Letter - Message Book"));
    EXPECT_EQ(shared().BookPaths[0], unreachable);
    EXPECT_EQ(w.txtMessage->Text(), QStringLiteral("keep me"));
    EXPECT_EQ(main.refreshes, 0);

    // With a path that can be written, the same command saves, empties the window and refreshes
    // the lists once.
    shared().BookPaths[0] = books + QStringLiteral("/Letter.bk");
    w.mnuSaveandClose_Click();
    EXPECT_TRUE(w.windowTitle().isEmpty());
    EXPECT_EQ(main.refreshes, 1);
    const ParsedBook saved = readBookFile(books + QStringLiteral("/Letter.bk"));
    ASSERT_EQ(saved.status, ParsedBook::Status::Read);
    MessageBook b;
    // The file is parsed and applied to a fresh MessageBook, so the check reads what is on disk,
    // not the window's state.
    applyBook(saved, b, {});
    EXPECT_EQ(b[BookField::Text], QStringLiteral("keep me"));
}

TEST_F(BookWindowTest, CloseGuards)
{
    shared().Options[5] = QStringLiteral("1");
    frmMBook &w = open(0, writeBook("Letter.bk"));
    w.txtMessage->setText(QStringLiteral("more text than before"));

    // The program's shut-down unloads through the same guards.
    scriptedDialogs().expectMsgBox(QStringLiteral("Save Changes to Letter.bk ?"), vbCancel);
    // Cancel on the save question makes the shut-down unload fail, so the window and its changes
    // stay.
    EXPECT_FALSE(windowLinks().unload(WindowKind::MessageBook0));

    // No to "Send In Progress" keeps the window, and the later checks still ask.
    w.SendActive = true;
    w.SendAfterRun = true;
    scriptedDialogs().expectMsgBox(QStringLiteral("Send In Progress"), vbNo);
    scriptedDialogs().expectMsgBox(QStringLiteral("Save book before closing?"), vbNo);
    // The save question is still asked after No to "Send In Progress", and unload returns false
    // with SendAfterRun left set.
    EXPECT_FALSE(frmMBook0::unload());
    EXPECT_TRUE(w.SendAfterRun);

    // A run in progress: Yes releases the DOS session.
    w.SendActive = false;
    w.RunActive = true;
    // The wait timer and the DOS tag file stand for a run that is holding a session; Yes to Abort
    // clears DOSTagFile before the window goes.
    w.tmrWait.start(2000);
    shared().DOSTagFile = QStringLiteral("ABCDEFGH.TAG");
    scriptedDialogs().expectMsgBox(QStringLiteral("A run is in progress.  Abort?"), vbYes);
    scriptedDialogs().expectMsgBox(QStringLiteral("Save book before closing?"), vbYes);
    // Yes to the save question writes the text to Letter.bk; the slot is then emptied and its menu
    // entry hidden.
    EXPECT_TRUE(frmMBook0::unload());
    EXPECT_TRUE(shared().DOSTagFile.isEmpty());
    EXPECT_TRUE(shared().BookPaths[0].isEmpty());
    EXPECT_FALSE(main.entries[0].second);
    MessageBook b;
    applyBook(readBookFile(books + QStringLiteral("/Letter.bk")), b, {});
    EXPECT_EQ(b[BookField::Text], QStringLiteral("more text than before"));
}

TEST_F(BookWindowTest, PositionIsSavedOnlyWhenNormal)
{
    frmMBook &w = open(0, {});
    w.show();
    w.setWindowState(Qt::WindowMaximized);
    // Preset values that a maximized window must leave untouched when it unloads.
    shared().PosMBook[0] = {1, 2, 3, 4};
    ASSERT_TRUE(frmMBook0::unload());
    EXPECT_EQ(shared().PosMBook[0], (std::array<qint32, 4>{1, 2, 3, 4}));
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    frmMBook &normal = open(1, {});
    // Slot 1 is used so the check starts from a slot whose position was never preset.
    normal.setGeometry(100, 80, 700, 600);
    ASSERT_TRUE(frmMBook1::unload());
    const auto &pos = shared().PosMBook[1];
    // The width is stored in twips, is a multiple of 15 and is no smaller than 700 pixels
    // converted to twips; GE allows the frame to be counted on top.
    EXPECT_EQ(pos[2] % 15, 0);
    EXPECT_GE(pos[2], toTwips(700));
    EXPECT_GE(pos[3], toTwips(600));
}

TEST_F(BookWindowTest, FontFlagFollowsTheFontOptions)
{
    open(0, {});
    // With the font options at their defaults the flag for slot 0 is false; it is read again when
    // the window is reopened.
    EXPECT_FALSE(shared().BookFontFlag[0]);
    frmMBook0::unload();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // With this font option set, reopening slot 0 sets the flag.
    shared().Options[24] = QStringLiteral("255");
    open(0, {});
    EXPECT_TRUE(shared().BookFontFlag[0]);
}

TEST_F(BookWindowTest, ChangedFontOptionsRestyleTheWholeText)
{
    SharedState &s = shared();
    s.Options[20] = QStringLiteral("Serif");
    s.Options[21] = QStringLiteral("14");
    s.Options[22] = QStringLiteral("True");
    s.Options[23] = QStringLiteral("False");
    // The value has a leading space; the test expects it to be read as the colour checked below.
    s.Options[24] = QStringLiteral(" 255");
    s.BookFontFlag[0] = true; // the options changed since the window last looked
    frmMBook &w = open(0, writeBook("Letter.bk"));
    const auto formatAt = [&](int position) {
        QTextCursor c(w.txtMessage->document());
        c.setPosition(position);
        return c.charFormat();
    };
    // Index of the last character; positions 1 and last are checked so the new format is known to
    // cover both ends of the text, not just a selection.
    const int last = static_cast<int>(w.txtMessage->toPlainText().size()) - 1;
    ASSERT_GT(last, 2);
    for (int position : {1, last}) {
        EXPECT_EQ(formatAt(position).fontPointSize(), 14) << position;
        EXPECT_EQ(formatAt(position).fontWeight(), QFont::Bold) << position;
        EXPECT_EQ(formatAt(position).foreground().color(), QColor(255, 0, 0)) << position;
    }
    EXPECT_TRUE(s.BookFontFlag[0]); // not the default font

    // The book options' Update restyles an open window at once.
    s.Options[22] = QStringLiteral("False");
    s.Options[24] = QStringLiteral(" 65280");
    // Registers slot 0 with the window links, so loaded() finds the open window the way the book
    // options' Update does.
    windowLinks().registerWindow(WindowKind::MessageBook0, defaultInstanceAccess<frmMBook0>());
    windowLinks().loaded(WindowKind::MessageBook0)->restyleText();
    // Restyling leaves no selection behind.
    EXPECT_EQ(w.txtMessage->SelLength(), 0);
    for (int position : {1, last}) {
        EXPECT_EQ(formatAt(position).fontWeight(), QFont::Normal) << position;
        EXPECT_EQ(formatAt(position).foreground().color(), QColor(0, 255, 0)) << position;
    }
}

TEST_F(BookWindowTest, CaretKeysStopAtTheEndsOfTheText)
{
    frmMBook &w = open(0, {});
    w.txtMessage->setText(QStringLiteral("ab\r\ncd"));
    ASSERT_EQ(w.txtMessage->Text(), QStringLiteral("ab\r\ncd"));
    // Places the caret with no selection and passes the key to the handler by reference; a
    // returned 0 means the handler swallowed the key.
    const auto keyAt = [&](int position, int key) {
        w.txtMessage->setSelStart(position);
        w.txtMessage->setSelLength(0);
        int code = key;
        w.txtMessage_KeyDown(code, 0);
        return code;
    };
    // In "ab\r\ncd", position 0 is the start of the text, 2 is the end of the first line, 4 is
    // right after the line break and 6 is the end.
    for (int key : {vbKeyLeft, vbKeyHome, vbKeyUp, vbKeyPageUp})
        EXPECT_EQ(keyAt(0, key), 0) << key;
    EXPECT_EQ(keyAt(0, vbKeyRight), vbKeyRight);
    // Up from anywhere on the first line is swallowed, since there is no line above.
    EXPECT_EQ(keyAt(2, vbKeyUp), 0);       // still on the first line
    EXPECT_EQ(keyAt(4, vbKeyUp), vbKeyUp); // after the line break
    EXPECT_EQ(keyAt(4, vbKeyLeft), vbKeyLeft);
    for (int key : {vbKeyRight, vbKeyDown, vbKeyEnd, vbKeyPageDown})
        EXPECT_EQ(keyAt(6, key), 0) << key;
    EXPECT_EQ(keyAt(5, vbKeyRight), vbKeyRight);
    // With a selection nothing is swallowed.
    w.txtMessage->setSelStart(0);
    w.txtMessage->setSelLength(2);
    int code = vbKeyLeft;
    w.txtMessage_KeyDown(code, 0);
    EXPECT_EQ(code, vbKeyLeft);
}

TEST_F(BookWindowTest, TwoWindowsHoldTwoBooks)
{
    const QString mix = d.mkdir("mix");
    // Two entries in type2.lis give a Mixmaster list, so a book with a Mix chain can load in Mix
    // mode.
    d.write("mix/type2.lis", "hop1 hop1@example.org 1 2 MN\r\nhop2 hop2@example.org 1 2 M\r\n");
    shared().Settings[SetMixmasterPath] = mix;
    frmMBook &first = open(0, writeBook("First.bk", test::sampleBook()));
    // The first window's book, written and read by the second, comes back whole.
    ASSERT_TRUE(first.WriteBook(books + QStringLiteral("/Second.bk")));
    frmMBook &second = open(1, books + QStringLiteral("/Second.bk"));
    EXPECT_EQ(second.currentBook().fields, first.currentBook().fields);
    EXPECT_EQ(second.currentBook().remailers, test::sampleBook().remailers);
    EXPECT_TRUE(second.mixModeOn());

    // Changes to the first window's text, flags and fields must not show in the second: each
    // window keeps its own state.
    first.txtMessage->setText(QStringLiteral("only in the first"));
    first.RunActive = true;
    first.SavedTextLength = 3;
    first.cboTo[0]->setEditText(QStringLiteral("x@example.org"));
    EXPECT_FALSE(second.RunActive);
    EXPECT_NE(second.SavedTextLength, 3);
    EXPECT_EQ(second.cboTo[0]->currentText(), QStringLiteral("alice@example.org"));
    EXPECT_EQ(shared().BookPaths[0], books + QStringLiteral("/First.bk"));
    EXPECT_EQ(shared().BookPaths[1], books + QStringLiteral("/Second.bk"));
    EXPECT_EQ(second.windowTitle(), QStringLiteral("Second - Message Book"));
    EXPECT_EQ(first.windowTitle(), QStringLiteral("First - Message Book"));
}

// The command receiver.
class BookReceiverTest : public BookWindowTest {
protected:
    // Delivers one command letter to the slot 0 window through the window links, as another window
    // would.
    void send(QChar letter) { windowLinks().sendCommand(WindowKind::MessageBook0, letter); }
};

TEST_F(BookReceiverTest, ListCommandsWithAndWithoutARun)
{
    SharedState &s = shared();
    frmMBook &w = open(0, {});
    w.cboRemailer->setEditText(QStringLiteral("alpha"));
    s.AddressList[0] = QStringLiteral("a@example.org");
    s.AddressList[1] = QStringLiteral("b@example.org");
    // The list ends at this marker, so two addresses are taken.
    s.AddressList[2] = AddressListEnd;
    s.NymTable[0][0] = QStringLiteral("nym@example.net");
    s.MsgLists[20][0] = QStringLiteral("/mail/one");
    // The Updated line's text becomes StatsUpdated, and the parenthesised line becomes the one
    // remailer name.
    d.write("remailer.txt", "---Updated 12 Dec 2026\r\n\r\n(alpha@example.org) DLC\r\n---Mixmaster\r\nmix1\r\n");

    // running sets RunActive before the letter is sent; the three flags say whether the addresses
    // (To and From), the mail path list and the remailer names with their stats date get filled.
    struct Case {
        QChar letter;
        bool running;
        bool addresses, lists, remailers;
    };
    // While a run is active only "A" fills anything (the address lists); otherwise "S" reads the
    // remailers, "A" the addresses and "M" all three, while "Q" fills nothing.
    const Case cases[] = {
        {u'A', true, true, false, false},  {u'S', true, false, false, false}, {u'M', true, false, false, false},
        {u'Q', false, false, false, false}, {u'S', false, false, false, true}, {u'A', false, true, false, false},
        {u'M', false, true, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString(c.letter).toStdString() + (c.running ? " running" : ""));
        // Each case starts from emptied lists, so the counts show only what this letter filled.
        w.cboTo[0]->clear();
        w.cboFrom->clear();
        w.cboMailpath->clear();
        w.RemailerNames.clear();
        w.StatsUpdated.clear();
        w.RunActive = c.running;
        send(c.letter);
        EXPECT_EQ(w.cboRemailer->currentText(), QStringLiteral("alpha")); // the combo's own text comes back
        EXPECT_EQ(w.cboTo[0]->count(), c.addresses ? 2 : 0);
        // The From list gets the single nym address from NymTable.
        EXPECT_EQ(w.cboFrom->count(), c.addresses ? 1 : 0);
        // The mail path list gets the one entry set in MsgLists[20].
        EXPECT_EQ(w.cboMailpath->count(), c.lists ? 1 : 0);
        EXPECT_EQ(w.RemailerNames, c.remailers ? QStringList{"(alpha@example.org) DLC"} : QStringList{});
        EXPECT_EQ(w.StatsUpdated, c.remailers ? QStringLiteral("12 Dec 2026") : QString());
    }
    w.RunActive = false;
    // The archive folders: Sent and the Inbox first, then the Inbox's subfolders.
    s.RetText[1] = d.mkdir("Inbox");
    d.mkdir("Inbox/Sent");
    send(u'M');
    EXPECT_EQ(w.cboArchiveFolder->count(), 3);
    EXPECT_EQ(w.cboArchiveFolder->itemText(2), s.RetText[1] + QStringLiteral("/Sent     (Sent Folder)"));
}

TEST_F(BookReceiverTest, ReloadAndReply)
{
    SharedState &s = shared();
    frmMBook &w = open(0, {});
    const QString other = writeBook("Other.bk");

    // Refused while a run waits or runs; the hand-over stays.
    s.BookPaths[5] = other;
    // All four pairs of flag and letter are tried; each one raises the box and changes neither the
    // hand-over nor the window's book.
    for (bool *flag : {&w.RunPending, &w.RunActive})
        for (QChar letter : {u'R', u'Y'}) {
            *flag = true;
            scriptedDialogs().expectMsgBox(QStringLiteral("Cannot reload this window while a book is running."), vbOK);
            send(letter);
            EXPECT_EQ(s.BookPaths[5], other);
            EXPECT_EQ(s.BookPaths[0], books + QStringLiteral("/Blank.bk"));
            *flag = false;
        }

    // The save question: Cancel leaves everything as it was.
    s.Options[5] = QStringLiteral("1");
    w.txtMessage->setText(QStringLiteral("unsaved"));
    scriptedDialogs().expectMsgBox(QStringLiteral("Save Changes to Blank.bk ?"), vbCancel);
    send(u'R');
    EXPECT_EQ(s.BookPaths[5], other);
    EXPECT_EQ(w.txtMessage->Text(), QStringLiteral("unsaved"));

    // Yes saves the window's own book first, then the hand-over loads.
    scriptedDialogs().expectMsgBox(QStringLiteral("Save book?"), vbYes);
    // Only after the save does the hand-over load: BookPaths[5] is emptied and BookPaths[0] takes
    // its path.
    send(u'R');
    EXPECT_TRUE(QFileInfo::exists(books + QStringLiteral("/Blank.bk")));
    EXPECT_TRUE(s.BookPaths[5].isEmpty());
    EXPECT_EQ(s.BookPaths[0], other);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Other - Message Book"));
    EXPECT_EQ(w.barStat->currentMessage(), QStringLiteral("Message Book ") + other + QStringLiteral(" loaded."));
    EXPECT_EQ(w.cboTo[0]->currentText(), QStringLiteral("alice@example.org"));

    // "Y" loads and answers the viewer's message.
    s.Options[5] = QStringLiteral("0");
    // A template in the hand-over loads under the automatic name Reply.bk.
    s.BookPaths[5] = writeBook("Reply.tbk");
    s.ReplyText = QStringLiteral("the viewer's message");
    // The viewer's text has no headers, so every line is quoted with ">" and placed ahead of the
    // book's own text.
    send(u'Y');
    EXPECT_EQ(s.BookPaths[0], books + QStringLiteral("/Reply.bk"));
    // No headers: quoted whole, at the caret before the book's own text.
    EXPECT_EQ(w.txtMessage->Text(), QStringLiteral(">the viewer's message\r\n") + plainBook()[BookField::Text]);
    // SavedTextLength equals the new text length, so the quoted reply does not count as an unsaved
    // change.
    EXPECT_EQ(w.SavedTextLength, w.txtMessage->Text().size());
    EXPECT_TRUE(s.ReplyText.isEmpty());

    // A hand-over that is no book: the window keeps its own book.
    s.BookPaths[5] = d.write("Books/Junk.bk", "junk\r\n");
    scriptedDialogs().expectMsgBox(QStringLiteral("is not a Message Book"), vbOK);
    send(u'R');
    EXPECT_TRUE(s.BookPaths[5].isEmpty());
    EXPECT_EQ(s.BookPaths[0], books + QStringLiteral("/Reply.bk"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Reply - Message Book"));
    EXPECT_FALSE(frmMBook0::peek() == nullptr);
}

TEST_F(BookReceiverTest, OnlyATextThatBeginsWithTheMarkerIsACommand)
{
    SharedState &s = shared();
    frmMBook &w = open(0, {});
    s.BookPaths[5] = writeBook("Other.bk");
    // The marker is not at the start of the text, so this is plain text for the combo and no
    // command runs.
    const QString inside = QStringLiteral("x") + PartMarker + QStringLiteral("R");
    w.setChannelText(inside);
    EXPECT_EQ(w.cboRemailer->currentText(), inside);
    EXPECT_EQ(s.BookPaths[0], books + QStringLiteral("/Blank.bk"));

    // A book whose remailer line holds the marker and "R" loads without acting on it.
    QFile::copy(QStringLiteral(TEST_DATA_DIR "/messagebook/fixtures/remailer_line_with_marker.bk"),
                books + QStringLiteral("/Marked.bk"));
    frmMBook &other = open(1, books + QStringLiteral("/Marked.bk"));
    // Text read from a book file goes into the combo as it stands, even when it starts with the
    // marker and "R"; no reload follows.
    EXPECT_EQ(other.cboRemailer->currentText(), PartMarker + QStringLiteral("Ralpha"));
    EXPECT_EQ(s.BookPaths[1], books + QStringLiteral("/Marked.bk"));
    // The hand-over is still waiting, which shows no reload took place.
    EXPECT_EQ(s.BookPaths[5], books + QStringLiteral("/Other.bk"));
    EXPECT_EQ(other.txtMessage->Text(), QStringLiteral("body"));
}

TEST_F(BookWindowTest, LayoutWaitsForTheFirstActivationAndKeepsAMinimumSize)
{
    // Created with get() and not opened, so no first activation has run and Form_Resize does no
    // layout.
    frmMBook &w = frmMBook0::get();
    w.resize(100, 100);
    w.Form_Resize();
    EXPECT_EQ(w.size(), QSize(100, 100)); // not yet activated: no layout
    // The form tag gives Form_Activate its slot; after it, a resize below the minimum is pushed
    // back up to the minimum converted from twips to pixels.
    w.setFormTag(QStringLiteral("0"));
    w.Form_Activate();
    w.resize(100, 100);
    w.Form_Resize();
    EXPECT_GE(w.width(), toPixels(4788));
    EXPECT_GE(w.height(), toPixels(5484));
}
