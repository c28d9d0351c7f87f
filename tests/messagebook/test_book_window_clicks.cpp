// The message book window driven by real input: its tool tips with the
// option on and off, the captions of its book buttons, a failed reload of a
// handed-over book, and a click on each button and menu with the effect of
// its handler checked.
#include "book_file.h"
#include "book_sample.h"
#include "book_window_setup.h"
#include "frm_mbook.h"
#include "linked_windows_double.h"
#include "main_window_double.h"
#include "real_input.h"
#include "scripted_dialogs.h"
#include "shared_state.h"
#include "temp_folder.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTest>
#include <gtest/gtest.h>

using namespace morvel;
using namespace morvel::test;

namespace {

// Tests of the slot 0 message book window driven by real keyboard and mouse input. Each test sets
// the tool-tip option, opens the window through openBookWindow and shows it so clicks and key
// presses reach its widgets. Dialogs are answered from the scriptedDialogs queue; other windows
// are LinkedWindowDoubles and the main window is a MainWindowDouble, and both count how often they
// are shown. The tests check the effect of each handler on widgets, files on disk and the shared
// state (BookPaths, Options).
class BookWindowClicks : public DialogTest {
protected:
    TempFolder d;
    MainWindowDouble main;
    QString books;

    void SetUp() override
    {
        books = setUpBookWindows(d, main);
        // A real folder, not a fixed string, because the buttons run handlers that may touch the
        // work path.
        shared().Settings[SetWorkPath] = d.mkdir("work");
    }
    void TearDown() override
    {
        frmMBook0::unload();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        windowLinks().clear();
        DialogTest::TearDown();
    }
    // Options[0] is read when the window opens, so ToolTipsOnly unloads and reopens to switch the
    // tips off.
    frmMBook &open(const QString &tips)
    {
        shared().Options[0] = tips;
        frmMBook &w = openBookWindow(0, {});
        EXPECT_TRUE(showForInput(w));
        return w;
    }
    // tab counts from 1, tabRect from 0; the click lands on the centre of the tab.
    void clickTab(frmMBook &w, int tab) { click(w.tabMB, Qt::LeftButton, {}, w.tabMB->tabRect(tab - 1).center()); }
};

// The "&Save" button (Save As) offers the book's name without its extension
// and the Message Books filter; taken as offered, it writes the book the
// window holds, in the case that file has on disk.
TEST_F(BookWindowClicks, SaveAsTakenAsOfferedWritesTheBookItHolds)
{
    MessageBook book = sampleBook();
    book.mix = false;
    // mix is off so no Mixmaster box is raised when the book loads.
    const QString held = d.write("Books/Default.bk", formatBook(book, QStringLiteral("1.3.6"), QDate(2026, 12, 12)));
    shared().Options[0] = QStringLiteral("0");
    frmMBook &w = openBookWindow(0, held);
    ASSERT_TRUE(showForInput(w));
    ASSERT_EQ(w.windowTitle(), QStringLiteral("Default - Message Book"));
    w.txtMessage->setFocus();
    // Typed text is a change that only a save writes to disk, so finding it in the file proves the
    // write.
    QTest::keyClicks(w.txtMessage, QStringLiteral("typed words"));
    // Return in the dialog: the name and filter it offers.
    scriptedDialogs().expectSaveFile(books + QStringLiteral("/Default"), QStringLiteral("Save Message Book"));
    QTest::keyClick(w.txtMessage, Qt::Key_S, Qt::AltModifier);
    // The access key presses the button as a click does, a moment later.
    ASSERT_TRUE(waitForEvents([] { return scriptedDialogs().shown().size() == 1; }, 2000));
    const FileDialogRequest offered = scriptedDialogs().last().fileRequest;
    EXPECT_EQ(offered.fileName, QStringLiteral("Default"));
    // filterIndex counts from 1, so the list entry at filterIndex - 1 must be the Message Books
    // filter.
    EXPECT_TRUE(parseDialogFilter(offered.filter).value(offered.filterIndex - 1).first.startsWith(
        QStringLiteral("Message Books (*.BK)")));
    EXPECT_TRUE(d.read("Books/Default.bk").contains("typed words"));
    // No second file is created: the answer maps back to the existing Default.bk, and path and
    // caption stay the same.
    EXPECT_EQ(QDir(books).entryList(QDir::Files), QStringList{QStringLiteral("Default.bk")});
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Default - Message Book"));
    EXPECT_EQ(shared().BookPaths[0], held);
}

TEST_F(BookWindowClicks, ToolTipsOnlyWithTheOptionAndAsWritten)
{
    frmMBook &w = open(QStringLiteral("1"));
    const std::pair<QWidget *, const char *> table[] = {
        {w.cmdAddress, "Addresses"},
        {w.cboTo[0], "Enter recipient's address(s)"},
        {w.cboTo[1], "Enter CC (carbon copy) addresses here"},
        {w.cboTo[2], "Enter Bcc (blind carbon copy) addresses here"},
        {w.cmdSearch[0], "Search for Address"},
        {w.cmdAddTo[0], "Concatenate addresses"},
        {w.cboNymCommand, "Enter Nym-Commands for this nym message, if any"},
        {w.cboFrom, "If sending a message from your nym account, enter your full nym address -or- leave blank for "
                    "anonymous"},
        {w.txtSubject, "The final Subject of the message (valid for nym message and anonymous)"},
        {w.cboHeader[1], "Choose an additional header"},
        {w.cboHeaderValue[0], "Header's text"},
        {w.cboRemHead[1], "Choose an additional header for this remailer"},
        {w.cboRemHeadVal[0], "Header's text"},
        {w.cmdSign[1], "Sign with nym account ID - Press twice to Select Key"},
        {w.cmdEncrypt[0], "Encrypt to addressee - Press twice to Select Key"},
        {w.cboEncrypt[1], "What PGP UserID(s) should the attachment be encrypted to? (optional)"},
        {w.cboSign[0], "What PGP UserID should the message body be signed with? (optional)"},
        {w.cboRemailer, "Choose a remailer"},
        {w.cmdRemailerAdd[0], "Add this remailer to remailer chain"},
        {w.cmdRemailerAdd[1], "Update entry"},
        {w.cmdRemailerRemove, "Remove selected remailer from chain"},
        {w.cmdRemailerClear, "Clear all remailers from chain"},
        {w.lstRemailers, "The remailers this message will be chained through"},
        {w.cmdRunBook, "Create mail message files"},
        {w.cmdAndSend, "Create mail message files and send message"},
        {w.cmdSend, "Send mail message (Must Run first)"},
        {w.cmdView, "Open View Mail Window - or - Open Mail Queue Window"},
        {w.chkMix, "Toggle Mixmaster/Cypherpunk remailers"},
        {w.cmdStats, "Open the remailer statistics book"},
        {w.cmdClearBook, "Clear this message book and reset default settings"},
        {w.cmdLoadBook[1], "Open a Message Template in this window"},
        {w.cmdLoadBook[0], "Load a Message Book into this window"},
        {w.cmdSaveBook, "Save this book"},
        {w.cmdSaveAsBook, "Save this book as..."},
        {w.chkReplay, "Save a replay file when running"},
        {w.chkMin, "Minimize run window"},
        {w.chkDiag, "Enable diagnostic mode when running"},
        {w.txtHeaders, "Add extra headers for your message here"},
        {w.txtAttach, "Enter an attachment's pathname (You must then press Add Attachment to add it to the list)"},
        {w.cboEncode, "How should the attachment be encoded?"},
        {w.cmdAttachAdd[0], "Add the attachment specified above to this message"},
        {w.cmdAttachAdd[1], "Update entry"},
        {w.cmdAttachRemove, "Remove the selected attachment from this message"},
        {w.cmdAttachClear, "Clear all attachments"},
        {w.lstAttach, "The attachments which will be sent with this message"},
        {w.cboArchiveFile, "What file should the text of this message be archived to? (optional)"},
        {w.cboArchiveFolder, "What mail folder should the text of this message be archived to? (optional)"},
        {w.cboArchiveEncrypt, "When archiving, what PGP UserID should this message be encrypted with? (optional)"},
        {w.cboWorkWork, "The work path for temporary files (choose a short name, such as c:\\tmp)"},
        {w.cboMailpath, "The path where mail message files should be written (Normally same as book's path - leave "
                        "blank for automatic)"},
        {w.barStat, "Click here for current status, or to cancel sending mail"},
        {w.chk8Bit, "If the text of your message includes international characters, check this box"},
    };
    for (const auto &[widget, tip] : table)
        EXPECT_EQ(widget->toolTip(), QString::fromUtf8(tip)) << tip;

    // The book buttons: "S" saves, "&Save" saves under another name.
    EXPECT_EQ(w.cmdSaveBook->text(), QStringLiteral("S"));
    EXPECT_EQ(w.cmdSaveAsBook->text(), QStringLiteral("&Save"));
    EXPECT_EQ(w.cmdLoadBook[0]->text(), QStringLiteral("Load"));
    EXPECT_EQ(w.cmdLoadBook[1]->text(), QStringLiteral("T"));
    // Only one push button reads "Save" once ampersands are removed, so the labels cannot be
    // confused.
    int saves = 0;
    for (const QPushButton *b : w.findChildren<QPushButton *>())
        if (QString(b->text()).remove(u'&') == u"Save")
            ++saves;
    EXPECT_EQ(saves, 1);

    // With the option off, no control has a tip.
    frmMBook0::unload();
    frmMBook &off = open(QStringLiteral("0"));
    // Every child widget is checked, not only the table above, so a tip set anywhere else fails
    // the test.
    for (const QWidget *widget : off.findChildren<QWidget *>())
        EXPECT_TRUE(widget->toolTip().isEmpty()) << widget->metaObject()->className() << " "
                                                 << widget->toolTip().toStdString();
}

TEST_F(BookWindowClicks, AReloadOfAMissingBookReportsALoadError)
{
    frmMBook &w = open(QStringLiteral("0"));
    // A hand-over naming a file that does not exist.
    shared().BookPaths[5] = books + QStringLiteral("/Gone.bk");
    scriptedDialogs().expectMsgBox(QStringLiteral("Book Window Load Error"), vbOK);
    windowLinks().sendCommand(WindowKind::MessageBook0, u'R');
    // The box text joins its lines with "\r", and the box uses the critical style.
    EXPECT_EQ(scriptedDialogs().last().text,
              QStringLiteral("An error has occurred.\rFile not found: ") + books + QStringLiteral("/Gone.bk"));
    EXPECT_EQ(scriptedDialogs().last().style, vbCritical);
    // The window keeps its own book.
    EXPECT_EQ(shared().BookPaths[0], books + QStringLiteral("/Blank.bk"));
    // The failed hand-over is cleared, so it does not come back on a later reload.
    EXPECT_TRUE(shared().BookPaths[5].isEmpty());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Blank - Message Book"));
}

TEST_F(BookWindowClicks, EveryButtonAndMenuAnswersTheUser)
{
    SharedState &s = shared();
    // Each double counts its shows, so a click on the matching button should raise its count to 1.
    LinkedWindowDoubles doubles{{WindowKind::Addresses, "adds"}, {WindowKind::Stats, "stats"},
                                {WindowKind::Viewer, "viewer"}};
    // The Window menu's first action shows this main window double, checked at the end.
    windowLinks().setMainWindow(&main);
    s.AddressList[0] = QStringLiteral("Alice <alice@example.org>");
    // One address before the end marker, so the search below has exactly one match.
    s.AddressList[1] = AddressListEnd;
    frmMBook &w = open(QStringLiteral("0"));

    // The message tab: the address tools and the remailer chain.
    clickTab(w, 1);
    w.cboTo[0]->setEditText(QStringLiteral("alice"));
    // The search completes "alice" to the single matching address-list entry.
    click(w.cmdSearch[0]);
    EXPECT_EQ(w.cboTo[0]->currentText(), QStringLiteral("Alice <alice@example.org>"));
    click(w.cmdAddTo[0]);
    EXPECT_TRUE(w.cboTo[0]->currentText().contains(QStringLiteral("alice@example.org")));
    w.cboRemailer->setEditText(QStringLiteral("alpha"));
    click(w.cmdRemailerAdd[0]);
    // The list item holds more than the name, so only its first five characters are compared.
    EXPECT_EQ(w.lstRemailers->item(0)->text().left(5), QStringLiteral("alpha"));
    click(w.cmdRemailerClear);
    // Clearing the chain leaves the single empty entry, not an empty list.
    EXPECT_TRUE(w.lstRemailers->item(0)->text().isEmpty());

    // The extra tab: attachments and headers.
    clickTab(w, 2);
    const QString file = d.write("a.txt", "attached");
    w.txtAttach->setText(file);
    click(w.cmdAttachAdd[0]);
    EXPECT_TRUE(w.lstAttach->item(0)->text().contains(QStringLiteral("a.txt")));
    click(w.cmdAttachClear);
    EXPECT_TRUE(w.lstAttach->item(0)->text().isEmpty());
    // The browse dialog is answered with the attachment's path, which then lands in txtAttach.
    scriptedDialogs().expectOpenFile(file, QStringLiteral("Open Attachment"));
    click(w.cmdABrowse);
    EXPECT_EQ(w.txtAttach->text(), file);
    w.txtHeaders->setPlainText(QStringLiteral("X-A: b"));
    click(w.cmdHeaderClear);
    EXPECT_TRUE(w.txtHeaders->toPlainText().isEmpty());
    clickTab(w, 1);

    // The bottom row: book commands and the other windows.
    click(w.cmdSaveBook);
    EXPECT_TRUE(QFileInfo::exists(books + QStringLiteral("/Blank.bk")));
    // Save As and both Load buttons get a file dialog answered with no file; these clicks must
    // only go through their dialogs.
    scriptedDialogs().expectSaveFile(std::nullopt);
    click(w.cmdSaveAsBook);
    scriptedDialogs().expectOpenFile(std::nullopt);
    click(w.cmdLoadBook[0]);
    scriptedDialogs().expectOpenFile(std::nullopt);
    click(w.cmdLoadBook[1]);
    w.txtMessage->setText(QStringLiteral("some text"));
    click(w.cmdClearBook);
    EXPECT_TRUE(w.txtMessage->Text().isEmpty());
    click(w.cmdAddress);
    EXPECT_EQ(doubles[WindowKind::Addresses].shows, 1);
    click(w.cmdStats);
    EXPECT_EQ(doubles[WindowKind::Stats].shows, 1);
    click(w.cmdView);
    EXPECT_EQ(doubles[WindowKind::Viewer].shows, 1);
    // With no chain the book needs no run; Run and Send sends at once and is
    // refused without a recipient; Send finds no mail files of a run.
    w.cboTo[0]->setEditText(QString());
    // With no remailer chain, Run has nothing to build and the status bar says so.
    click(w.cmdRunBook);
    EXPECT_EQ(w.barStat->currentMessage(),
              QStringLiteral("This message book does not need to be run.  Press &Send to send."));
    scriptedDialogs().expectMsgBox(QStringLiteral("The To header must contain an address."), vbOK);
    click(w.cmdAndSend);
    // Send looks for the mail files of a run; none exist, so the box names the missing files.
    scriptedDialogs().expectMsgBox(QStringLiteral("were not found in"), vbOK);
    click(w.cmdSend);
    // Each check box flips on a real click, whatever its starting state.
    for (QCheckBox *box : {w.chkReplay, w.chkMin, w.chkDiag}) {
        const bool was = box->isChecked();
        clickBox(box);
        EXPECT_NE(box->isChecked(), was) << box->text().toStdString();
    }

    // Every menu opens.
    for (QMenu *menu : {w.mnuFile, w.mnuEdit, w.mnuRun, w.mnuTools, w.mnuWindow, w.mnuHelp}) {
        ASSERT_TRUE(openMenu(w.menuBar(), menu)) << menu->title().toStdString();
        closePopups();
    }
    // The Window menu's first entry brings up the main window.
    ASSERT_TRUE(chooseFromMenuBar(w.menuBar(), w.mnuWindow, w.mnuWindow->actions().value(0)));
    EXPECT_EQ(main.shows, 1);
}

} // namespace
