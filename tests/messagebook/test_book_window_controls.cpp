// The book window's smaller controls offscreen: the panels, the run options
// and their menu, Find, the windows the buttons and the Window menu reach,
// clipboard decryption, the attachment browser and printing.
#include "beep.h"
#include "book_window_setup.h"
#include "frm_mbook.h"
#include "linked_windows_double.h"
#include "scripted_dialogs.h"
#include "shared_state.h"
#include "temp_folder.h"

#include <QApplication>
#include <QPrinterInfo>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

using namespace morvel;
using test::scriptedDialogs;

namespace {

// Counts main-window shows and records each decrypt request as a (source, target) pair; the other
// callbacks do nothing.
struct RecordingMain : MainWindowLink {
    int mainShows = 0;
    QList<std::pair<int, int>> decryptRequests;
    void showMainWindow() override { ++mainShows; }
    void OpenBookFile(const QString &, bool) override {}
    void setBookMenuEntry(bool, int, const QString &, bool) override {}
    void refreshBookLists() override {}
    void requestDecryptSession(quint8 source, quint8 target) override { decryptRequests.append({source, target}); }
};

class BookControlsTest : public test::DialogTest {
protected:
    test::TempFolder d;
    RecordingMain main;
    QString books;

    void SetUp() override { books = test::setUpBookWindows(d, main); }
    void TearDown() override
    {
        // The decrypt test sets a session tag in shared state, so it is cleared here to keep it
        // from reaching the next test.
        shared().DecryptSessionTag.clear();
        // Only window 0 is unloaded, because open() uses no other window.
        frmMBook0::unload();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        windowLinks().clear();
        test::DialogTest::TearDown();
    }
    frmMBook &open()
    {
        // The path is placed in shared state before the window is fetched and activated.
        shared().BookPaths[0] = books + QStringLiteral("/Mine.bk");
        frmMBook &w = frmMBook0::get();
        w.setFormTag(QStringLiteral("0"));
        w.Form_Activate();
        return w;
    }
};

TEST_F(BookControlsTest, DiagnosticAndMinimizeExcludeEachOther)
{
    frmMBook &w = open();
    // Triggered second, Diagnostic Mode unchecks Minimize DOS in both the check box and the menu.
    w.mnuRunOption[2]->trigger(); // Minimize DOS
    w.mnuRunOption[3]->trigger(); // Diagnostic Mode
    EXPECT_TRUE(w.chkDiag->isChecked());
    EXPECT_FALSE(w.chkMin->isChecked());
    EXPECT_TRUE(w.mnuRunOption[3]->isChecked());
    EXPECT_FALSE(w.mnuRunOption[2]->isChecked());
    // The exclusion works from the check box side as well, where Minimize clears Diagnostic and
    // its menu check.
    w.chkMin->setChecked(true);
    EXPECT_FALSE(w.chkDiag->isChecked());
    EXPECT_FALSE(w.mnuRunOption[3]->isChecked());
    // Run option entry 1 toggles Replay, so triggering it twice brings the box back to unchecked.
    w.mnuRunOption[1]->trigger();
    EXPECT_TRUE(w.chkReplay->isChecked());
    w.mnuRunOption[1]->trigger();
    EXPECT_FALSE(w.chkReplay->isChecked());
}

TEST_F(BookControlsTest, PanelsAndFullText)
{
    frmMBook &w = open();
    w.resize(640, 560);
    w.show();
    // Double-clicking panel 0 switches to tab 2 and shows panel 1; double-clicking panel 1 goes
    // back to tab 1.
    w.BFrame_DblClick(0);
    EXPECT_EQ(w.selectedTab(), 2);
    EXPECT_EQ(w.panels->currentWidget(), w.BFrame[1]);
    w.BFrame_DblClick(1);
    EXPECT_EQ(w.selectedTab(), 1);
    w.lblWork_Click();
    EXPECT_EQ(w.selectedTab(), 2);
    // The Work label follows the edited work path, with "Work:" in front of it.
    w.cboWorkWork->setEditText(QStringLiteral("/tmp/w"));
    EXPECT_EQ(w.lblWork->text(), QStringLiteral("Work:/tmp/w"));

    // On tab 3 the message box fills panel 0 from its top edge, for the panel's full height.
    w.selectTab(3);
    QApplication::processEvents();
    EXPECT_EQ(w.panels->currentWidget(), w.BFrame[0]);
    // 24 twips, to the next whole pixel.
    EXPECT_EQ(w.txtMessage->width(), w.BFrame[0]->width() + 2);
    EXPECT_EQ(w.txtMessage->y(), 0);
    EXPECT_EQ(w.txtMessage->height(), w.BFrame[0]->height());
    // It keeps the overhang when the window is resized.
    w.resize(w.width() + 40, w.height());
    QApplication::processEvents();
    EXPECT_EQ(w.txtMessage->width(), w.BFrame[0]->width() + 2);
    w.selectTab(1);
    QApplication::processEvents();
    // Back on tab 1 the message box is narrower than its panel again.
    EXPECT_LT(w.txtMessage->width(), w.BFrame[0]->width());
}

TEST_F(BookControlsTest, FindAndFindNext)
{
    frmMBook &w = open();
    // The three matches of "abc" sit at 0, 8 and 16 with different cases, which shows the search
    // ignores case.
    w.txtMessage->setText(QStringLiteral("abc and ABC and Abc"));
    const int beeps = beepCount();
    w.mnuFindNext_Click(); // nothing found yet
    EXPECT_EQ(beepCount(), beeps + 1);

    scriptedDialogs().expectInputBox(QStringLiteral("Enter search text:"), QStringLiteral("ABC"));
    w.mnuFind_Click();
    EXPECT_EQ(scriptedDialogs().last().title, QStringLiteral("Find Text in Message"));
    EXPECT_EQ(w.txtMessage->SelStart(), 0);
    EXPECT_EQ(w.txtMessage->SelLength(), 3);
    // FindPos is one past the start of the current match: a match at 0 leaves it at 1, and the
    // next search begins from there.
    EXPECT_EQ(w.FindPos, 1);
    w.mnuFindNext_Click();
    EXPECT_EQ(w.txtMessage->SelStart(), 8);
    w.mnuFindNext_Click();
    EXPECT_EQ(w.txtMessage->SelStart(), 16);
    w.mnuFindNext_Click(); // past the last: beep, and start again from the second character
    EXPECT_EQ(beepCount(), beeps + 2);
    EXPECT_EQ(w.FindPos, 1);
    w.mnuFindNext_Click();
    EXPECT_EQ(w.txtMessage->SelStart(), 8);

    // Not found: a beep, the last search stays the default.
    scriptedDialogs().expectInputBox(QStringLiteral("Enter search text:"), QStringLiteral("zzz"));
    w.mnuFind_Click();
    // The prompt offers the previous search "ABC" as its default, and the failed search leaves
    // FindText unchanged.
    EXPECT_EQ(scriptedDialogs().last().defaultText, QStringLiteral("ABC"));
    EXPECT_EQ(beepCount(), beeps + 3);
    EXPECT_EQ(w.FindText, QStringLiteral("ABC"));

    w.selectTab(2);
    w.mnuFind_Click(); // no box on the Extra tab
}

TEST_F(BookControlsTest, WindowMenuAndButtonsReachTheirWindows)
{
    // A double is set up for each of the six kinds of window the menu and buttons can reach, and
    // each double counts how often it is shown.
    test::LinkedWindowDoubles doubles{{WindowKind::Viewer, "viewer"},          {WindowKind::Addresses, "adds"},
                                      {WindowKind::NymRegistry, "nyms"},       {WindowKind::Stats, "stats"},
                                      {WindowKind::Queue, "queue"},            {WindowKind::BookOptions, "opts"}};
    frmMBook &w = open();
    for (int i = 0; i <= 5; ++i)
        w.mnuWin[i]->trigger();
    // The six Window menu entries show the main window once and each of the five windows checked
    // below once; the book options window is not among them and is shown only by mnuBookOpts.
    EXPECT_EQ(main.mainShows, 1);
    for (WindowKind k : {WindowKind::Viewer, WindowKind::Addresses, WindowKind::NymRegistry, WindowKind::Stats,
                         WindowKind::Queue})
        EXPECT_EQ(doubles[k].shows, 1) << static_cast<int>(k);
    w.cmdView->click();
    w.cmdAddress->click();
    w.cmdStats->click();
    EXPECT_EQ(doubles[WindowKind::Viewer].shows, 2);
    EXPECT_EQ(doubles[WindowKind::Addresses].shows, 2);
    EXPECT_EQ(doubles[WindowKind::Stats].shows, 2);
    // In queue mode the View button reads "Ma&il" and shows the queue.
    w.cmdView->setText(QStringLiteral("Ma&il"));
    w.cmdView_Click();
    EXPECT_EQ(doubles[WindowKind::Queue].shows, 2);
    w.mnuBookOpts->trigger();
    EXPECT_EQ(doubles[WindowKind::BookOptions].shows, 1);
}

TEST_F(BookControlsTest, DecryptClipboardAsksForASession)
{
    frmMBook &w = open();
    // Entry 1 sends exactly one request, with source 0 and target 1.
    w.mnuDecClip[1]->trigger();
    ASSERT_EQ(main.decryptRequests.size(), 1);
    EXPECT_EQ(main.decryptRequests[0], std::pair(0, 1));
    // A running session that the user keeps: nothing asked of the main window.
    shared().DecryptSessionTag = QStringLiteral("ABCDEFGH");
    scriptedDialogs().expectMsgBox(QStringLiteral("Abort current decryption session?"), vbNo);
    w.mnuDecClip[2]->trigger();
    EXPECT_EQ(main.decryptRequests.size(), 1);
}

TEST_F(BookControlsTest, AttachmentBrowser)
{
    frmMBook &w = open();
    w.txtAttach->setText(QStringLiteral("/home/u/file.txt"));
    scriptedDialogs().expectOpenFile(std::nullopt, QStringLiteral("Open Attachment"));
    w.cmdABrowse->click();
    // The browse dialog starts in the current attachment's folder with its file name filled in,
    // and cancelling leaves the attachment field as it was.
    EXPECT_EQ(scriptedDialogs().last().fileRequest.initDir, QStringLiteral("/home/u"));
    EXPECT_EQ(scriptedDialogs().last().fileRequest.fileName, QStringLiteral("file.txt"));
    EXPECT_EQ(w.txtAttach->text(), QStringLiteral("/home/u/file.txt"));
    scriptedDialogs().expectOpenFile(QStringLiteral("/home/u/other.zip"));
    w.cmdABrowse_Click();
    EXPECT_EQ(w.txtAttach->text(), QStringLiteral("/home/u/other.zip"));
}

TEST_F(BookControlsTest, PrintsToAPdfFileWithoutAPrinter)
{
    // The print command is expected to ask for a PDF file only when there is no default printer,
    // so the test is skipped on machines that have one.
    if (!QPrinterInfo::defaultPrinter().isNull())
        GTEST_SKIP() << "a printer is installed";
    frmMBook &w = open();
    w.txtMessage->setText(QStringLiteral("First line of the book\r\nSecond line"));
    const QString pdf = d.file(QStringLiteral("book.pdf"));
    scriptedDialogs().expectSaveFile(pdf);
    w.mnuPrint->trigger();
    QProcess text;
    // The PDF is read back with pdftotext, and "-" sends its output to standard output. If
    // pdftotext cannot be started, waitForFinished returns false and the assertion fails.
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished());
    const QString out = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(out.contains(QStringLiteral("First line of the book"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("Second line"))) << out.toStdString();
}

} // namespace

namespace {
// Where a user can click it: shown, not empty, wholly inside the window.
bool reachable(QWidget *window, QWidget *c)
{
    // The rectangle is in window coordinates, so a control hanging past the window's edge, or one
    // smaller than 8 by 8 pixels, is not counted as reachable.
    const QRect r(c->mapTo(window, QPoint(0, 0)), c->size());
    return c->isVisible() && r.width() >= 8 && r.height() >= 8 && window->rect().contains(r);
}
} // namespace

// On a 1024x768 screen the whole window fits, and every button and box of
// both panels can be reached and clicked.
TEST_F(BookControlsTest, FitsA1024By768Screen)
{
    frmMBook &w = open();
    w.show();
    QApplication::processEvents();
    // This is the size the window frame and caption add around the client area.
    const QSize frame = w.frameGeometry().size() - w.size();
    // The smallest usable outer size is the larger of the size hint and the set minimum, plus the
    // frame.
    const QSize least = w.minimumSizeHint().expandedTo(w.minimumSize()) + frame;
    EXPECT_LE(least.width(), 1024);
    EXPECT_LE(least.height(), 768 - 48); // a panel and the caption
    // The window is resized to that smallest outer size, capped at 1024 by 720, with the frame
    // taken back off to give a client size; for example, a least size of 900 by 650 is kept as it
    // is.
    w.resize(least.boundedTo(QSize(1024, 720)) - frame);
    QApplication::processEvents();

    QList<QWidget *> message{w.cmdRemailerAdd[0], w.cmdRemailerAdd[1], w.cmdRemailerRemove, w.cmdRemailerClear,
                             w.cboRemailer, w.chkMix, w.lstRemailers, w.txtMessage, w.cboEncrypt[0],
                             w.cmdEncrypt[0], w.cboSign[0], w.cmdSign[0], w.chkQue, w.chkReplay, w.chkMin,
                             w.chkDiag, w.cmdRunBook, w.cmdAndSend, w.cmdSend, w.cmdView, w.cmdSaveBook,
                             w.cmdClearBook, w.cmdAddress, w.cmdStats};
    // The three recipient rows each contribute a box and two buttons.
    for (int i = 0; i < 3; ++i)
        message << w.cboTo[i] << w.cmdSearch[i] << w.cmdAddTo[i];
    for (QWidget *c : message)
        EXPECT_TRUE(reachable(&w, c)) << c->metaObject()->className() << " " << c->objectName().toStdString()
                                      << " at " << c->mapTo(&w, QPoint(0, 0)).x() << " width " << c->width();
    // The run option boxes answer a click.
    for (QCheckBox *box : {w.chkReplay, w.chkDiag}) {
        const bool before = box->isChecked();
        // The click lands 6 pixels in from the left edge at half height, near the start of the box
        // rather than its middle.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
        EXPECT_NE(box->isChecked(), before) << box->text().toStdString();
    }

    // The Extra tab is checked second, because its controls are only visible once that tab is
    // selected.
    w.selectTab(2);
    QApplication::processEvents();
    QList<QWidget *> extra{w.txtHeaders, w.cmdHeaderClear, w.cmdHeaderInsert, w.txtAttach, w.cmdABrowse,
                           w.cboEncrypt[1], w.cmdEncrypt[1], w.cboSign[1], w.cmdSign[1], w.cboEncode,
                           w.lstAttach, w.cmdAttachAdd[0], w.cmdAttachAdd[1], w.cmdAttachRemove,
                           w.cmdAttachClear, w.cboMailpath, w.cboWorkWork, w.cmdWorkDefault, w.chkDelMail,
                           w.chkWipeBook, w.chkWipeTemp, w.chk8Bit, w.cboArchiveFolder, w.cboArchiveEncrypt,
                           w.cmdEncrypt[2]};
    for (QWidget *c : extra)
        EXPECT_TRUE(reachable(&w, c)) << c->metaObject()->className() << " at " << c->mapTo(&w, QPoint(0, 0)).x()
                                      << "," << c->mapTo(&w, QPoint(0, 0)).y() << " width " << c->width();
}

// A long work path is shortened in its label: the label column keeps its
// width and the fields keep theirs.
TEST_F(BookControlsTest, ALongWorkPathDoesNotWidenTheLabels)
{
    frmMBook &w = open();
    w.resize(640, 560);
    w.show();
    w.selectTab(2);
    QApplication::processEvents();
    // The widths and the least width are measured before the long path is set, so any growth
    // caused by the path would show in the comparisons below.
    const int labelWidth = w.lblWork->width();
    const int fieldWidth = w.cboMailpath->width();
    const int least = w.minimumSizeHint().width();
    const QString path = QStringLiteral("/home/someone/a/rather/long/work/folder/that/goes/on/and/on/") + QString(80, u'w');
    w.cboWorkWork->setEditText(path);
    QApplication::processEvents();
    EXPECT_EQ(w.lblWork->text(), QStringLiteral("Work:") + path);
    EXPECT_EQ(w.lblWork->width(), labelWidth);
    EXPECT_EQ(w.cboMailpath->width(), fieldWidth);
    EXPECT_EQ(w.minimumSizeHint().width(), least);
}
