// The nym book window's life: a new book, opening on first activation,
// save, save as, reload, close and unload, tool tips, and the Window menu.
#include "nym_book_sample.h"
#include "nym_book_window_fixture.h"

#include "linked_windows_double.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include "text_file.h"

using namespace morvel;
using namespace morvel::test;

namespace {
// Reads a whole file as raw bytes; a missing or unopenable file gives an empty array, so a byte
// comparison against it simply fails.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Serialises the populated sample book with the golden version and date, giving the fixed byte
// image that tests write to disk and later compare against.
QByteArray populatedBytes()
{
    return nymBookBytes(populatedNymBook(), false, GoldenVersion, GoldenDate);
}
} // namespace

// Adds nothing of its own; each test uses the base fixture's temporary folder, shared state,
// recording main window and scripted dialogs.
class NymBookLifecycle : public NymBookWindowTest {};

TEST_F(NymBookLifecycle, ANewWindowIsBlankWithoutReadingAndSaveWritesBlankNbk)
{
    frmNBook0 &w = open();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Blank - Nym Book"));
    EXPECT_EQ(shared().NymBookPaths[0], books(QStringLiteral("Blank.nbk")));
    EXPECT_EQ(main.menuLog, QStringList{"Blank.nbk|shown"});
    // The block chooser holds twenty entries, one per reply block slot, even for a blank book.
    EXPECT_EQ(w.cboBlock->count(), 20);
    EXPECT_EQ(w.lstRemailers->count(), 2); // Nym-Server and the empty line
    EXPECT_FALSE(w.FirstActivation);

    // Saving the blank window must report it once to the main window as a refresh; reading the
    // file back shows block 1 with only Nym-Server in its chain and Active stored as "0".
    w.cmdSaveBook_Click();
    EXPECT_EQ(w.statusText(), "Nym Book '" + books(QStringLiteral("Blank.nbk")) + "' saved.");
    EXPECT_EQ(main.refreshes, 1);
    const NymBookReadResult read = readNymBookFile(books(QStringLiteral("Blank.nbk")), {}, false);
    ASSERT_EQ(read.status, NymBookReadStatus::Read);
    EXPECT_EQ(blockChain(read.book, 1), QStringList{"Nym-Server"});
    EXPECT_EQ(read.book.BlockFields[1][ColActive], QStringLiteral("0"));

    // Activating an initialised window again does nothing.
    w.txtName->setText(QStringLiteral("typed"));
    w.Form_Activate();
    // The typed name surviving and the menu log keeping its single entry show that neither the
    // controls nor the Window menu were set up a second time.
    EXPECT_EQ(w.txtName->text(), QStringLiteral("typed"));
    EXPECT_EQ(main.menuLog.size(), 1);
}

TEST_F(NymBookLifecycle, TheFirstActivationReadsTheBookIntoTheControls)
{
    const QString path = folder.write(QStringLiteral("NymBooks/Ann.nbk"), populatedBytes());
    // Opening an existing path runs the first activation, which fills the controls from the file
    // and names the title after the file's base name.
    frmNBook0 &w = open(path);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Ann - Nym Book"));
    EXPECT_EQ(w.cboFrom->currentText(), QStringLiteral("ann@nym.example"));
    EXPECT_EQ(w.txtUserID->text(), QStringLiteral("0x1A2B3C4D"));
    EXPECT_TRUE(w.chkSendKey->isChecked());
    EXPECT_FALSE(w.frameNC->isHidden());
    EXPECT_FALSE(w.frameRB->isHidden());
    EXPECT_TRUE(w.chkNymComm[0]->isChecked());
    EXPECT_EQ(w.chkNymComm[3]->checkState(), Qt::Unchecked); // greyed comes back off
    EXPECT_TRUE(w.chkReplay->isChecked());
    EXPECT_TRUE(w.chkDiag->isChecked());
    EXPECT_TRUE(w.mnuRemix->isChecked());
    EXPECT_FALSE(w.mnuQueue->isChecked());
    EXPECT_EQ(w.txtComment->text(), QStringLiteral("note: keep: this whole"));
    EXPECT_EQ(w.lstRemailers->count(), 51);
    EXPECT_EQ(w.cboBlock->itemText(0), QStringLiteral("1*"));
    EXPECT_EQ(w.cboBlock->itemText(1), QStringLiteral("2"));
    EXPECT_EQ(w.cboBlock->itemText(19), QStringLiteral("20*"));
    EXPECT_EQ(w.cboBlock->currentIndex(), 0);
    EXPECT_EQ(w.statusText(), "Nym Book " + path + " loaded.");

    // Saved unchanged, it is the book read back: Active texts with the sign
    // position of the box for the shown block.
    w.cmdSaveBook_Click();
    // The saved file is compared with a direct parse of the original bytes, as books rather than
    // as bytes, so any field that the window failed to carry through fails the test.
    const NymBookReadResult again = readNymBookFile(path, {}, false);
    ASSERT_EQ(again.status, NymBookReadStatus::Read);
    const NymBookReadResult first = parseNymBook(splitLines(QString::fromUtf8(populatedBytes())), {}, false);
    EXPECT_EQ(again.book, first.book);
}

TEST_F(NymBookLifecycle, AFailedSaveIsNeverReportedAsSaved)
{
    const QString path = folder.write(QStringLiteral("NymBooks/Ann.nbk"), populatedBytes());
    frmNBook0 &w = open(path);
    // The book's folder is gone.
    shared().NymBookPaths[0] = folder.file(QStringLiteral("gone/Ann.nbk"));
    // The status line must stay empty after the write error, so a failed write is never shown as
    // saved.
    scriptedDialogs().expectMsgBox(QStringLiteral("An error occurred writing Nym Book"), vbOK);
    w.cmdSaveBook_Click();
    EXPECT_EQ(scriptedDialogs().last().title, QStringLiteral("Write Error"));
    EXPECT_TRUE(w.statusText().isEmpty());

    // Save and Close keeps the window and its edits.
    w.txtName->setText(QStringLiteral("edited"));
    scriptedDialogs().expectMsgBox(QStringLiteral("Write Error"), vbOK);
    // With the write failing, Save and Close neither closes nor clears: the title and the edited
    // name stay and the main window gets no refresh.
    w.cmdSaveCloseBook_Click();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Ann - Nym Book"));
    EXPECT_EQ(w.txtName->text(), QStringLiteral("edited"));
    EXPECT_EQ(main.refreshes, 0);

    // Save As to a folder that does not exist keeps the old name.
    shared().NymBookPaths[0] = path;
    // Save As into a missing folder: the shared path stays the old one, and the unchanged bytes on
    // disk show the old file was not rewritten either.
    scriptedDialogs().expectSaveFile(folder.file(QStringLiteral("gone/New.nbk")));
    scriptedDialogs().expectMsgBox(QStringLiteral("Write Error"), vbOK);
    w.cmdSaveAsBook_Click();
    EXPECT_EQ(shared().NymBookPaths[0], path);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Ann - Nym Book"));
    EXPECT_EQ(readFile(path), populatedBytes());
}

TEST_F(NymBookLifecycle, SaveAs)
{
    const QString path = folder.write(QStringLiteral("NymBooks/Ann.nbk"), populatedBytes());
    frmNBook0 &w = open(path);

    // A four-letter extension is cut to three; overwrite asks only with
    // "Confirm Book Overwrite".
    scriptedDialogs().expectSaveFile(books(QStringLiteral("Other.nbkx")), QStringLiteral("Save Nym Book"));
    // Worked example: the dialog answers "Other.nbkx", the file is written as "Other.nbk", and the
    // request was preset with base name "Ann", filter index 1 for .nbk books and the books folder
    // as start.
    w.cmdSaveAsBook_Click();
    FileDialogRequest asked = scriptedDialogs().last().fileRequest;
    EXPECT_EQ(asked.fileName, QStringLiteral("Ann"));
    EXPECT_EQ(asked.filterIndex, 1);
    EXPECT_EQ(asked.initDir, folder.file(QStringLiteral("NymBooks")));
    EXPECT_EQ(asked.filter, QStringLiteral("Nym Books (*.NBK)|*.nbk|All Files (*.*)|*.*"));
    EXPECT_FALSE(asked.flags & cdlOFNOverwritePrompt);
    EXPECT_TRUE(QFile::exists(books(QStringLiteral("Other.nbk"))));
    EXPECT_FALSE(QFile::exists(books(QStringLiteral("Other.nbkx"))));
    EXPECT_EQ(shared().NymBookPaths[0], books(QStringLiteral("Other.nbk")));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Other - Nym Book"));
    EXPECT_EQ(main.menuLog.last(), QStringLiteral("Other.nbk|shown"));
    EXPECT_EQ(w.statusText(), "Nym Book " + books(QStringLiteral("Other.nbk")) + " saved.");

    // From a book that is not .nbk: the whole name, all files.
    shared().Options[3] = QStringLiteral("1");
    shared().NymBookPaths[0] = books(QStringLiteral("acct.old.txt"));
    // Answering the dialog with no file cancels Save As, so acct.old.txt must not be created.
    scriptedDialogs().expectSaveFile(std::nullopt);
    w.cmdSaveAsBook_Click();
    asked = scriptedDialogs().last().fileRequest;
    EXPECT_EQ(asked.fileName, QStringLiteral("acct.old.txt"));
    EXPECT_EQ(asked.filterIndex, 2);
    EXPECT_TRUE(asked.flags & cdlOFNOverwritePrompt);
    EXPECT_FALSE(QFile::exists(books(QStringLiteral("acct.old.txt"))));

    // A name that a command line cannot carry: Retry opens the dialog again,
    // Abort ends without writing, Ignore writes it.
    shared().NymBookPaths[0] = books(QStringLiteral("Other.nbk"));
    // The scripted answers are taken in order: the first Invalid Pathname is answered Retry, which
    // reopens the dialog for the second pair, whose Abort ends the call without a file and with
    // the title unchanged.
    scriptedDialogs().expectSaveFile(books(QStringLiteral("my book.nbk")));
    scriptedDialogs().expectMsgBox(QStringLiteral("Invalid Pathname"), vbRetry);
    scriptedDialogs().expectSaveFile(books(QStringLiteral("my book.nbk")));
    scriptedDialogs().expectMsgBox(QStringLiteral("Invalid Pathname"), vbAbort);
    w.cmdSaveAsBook_Click();
    EXPECT_FALSE(QFile::exists(books(QStringLiteral("my book.nbk"))));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Other - Nym Book"));
    scriptedDialogs().expectSaveFile(books(QStringLiteral("my book.nbk")));
    scriptedDialogs().expectMsgBox(QStringLiteral("Invalid Pathname"), vbIgnore);
    // With Ignore the name is accepted as chosen, and the title takes its base name, space
    // included.
    w.cmdSaveAsBook_Click();
    EXPECT_TRUE(QFile::exists(books(QStringLiteral("my book.nbk"))));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("my book - Nym Book"));
}

TEST_F(NymBookLifecycle, ReloadAsksOnlyWithConfirmClearBook)
{
    const QString path = folder.write(QStringLiteral("NymBooks/Ann.nbk"), populatedBytes());
    frmNBook0 &w = open(path);
    w.txtName->setText(QStringLiteral("edited"));
    // With Options[5] at "1" reloading first asks under the title Confirm Clear; Cancel keeps the
    // edit and OK replaces it from the file.
    shared().Options[5] = QStringLiteral("1");
    scriptedDialogs().expectMsgBox(QStringLiteral("Reload book?"), vbCancel);
    w.mnuReload_Click();
    EXPECT_EQ(scriptedDialogs().last().title, QStringLiteral("Confirm Clear"));
    EXPECT_EQ(w.txtName->text(), QStringLiteral("edited"));
    scriptedDialogs().expectMsgBox(QStringLiteral("Reload book?"), vbOK);
    w.mnuReload_Click();
    EXPECT_EQ(w.txtName->text(), QStringLiteral("Ann Alias"));

    // At "0" no dialog is scripted, so the reload has to go through without asking.
    shared().Options[5] = QStringLiteral("0");
    w.txtName->setText(QStringLiteral("edited"));
    w.mnuReload_Click();
    EXPECT_EQ(w.txtName->text(), QStringLiteral("Ann Alias"));
    EXPECT_EQ(w.statusText(), "Nym Book " + path + " loaded.");

    // With the file deleted, reload reports File Not Found and leaves the edited controls as they
    // were instead of clearing them.
    QFile::remove(path);
    w.txtName->setText(QStringLiteral("edited"));
    scriptedDialogs().expectMsgBox("Nym Book " + path + " was not found.", vbOK);
    w.mnuReload_Click();
    EXPECT_EQ(scriptedDialogs().last().title, QStringLiteral("File Not Found"));
    EXPECT_EQ(w.txtName->text(), QStringLiteral("edited"));
}

TEST_F(NymBookLifecycle, CloseAndUnloadKeepThePlaceOnlyInTheNormalState)
{
    const QString path = folder.write(QStringLiteral("NymBooks/Ann.nbk"), populatedBytes());
    frmNBook0 &w = open(path);
    // A known geometry in the normal state, so closing stores a non-zero place in PosNBook[0].
    w.setGeometry(30, 40, 600, 500);
    w.cmdClose_Click();
    // Closing hides and clears the window: title, book path and fields empty, the Window menu
    // entry reported hidden, while the window object stays loaded.
    EXPECT_TRUE(w.windowTitle().isEmpty());
    EXPECT_TRUE(shared().NymBookPaths[0].isEmpty());
    EXPECT_EQ(main.menuLog.last(), QStringLiteral("|hidden"));
    EXPECT_NE(shared().PosNBook[0], 0);
    EXPECT_TRUE(w.cboFrom->currentText().isEmpty());
    EXPECT_TRUE(w.txtName->text().isEmpty());
    EXPECT_TRUE(w.BlockFields[1][ColComment].isEmpty());
    EXPECT_FALSE(NymBookWindow::peek() == nullptr); // still loaded

    // Shown again: initialised again, here as a new book.
    open();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Blank - Nym Book"));

    // PosNBook is zeroed first so that a zero after closing a minimised window shows nothing was
    // stored, not an old value left behind.
    shared().PosNBook = {};
    w.setWindowState(Qt::WindowMinimized);
    w.cmdClose_Click();
    EXPECT_EQ(shared().PosNBook[0], 0);

    open(path);
    // Unloading a maximised window likewise stores no place, while still clearing the book path
    // and reporting the menu entry hidden.
    w.setWindowState(Qt::WindowMaximized);
    ASSERT_TRUE(NymBookWindow::unload());
    EXPECT_EQ(shared().PosNBook[0], 0);
    EXPECT_TRUE(shared().NymBookPaths[0].isEmpty());
    EXPECT_EQ(main.menuLog.last(), QStringLiteral("|hidden"));

    // The window opened after an unload, left in the normal state, does store its place when
    // unloaded.
    frmNBook0 &again = open(path);
    again.setGeometry(30, 40, 600, 500);
    ASSERT_TRUE(NymBookWindow::unload());
    EXPECT_NE(shared().PosNBook[0], 0);
}

// A book window still open when the program ends (unloaded by the main
// window) stores the place it was moved to, outer frame and all, and marks
// the profile as changed so that the place is written; one that stays
// where it was stored changes nothing.
TEST_F(NymBookLifecycle, ProgramEndKeepsTheMovedPlace)
{
    // Frame margins for visible windows. Worked example: the client area is moved to (5,221), so
    // the outer top-left is (5-1, 221-21) = (4,200), which is what gets stored, in twips.
    const QMargins frame(1, 21, 1, 4);
    setFrameSource([&frame](const QWidget &w) { return w.isVisible() ? frame : QMargins(); });
    const QString path = folder.write(QStringLiteral("NymBooks/Ann.nbk"), populatedBytes());
    frmNBook0 &w = open(path);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.setGeometry(QRect(QPoint(5, 221), w.size()));
    QCoreApplication::processEvents();
    // Cleared here so the check below shows that the unload itself marked the profile as changed.
    shared().UserDataChanged = false;
    ASSERT_TRUE(NymBookWindow::unload(vbFormOwner));
    EXPECT_EQ(shared().PosNBook[0], toTwips(4));
    EXPECT_EQ(shared().PosNBook[1], toTwips(200));
    EXPECT_TRUE(shared().UserDataChanged);

    // Flushes deferred deletes so the unloaded window is gone before the next open.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    frmNBook0 &again = open(path);
    // Places the new window at the stored twips; the short wait lets the windowing system apply
    // the move before its outer geometry is read back as (4,200).
    again.placeTwipsIfNormal(shared().PosNBook[0], shared().PosNBook[1]);
    again.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&again));
    QTest::qWait(300);
    EXPECT_EQ(again.outerGeometry().topLeft(), QPoint(4, 200));
    shared().UserDataChanged = false;
    // Unloaded from the very place it was given, the window stores the same twips and leaves
    // UserDataChanged false.
    ASSERT_TRUE(NymBookWindow::unload(vbFormOwner));
    EXPECT_EQ(shared().PosNBook[0], toTwips(4));
    EXPECT_FALSE(shared().UserDataChanged);
    setFrameSource({});
}

TEST_F(NymBookLifecycle, UnloadDuringARunAsks)
{
    frmNBook0 &w = open();
    // Sets up a run in progress by hand: the flag, a live wait timer and a tag file name in shared
    // state.
    w.RunInProgress = true;
    w.tmrWait->start(60000);
    shared().DOSTagFile = QStringLiteral("ABCDEFGH.TAG");
    scriptedDialogs().expectMsgBox(QStringLiteral("A run is in progress.  Abort?"), vbNo);
    // Answering No refuses the unload and keeps the tag name; the Yes that follows lets it through
    // and clears DOSTagFile.
    EXPECT_FALSE(NymBookWindow::unload());
    EXPECT_EQ(shared().DOSTagFile, QStringLiteral("ABCDEFGH.TAG"));
    scriptedDialogs().expectMsgBox(QStringLiteral("A run is in progress.  Abort?"), vbYes);
    EXPECT_TRUE(NymBookWindow::unload());
    EXPECT_TRUE(shared().DOSTagFile.isEmpty());
}

TEST_F(NymBookLifecycle, ToolTipsOnlyWithTheirOption)
{
    frmNBook0 &plain = open();
    EXPECT_TRUE(plain.cboFrom->toolTip().isEmpty());
    EXPECT_TRUE(plain.txtXXHead[1]->toolTip().isEmpty());
    EXPECT_TRUE(plain.cmdUpdate->toolTip().isEmpty());
    // The plain window is unloaded and deleted so that the next open builds a new window with
    // Options[9] in effect.
    ASSERT_TRUE(NymBookWindow::unload());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Options[9] at "1" is the switch that gives the controls their tool tips.
    shared().Options[9] = QStringLiteral("1");
    frmNBook0 &tipped = open();
    EXPECT_EQ(tipped.cboFrom->toolTip(), QStringLiteral("Enter your FULL nym account address (or desired address) here"));
    EXPECT_EQ(tipped.txtXXHead[1]->toolTip(),
              QStringLiteral("Specify an additional header and value here, example  X-Header: My Reply Block"));
    EXPECT_EQ(tipped.cmdUpdate->toolTip(), QStringLiteral("Update Nym Accounts Registry for this account"));
    EXPECT_EQ(tipped.chkNymComm[6]->toolTip(),
              QStringLiteral("Leave unchecked.  Uncheck this box to re-enable your account when it has been disabled. "
                             "(Default: no)"));
}

TEST_F(NymBookLifecycle, WindowMenuShowsItsTargets)
{
    LinkedWindowDoubles doubles{{WindowKind::Viewer, "viewer"},    {WindowKind::Addresses, "adds"},
                                {WindowKind::NymRegistry, "nyms"}, {WindowKind::Stats, "stats"},
                                {WindowKind::Queue, "queue"},      {WindowKind::BookOptions, "opts"}};
    // Registers the recording main window as the target of the Window menu's main entry.
    windowLinks().setMainWindow(&main);
    frmNBook0 &w = open();
    // Each of the six Window menu entries fires once; with the Stats button and the book options
    // item as well, Stats is shown twice and each other target, the main window included, once.
    for (int i = 0; i < 6; ++i)
        w.mnuWin[i]->trigger();
    w.cmdStats->click();
    w.mnuBookOpts->trigger();
    EXPECT_EQ(main.shows, 1);
    EXPECT_EQ(doubles[WindowKind::Viewer].shows, 1);
    EXPECT_EQ(doubles[WindowKind::Addresses].shows, 1);
    EXPECT_EQ(doubles[WindowKind::NymRegistry].shows, 1);
    EXPECT_EQ(doubles[WindowKind::Stats].shows, 2);
    EXPECT_EQ(doubles[WindowKind::Queue].shows, 1);
    EXPECT_EQ(doubles[WindowKind::BookOptions].shows, 1);
}
