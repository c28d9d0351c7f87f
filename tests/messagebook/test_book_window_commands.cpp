// The book window's file commands offscreen: saving under the same and a
// new name, reloading, naming, autonaming and the three loads, with their
// questions, refusals and failures.
#include "beep.h"
#include "book_file.h"
#include "book_sample.h"
#include "book_window_setup.h"
#include "frm_mbook.h"
#include "scripted_dialogs.h"
#include "shared_state.h"
#include "temp_folder.h"

#include <QApplication>
#include <QMenuBar>
#include <QDir>
#include <QFileInfo>
#include <QTest>
#include <gtest/gtest.h>

using namespace morvel;
using test::scriptedDialogs;

namespace {

// Each override is empty, so the book window can call back into the main window without anything
// reacting, and no test here checks what it is asked.
struct QuietMain : MainWindowLink {
    void showMainWindow() override {}
    void OpenBookFile(const QString &, bool) override {}
    void setBookMenuEntry(bool, int, const QString &, bool) override {}
    void refreshBookLists() override {}
    void requestDecryptSession(quint8, quint8) override {}
};

// Each test gets a fresh temporary folder and freshly set up book windows, and the fixture's main
// link is what those windows report to.
class BookCommandsTest : public test::DialogTest {
protected:
    test::TempFolder d;
    QuietMain main;
    QString books;

    void SetUp() override
    {
        // The returned folder is the books folder that book() builds its paths in.
        books = test::setUpBookWindows(d, main);
        shared().Settings[SetWorkPath] = QStringLiteral("/work");
    }
    void TearDown() override
    {
        // Both windows are unloaded and the deferred deletions are flushed, so the old windows are
        // gone before the links are cleared and the next test opens new ones.
        frmMBook0::unload();
        frmMBook1::unload();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        windowLinks().clear();
        test::DialogTest::TearDown();
    }
    frmMBook &open(int n, const QString &path) { return test::openBookWindow(n, path); }
    // A book with the given text, out of Mix mode.
    QString writeBook(const QString &name, const QString &text)
    {
        MessageBook b = test::sampleBook();
        b.mix = false;
        b[BookField::Text] = text;
        // A fixed version string and date make the file's bytes the same on every run; the
        // returned value is the written path, which the tests open and compare against.
        return d.write("Books/" + name, formatBook(b, QStringLiteral("1.3.6"), QDate(2026, 12, 12)));
    }
    QString book(const char *name) const { return books + u'/' + QLatin1String(name); }
    static QString fileText(const QString &path)
    {
        QFile f(path);
        // A file that cannot be opened reads as an empty string, so a missing file fails the
        // contains checks instead of stopping the test.
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    static QString status(const frmMBook &w) { return w.barStat->currentMessage(); }
};

// The expected order has Window and Help as the last two of the six top-level menus.
TEST_F(BookCommandsTest, MenusInTheirOrderWithWindowAndHelpLast)
{
    frmMBook &w = open(0, book("Mine.bk"));
    QStringList menus;
    for (QAction *a : w.menuBar()->actions())
        menus << a->text();
    EXPECT_EQ(menus, (QStringList{"&File", "&Edit", "&Book", "&Tools", "&Window", "&Help"}));
}

TEST_F(BookCommandsTest, SaveWritesTheOwnBookAndSaveAsCutsTheExtension)
{
    frmMBook &w = open(0, book("Mine.bk"));
    w.txtMessage->setText(QStringLiteral("hello"));
    // Plain Save writes to the window's own path, and its status message puts the path in quotes.
    w.cmdSaveBook_Click();
    EXPECT_EQ(status(w), QStringLiteral("Message book '") + book("Mine.bk") + QStringLiteral("' saved."));
    EXPECT_TRUE(fileText(book("Mine.bk")).contains(QStringLiteral("hello")));

    // Cancel changes nothing.
    scriptedDialogs().expectSaveFile(std::nullopt, QStringLiteral("Save Message Book"));
    // A cancelled save dialog leaves the window's path in shared state as it was.
    w.cmdSaveAsBook_Click();
    EXPECT_EQ(shared().BookPaths[0], book("Mine.bk"));

    // The chosen name "Notes.text" is expected to be written as "Notes.tex", with the extension
    // cut to three letters, and the window takes that path.
    scriptedDialogs().expectSaveFile(book("Notes.text"));
    w.cmdSaveAsBook_Click();
    EXPECT_TRUE(QFileInfo::exists(book("Notes.tex")));
    EXPECT_FALSE(QFileInfo::exists(book("Notes.text")));
    EXPECT_EQ(shared().BookPaths[0], book("Notes.tex"));
    // Unlike plain Save, the Save As message gives the path without quotes.
    EXPECT_EQ(status(w), QStringLiteral("Message book ") + book("Notes.tex") + QStringLiteral(" saved."));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Notes.tex - Replay Book"));
}

// A book holds the letter in clear: a copy that others could read is its
// owner's alone once saved.
TEST_F(BookCommandsTest, SavingABookOthersCouldReadMakesItTheOwnersAlone)
{
    const QString path = writeBook("Copied.bk", "a letter in clear");
    // Before the save the file is readable by group and others as well as by the owner.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    frmMBook &w = open(0, path);
    w.txtMessage->setText(QStringLiteral("changed"));
    // The click goes through the real button rather than calling the handler directly.
    QTest::mouseClick(w.cmdSaveBook, Qt::LeftButton);
    EXPECT_TRUE(fileText(path).contains(QStringLiteral("changed")));
    // The mask 0x7077 keeps the owner, group and other bits and leaves out the separate user bits;
    // a file that was 0x6044 must come out as exactly 0x6000, readable and writable by the owner
    // only.
    EXPECT_EQ(QFile::permissions(path).toInt() & 0x7077, 0x6000); // rw for the owner alone
}

TEST_F(BookCommandsTest, SaveAsAName)
{
    frmMBook &w = open(0, book("Mine.bk"));
    // Abort on a name with a blank: nothing written.
    scriptedDialogs().expectSaveFile(book("My Book.bk")).expectMsgBox(QStringLiteral("Invalid Pathname"), vbAbort);
    w.cmdSaveAsBook_Click();
    // The box offers Abort, Retry and Ignore, and its default is the second button, Retry.
    EXPECT_EQ(scriptedDialogs().last().style, vbAbortRetryIgnore | vbExclamation | vbDefaultButton2);
    EXPECT_FALSE(QFileInfo::exists(book("My Book.bk")));
    EXPECT_EQ(shared().BookPaths[0], book("Mine.bk"));

    // Retry offers the name again; the second answer is valid.
    scriptedDialogs()
        .expectSaveFile(book("My Book.bk"))
        .expectMsgBox(QStringLiteral("Invalid Pathname"), vbRetry)
        .expectSaveFile(book("MyBook.bk"));
    w.cmdSaveAsBook_Click();
    // The last box shown is the second save dialog, and it is prefilled with the rejected name
    // rather than a blank one.
    const test::ShownBox &again = scriptedDialogs().shown().at(scriptedDialogs().shown().size() - 1);
    EXPECT_EQ(again.fileRequest.fileName, QStringLiteral("My Book.bk"));
    EXPECT_EQ(again.fileRequest.title, QStringLiteral("Save Message Book"));
    EXPECT_EQ(shared().BookPaths[0], book("MyBook.bk"));
    EXPECT_TRUE(QFileInfo::exists(book("MyBook.bk")));

    // Ignore uses the name.
    scriptedDialogs().expectSaveFile(book("My Book.bk")).expectMsgBox(QStringLiteral("Invalid Pathname"), vbIgnore);
    w.cmdSaveAsBook_Click();
    EXPECT_EQ(shared().BookPaths[0], book("My Book.bk"));
    EXPECT_TRUE(QFileInfo::exists(book("My Book.bk")));
}

TEST_F(BookCommandsTest, SaveAsRefusesTheOtherWindowsNameAndLeavesTemplates)
{
    frmMBook &w = open(0, book("Mine.bk"));
    // Only the other window's path in shared state is set; window 1 is never opened.
    shared().BookPaths[1] = book("Other.bk");
    // "OTHER.bk" differs from "Other.bk" only in case and is still refused, so the name clash is
    // found regardless of case.
    scriptedDialogs().expectSaveFile(book("OTHER.bk")).expectMsgBox(QStringLiteral("same name as another"), vbOK);
    w.cmdSaveAsBook_Click();
    EXPECT_EQ(scriptedDialogs().last().title, QStringLiteral("Save Error"));
    EXPECT_FALSE(QFileInfo::exists(book("OTHER.bk")));
    EXPECT_EQ(shared().BookPaths[0], book("Mine.bk"));

    // Saved as a template, the window goes on under the template's book name.
    shared().BookPaths[1] = book("Plan.bk");
    // Because the other window's path is Plan.bk, the window is expected to continue as Plan1.bk
    // rather than Plan.bk once the template is written.
    scriptedDialogs().expectSaveFile(book("Plan.tbk"));
    w.cmdSaveAsBook_Click();
    EXPECT_TRUE(QFileInfo::exists(book("Plan.tbk")));
    EXPECT_EQ(status(w), QStringLiteral("Template ") + book("Plan.tbk") + QStringLiteral(" saved."));
    EXPECT_EQ(shared().BookPaths[0], book("Plan1.bk"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Plan1 - Message Book"));
}

TEST_F(BookCommandsTest, FailedWritesAreNotReportedAsSaved)
{
    // The window is opened on a path inside a folder that is deleted next, so every later write to
    // that folder fails.
    const QString gone = d.mkdir("Gone");
    frmMBook &w = open(0, gone + QStringLiteral("/Lost.bk"));
    QDir(gone).removeRecursively();
    scriptedDialogs().expectMsgBox(QStringLiteral("An error occurred writing message book"), vbOK);
    // SaveOwnBook reports the failure through its return value as well as through the Write Error
    // box.
    EXPECT_FALSE(w.SaveOwnBook());
    EXPECT_EQ(scriptedDialogs().last().title, QStringLiteral("Write Error"));
    EXPECT_FALSE(status(w).contains(u"saved"));

    // Clearing the bar ensures that any "saved" message found later could only have come from the
    // Save As attempt.
    w.barStat->clearMessage();
    scriptedDialogs()
        .expectSaveFile(gone + QStringLiteral("/Other.bk"))
        .expectMsgBox(QStringLiteral("An error occurred writing message book"), vbOK);
    w.cmdSaveAsBook_Click();
    EXPECT_FALSE(status(w).contains(u"saved"));
    // A Save As whose write fails leaves the window on its old path.
    EXPECT_EQ(shared().BookPaths[0], gone + QStringLiteral("/Lost.bk"));
}

TEST_F(BookCommandsTest, NamingCommands)
{
    frmMBook &w = open(0, book("Mine.bk"));
    // Name As: an answer without extension gets the book's, in the book's folder.
    scriptedDialogs().expectInputBox(QStringLiteral("Enter new name for this book:"), QStringLiteral("Letter"));
    // Reload entry 1 renames the window's book: the prompt offers the base name without its
    // extension, and the answer "Letter" becomes Letter.bk in the same folder.
    w.mnuReload_Click(1);
    EXPECT_EQ(scriptedDialogs().last().title, QStringLiteral("Name Book ") + book("Mine.bk") + QStringLiteral(" As"));
    EXPECT_EQ(scriptedDialogs().last().defaultText, QStringLiteral("Mine"));
    EXPECT_EQ(shared().BookPaths[0], book("Letter.bk"));
    EXPECT_EQ(status(w), QStringLiteral("Message Book named ") + book("Letter.bk"));
    EXPECT_FALSE(QFileInfo::exists(book("Letter.bk"))); // renamed, not written

    // A template extension in the answer is replaced, so "Plan.tbk" names the book Plan.bk.
    scriptedDialogs().expectInputBox(QStringLiteral("Enter new name"), QStringLiteral("Plan.tbk"));
    w.mnuReload_Click(1);
    EXPECT_EQ(shared().BookPaths[0], book("Plan.bk"));

    // Retry asks again; Cancel ends.
    scriptedDialogs()
        .expectInputBox(QStringLiteral("Enter new name"), QStringLiteral("a b"))
        .expectMsgBox(QStringLiteral("Invalid Pathname"), vbRetry)
        .expectInputBox(QStringLiteral("Enter new name"), std::nullopt);
    // The blank in "a b" is refused, Retry asks again, and cancelling the second prompt keeps
    // Plan.bk.
    w.mnuReload_Click(1);
    EXPECT_EQ(shared().BookPaths[0], book("Plan.bk"));

    // Autoname: a free name that no file holds stays, with a beep.
    const int beeps = beepCount();
    // Reload entry 2 autonames the book. While no Plan.bk file exists, the name is already free,
    // so it is kept and the only result is a beep.
    w.mnuReload_Click(2);
    EXPECT_EQ(beepCount(), beeps + 1);
    EXPECT_EQ(shared().BookPaths[0], book("Plan.bk"));
    // Once the file exists, the first free numbered name.
    d.write("Books/Plan.bk", "x");
    d.write("Books/Plan1.bk", "x");
    w.mnuReload_Click(2);
    // With Plan.bk and Plan1.bk both on disk, the numbered names are tried in order and Plan2.bk
    // is the first that is free.
    EXPECT_EQ(shared().BookPaths[0], book("Plan2.bk"));
    EXPECT_EQ(status(w), QStringLiteral("Message Book ") + book("Plan.bk") + QStringLiteral(" autonamed ") +
                             book("Plan2.bk"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Plan2 - Message Book"));
}

TEST_F(BookCommandsTest, ReloadAsksBeforeDiscardingChanges)
{
    const QString mine = writeBook("Mine.bk", QStringLiteral("stored"));
    frmMBook &w = open(0, mine);
    // With this option set to "1", a reload or load over edited text asks before going ahead.
    shared().Options[5] = QStringLiteral("1");
    w.txtMessage->setText(QStringLiteral("changed text"));
    scriptedDialogs().expectMsgBox(QStringLiteral("Discard changes?"), vbCancel);
    // Answering Cancel keeps the edited text in the box.
    w.mnuReload_Click(0);
    // The title names the file only, without its folder.
    EXPECT_EQ(scriptedDialogs().last().title, QStringLiteral("Confirm Reload Mine.bk"));
    EXPECT_EQ(w.txtMessage->Text(), QStringLiteral("changed text"));

    scriptedDialogs().expectMsgBox(QStringLiteral("Discard changes?"), vbOK);
    w.mnuReload_Click(0);
    EXPECT_TRUE(w.txtMessage->Text().startsWith(u"stored"));
    EXPECT_EQ(status(w), QStringLiteral("Message Book ") + mine + QStringLiteral(" loaded."));

    // Without the option no question is asked.
    shared().Options[5] = QStringLiteral("0");
    w.txtMessage->setText(QStringLiteral("changed again"));
    w.mnuReload_Click(0);
    EXPECT_TRUE(w.txtMessage->Text().startsWith(u"stored"));

    // Once the file is gone, a reload reports it as not found in a File Not Found box.
    QFile::remove(mine);
    scriptedDialogs().expectMsgBox(QStringLiteral("Message Book ") + mine + QStringLiteral(" was not found."), vbOK);
    w.mnuReload_Click(0);
    EXPECT_EQ(scriptedDialogs().last().title, QStringLiteral("File Not Found"));
}

TEST_F(BookCommandsTest, LoadAsksToSaveFirst)
{
    const QString other = writeBook("Other.bk", QStringLiteral("other text"));
    const QString mine = writeBook("Mine.bk", QStringLiteral("mine"));
    frmMBook &w = open(0, mine);
    shared().Options[5] = QStringLiteral("1");

    w.txtMessage->setText(QStringLiteral("edited"));
    scriptedDialogs().expectMsgBox(QStringLiteral("Save book?"), vbCancel);
    // Cancel on the save question stops the load before any open dialog is shown.
    w.OpenBook(0);
    EXPECT_EQ(scriptedDialogs().last().title, QStringLiteral("Save Changes to Mine.bk ?"));
    EXPECT_EQ(w.txtMessage->Text(), QStringLiteral("edited"));

    // No: loaded without saving.
    scriptedDialogs().expectMsgBox(QStringLiteral("Save book?"), vbNo).expectOpenFile(other, QStringLiteral("Open"));
    w.OpenBook(0);
    // Answering No loads the other book and leaves Mine.bk on disk with its old text, not the
    // edit.
    EXPECT_TRUE(fileText(mine).contains(QStringLiteral("mine")));
    EXPECT_EQ(shared().BookPaths[0], other);
    EXPECT_EQ(status(w), QStringLiteral("Message Book ") + other + QStringLiteral(" loaded."));

    // Yes: saved first, then loaded.
    w.txtMessage->setText(QStringLiteral("other edited"));
    scriptedDialogs().expectMsgBox(QStringLiteral("Save book?"), vbYes).expectOpenFile(mine);
    // Answering Yes writes the edit to the current book, Other.bk, before Mine.bk is opened in its
    // place.
    w.cmdLoadBook_Click(0);
    EXPECT_TRUE(fileText(other).contains(QStringLiteral("other edited")));
    EXPECT_EQ(shared().BookPaths[0], mine);
    EXPECT_TRUE(w.txtMessage->Text().startsWith(u"mine"));
}

TEST_F(BookCommandsTest, LoadDefaultMissingAndForeignFiles)
{
    const QString mine = writeBook("Mine.bk", QStringLiteral("mine"));
    frmMBook &w = open(0, mine);
    const QString tbk = writeBook("Default.tbk", QStringLiteral("template text"));
    // Load entry 2 takes Default.tbk from the books folder, and the window continues under the
    // book name Default.bk.
    w.mnuLoad_Click(2);
    EXPECT_EQ(shared().BookPaths[0], book("Default.bk"));
    EXPECT_EQ(status(w), QStringLiteral("Template ") + tbk + QStringLiteral(" loaded as ") + book("Default.bk"));
    EXPECT_TRUE(w.txtMessage->Text().startsWith(u"template text"));

    scriptedDialogs().expectOpenFile(book("Nowhere.bk")).expectMsgBox(QStringLiteral("book file was not found"), vbOK);
    // A chosen file that does not exist is reported, and the window keeps its path.
    w.OpenBook(0);
    EXPECT_EQ(shared().BookPaths[0], book("Default.bk"));

    // The file has the book extension but not a book's content, so it is refused as not a Message
    // Book.
    const QString foreign = d.write("Books/Notes.bk", "just notes\r\n");
    scriptedDialogs().expectOpenFile(foreign).expectMsgBox(QStringLiteral("is not a Message Book"), vbOK);
    w.OpenBook(0);
    EXPECT_EQ(shared().BookPaths[0], book("Default.bk"));
    EXPECT_TRUE(w.txtMessage->Text().startsWith(u"template text"));
    // After the refused loads the status bar is empty, although the template load had put a
    // message there.
    EXPECT_TRUE(status(w).isEmpty());

    // Load Template offers the template filter.
    scriptedDialogs().expectOpenFile(std::nullopt);
    w.OpenBook(1);
    // Filter index 2 is the template filter, the one Load Template asks for.
    EXPECT_EQ(scriptedDialogs().last().fileRequest.filterIndex, 2);
}

TEST_F(BookCommandsTest, AFileTheOtherWindowHoldsIsShownThere)
{
    const QString mine = writeBook("Mine.bk", QStringLiteral("mine"));
    const QString other = writeBook("Other.bk", QStringLiteral("other"));
    frmMBook &w = open(0, mine);
    frmMBook &w1 = open(1, other);
    // Window 1 is hidden first so that the test can see it being shown again.
    w1.hide();
    scriptedDialogs().expectOpenFile(other);
    w.OpenBook(0);
    // Choosing the file that window 1 holds brings window 1 up instead of loading the file a
    // second time, and window 0 keeps its own book and text.
    EXPECT_TRUE(w1.isVisible());
    EXPECT_EQ(shared().BookPaths[0], mine);
    EXPECT_TRUE(w.txtMessage->Text().startsWith(u"mine"));
}

} // namespace
