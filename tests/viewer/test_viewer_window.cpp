// The viewer window driven through its handlers, offscreen: folders and the
// Trash, the Inbox path, layout and position, moving between messages,
// keys, Find, the information box, the retrieval log, the Tools entries
// that reach the main window, the Window menu and printing.
#include "beep.h"
#include "date_forms.h"
#include "frm_viewer.h"
#include "linked_windows_double.h"
#include "recording_desktop.h"
#include "scripted_dialogs.h"
#include "shared_state.h"
#include "viewer_fixtures.h"
#include "viewer_window_test.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace morvel;
using namespace morvel::test;

namespace {

// Base time for the message files written by messages().
const QDateTime Day(QDate(2026, 12, 1), QTime(8, 0));

class ViewerWindow : public ViewerTest {
protected:
    void messages(int count)
    {
        // File M_i is set (count - i) minutes after Day: with 3 files, M0 gets +3 minutes and M2
        // +1 minute.
        for (int i = 0; i < count; ++i)
            setModified(folder.write(QStringLiteral("Inbox/M%1.ML0").arg(i), retrievedMessage("message " + QByteArray::number(i))),
                        Day.addSecs(60 * (count - i))); // M0 newest: row 0
    }
    // Returns the texts of the folder list, top to bottom.
    QStringList folderRows(frmViewer &v)
    {
        QStringList rows;
        for (int i = 0; i < v.lstDrik->count(); ++i)
            rows.append(v.lstDrik->item(i)->text());
        return rows;
    }
};

TEST_F(ViewerWindow, LoadsTheInboxAndSavesItsIndexOnUnload)
{
    messages(2);
    folder.mkdir(QStringLiteral("Inbox/Work"));
    folder.mkdir(QStringLiteral("Inbox/Trash"));
    // A folder name with a dot is not listed; Trash and Work follow the Inbox.
    folder.mkdir(QStringLiteral("Inbox/has.dot"));
    folder.write(QStringLiteral("books/reply.tbk"), "x");
    shared().Settings[SetBooksFolder] = folder.file(QStringLiteral("books"));
    // Loading resets the new-mail count to 0 and tells the main window once.
    shared().NewMailCount = 4;
    // A main window in diagnostic mode shows up as a checked mnuDecDiag.
    main.diagnostic = true;
    frmViewer &v = Viewer::get();
    EXPECT_TRUE(shared().ViewerLoaded);
    EXPECT_EQ(v.windowTitle(), QStringLiteral("View Mail  [Inbox]"));
    EXPECT_EQ(folderRows(v), (QStringList{"Inbox", "Trash", "Work"}));
    EXPECT_EQ(v.lstDrik->currentRow(), 0);
    EXPECT_EQ(v.lstMail->count(), 2);
    EXPECT_EQ(v.lblStat->text(), QStringLiteral("Inbox: 2 messages.   2 unread."));
    EXPECT_EQ(shared().NewMailCount, 0);
    EXPECT_EQ(main.newMailClears, 1);
    EXPECT_TRUE(v.mnuDecDiag->isChecked());
    // Cancel, the one template listed without its .tbk, then the empty item: three entries.
    EXPECT_EQ(v.cboReply->count(), 3);
    EXPECT_EQ(v.cboReply->itemText(0), QStringLiteral(":: Cancel ::"));
    EXPECT_EQ(v.cboReply->itemText(1), QStringLiteral("reply"));
    // Move and copy menus: Trash and Inbox fixed, then the other folders.
    EXPECT_EQ(v.mnuMove[2]->text(), QStringLiteral("Work"));
    EXPECT_TRUE(v.mnuMove[2]->isVisible());
    EXPECT_FALSE(v.mnuCopy[3]->isVisible());

    // Showing the first message marks it read.
    v.lstMail->setCurrentRow(0);
    EXPECT_EQ(v.ShownIndex, 0);
    EXPECT_TRUE(v.txtMail->toPlainText().contains(QStringLiteral("Subject: message 0")));
    EXPECT_EQ(v.lblStat->text(), QStringLiteral("Inbox:  1 of 2  (0K)"));

    // Clicking another folder writes the Inbox's index and lists that one.
    v.lstDrik->setCurrentRow(2);
    EXPECT_EQ(v.CurrentFolder, inbox + QStringLiteral("/Work"));
    EXPECT_EQ(v.windowTitle(), QStringLiteral("View Mail  [Work]"));
    EXPECT_EQ(v.MessageCount(), 0);
    EXPECT_TRUE(folder.exists(QStringLiteral("Inbox/MRVMail.IDX")));
    v.lstDrik->setCurrentRow(0);
    // Back in the Inbox, the flags come from the index just written: row 0, read while shown, is "
    // " and row 1 is still "* ".
    EXPECT_EQ(v.message(0).Flags, QStringLiteral("  ")); // read, as the index keeps it
    EXPECT_EQ(v.message(1).Flags, QStringLiteral("* "));

    // The position is kept as 15 times the pixel value: 40 gives 600 and 60 gives 900.
    v.move(40, 60);
    Viewer::unload();
    EXPECT_FALSE(shared().ViewerLoaded);
    EXPECT_EQ(shared().PosView[0], 40 * 15);
    EXPECT_EQ(shared().PosView[1], 60 * 15);
}

TEST_F(ViewerWindow, ResizeKeepsTheMinimumAndTheLayout)
{
    // Divided by 15, these give the position (20, 30) and the size (600, 400) checked below.
    shared().PosView = {300, 450, 9000, 6000};
    frmViewer &v = Viewer::get();
    EXPECT_EQ(v.pos(), QPoint(20, 30));
    EXPECT_EQ(v.size(), QSize(600, 400));
    v.show();
    // A resize to 100 by 80 is held to a frame of at least 400 by 166.
    v.resize(100, 80);
    QApplication::processEvents();
    EXPECT_GE(v.frameGeometry().width(), 400);
    EXPECT_GE(v.frameGeometry().height(), 166);
    v.resize(700, 500);
    QApplication::processEvents();
    const int clientHeight = v.centralWidget()->height();
    // The list takes a quarter of the client height and all of its width but 108 pixels. The text
    // pane reaches to within about 2 pixels of the bottom, and PosView[2] follows the frame width
    // times 15.
    EXPECT_NEAR(v.lstMail->height(), clientHeight / 4, 1);
    EXPECT_EQ(v.lstMail->width(), v.centralWidget()->width() - 108);
    EXPECT_NEAR(v.txtMail->geometry().bottom() + 1, clientHeight - 2, 3);
    EXPECT_EQ(shared().PosView[2], v.frameGeometry().width() * 15);
    // Nothing of the middle row overlaps.
    const QList<QWidget *> row = {v.imgTrash, v.imgDelete, v.chkHeader, v.imgFlip[0], v.imgFlip[1],
                                  v.chkDecrypt, v.lblStat, v.lblReply, v.cboReply};
    for (int i = 0; i < row.size(); ++i)
        for (int j = i + 1; j < row.size(); ++j)
            EXPECT_FALSE(row[i]->geometry().intersects(row[j]->geometry())) << i << " " << j;
}

TEST_F(ViewerWindow, FlipArrowsAndKeys)
{
    folder.mkdir(QStringLiteral("Inbox"));
    frmViewer &v = Viewer::get();
    int beeps = beepCount();
    // Flip index 1 moves to the next row and index 0 to the previous one. With no rows, both beep.
    v.imgFlip_Click(1); // empty list
    EXPECT_EQ(beepCount(), ++beeps);

    messages(3);
    v.RefreshFolder();
    v.imgFlip_Click(0); // nothing shown: the first row
    EXPECT_EQ(v.ShownIndex, 0);
    EXPECT_TRUE(v.lstMail->item(0)->isSelected());
    EXPECT_TRUE(v.Form_KeyDown(Qt::Key_Down, Qt::ControlModifier));
    EXPECT_TRUE(v.Form_KeyDown(Qt::Key_Down, Qt::ControlModifier));
    EXPECT_EQ(v.ShownIndex, 2);
    EXPECT_TRUE(v.txtMail->toPlainText().contains(QStringLiteral("message 2")));
    // Showing the last row, next beeps and stays on it.
    v.imgFlip_Click(1); // past the last: no wrap
    EXPECT_EQ(beepCount(), ++beeps);
    EXPECT_EQ(v.ShownIndex, 2);
    // Ctrl+Shift+Down and plain Up are not handled: false leaves them to the focused widget.
    EXPECT_FALSE(v.Form_KeyDown(Qt::Key_Down, Qt::ControlModifier | Qt::ShiftModifier));
    EXPECT_FALSE(v.Form_KeyDown(Qt::Key_Up, Qt::NoModifier));
    v.imgFlip_Click(0);
    v.imgFlip_Click(0);
    EXPECT_EQ(v.ShownIndex, 0);
    EXPECT_EQ(v.lstMail->selectedItems().size(), 1);
    // Showing the first row, previous beeps and stays on it.
    v.imgFlip_Click(0);
    EXPECT_EQ(beepCount(), ++beeps);

    // A real key stroke reaches the window before the text pane.
    v.show();
    QApplication::setActiveWindow(&v);
    v.txtMail->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), v.txtMail);
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::ControlModifier);
    QApplication::sendEvent(v.txtMail, &down);
    // The key sent to the text pane was taken by the window, which moved from row 0 to row 1.
    EXPECT_EQ(v.ShownIndex, 1);

    // A click in the text selects the shown message's row alone.
    v.lstMail->item(0)->setSelected(true);
    v.lstMail->item(2)->setSelected(true);
    v.txtMail_Click();
    EXPECT_EQ(v.lstMail->selectedItems(), QList<QListWidgetItem *>{v.lstMail->item(1)});

    // Enter in the list shows the current row.
    v.ShownIndex = -1;
    v.lstMail->setFocus();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(v.lstMail, &enter);
    EXPECT_EQ(v.ShownIndex, 1);
}

TEST_F(ViewerWindow, ProtectedHeadAndEditCommands)
{
    messages(1);
    folder.write(QStringLiteral("Inbox/notes.txt"), "free text");
    frmViewer &v = Viewer::get();
    v.lstMail->setCurrentRow(0);
    v.chkHeader->setChecked(false);
    // The pane reads "From: a\n\nbody text". The short header and the blank line after it,
    // positions 0 to 8, form the protected head.
    v.ShortHeader = QStringLiteral("From: a");
    v.txtMail->setPlainText(QStringLiteral("From: a\r\n\r\nbody text"));
    v.mnuLock_Click(); // a shown message is locked: unlocked as the user can
    QTextCursor c = v.txtMail->textCursor();
    c.setPosition(3);
    v.txtMail->setTextCursor(c);
    // At position 3, inside the head, printable keys and Ctrl+V are swallowed (true), and the
    // Paste entry does nothing.
    EXPECT_TRUE(v.txtMail_KeyPress(QStringLiteral("x")));
    EXPECT_TRUE(v.txtMail_KeyDown(Qt::Key_V, Qt::ControlModifier));
    EXPECT_FALSE(v.txtMail_KeyPress(QString(QChar(8)))); // backspace is a control character
    QApplication::clipboard()->setText(QStringLiteral("pasted"));
    v.txtMail->setFocus();
    v.mnuEditArray_Click(4); // Paste does nothing here
    EXPECT_EQ(v.txtMail->toPlainText(), QStringLiteral("From: a\n\nbody text"));
    // Position 12 lies after "bod", past the 9-character head, so keys pass and Paste inserts
    // there.
    c.setPosition(12);
    v.txtMail->setTextCursor(c);
    EXPECT_FALSE(v.txtMail_KeyPress(QStringLiteral("x")));
    v.mnuEditArray_Click(4);
    EXPECT_EQ(v.txtMail->toPlainText(), QStringLiteral("From: a\n\nbodpastedy text"));
    v.mnuEditArray_Click(0); // Undo
    EXPECT_EQ(v.txtMail->toPlainText(), QStringLiteral("From: a\n\nbody text"));

    // Copy, then Copy Append joins the two without a separator.
    c.setPosition(9);
    c.setPosition(13, QTextCursor::KeepAnchor);
    v.txtMail->setTextCursor(c);
    v.mnuEditArray_Click(1);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("body"));
    c.setPosition(14);
    c.setPosition(18, QTextCursor::KeepAnchor);
    v.txtMail->setTextCursor(c);
    v.mnuEditArray_Click(2);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("bodytext"));

    // Keys at the ends of the text are swallowed.
    c.setPosition(0);
    v.txtMail->setTextCursor(c);
    // Left at the start and Right at the end are swallowed (true).
    EXPECT_TRUE(v.txtMail_KeyDown(Qt::Key_Left, Qt::NoModifier));
    c.movePosition(QTextCursor::End);
    v.txtMail->setTextCursor(c);
    EXPECT_TRUE(v.txtMail_KeyDown(Qt::Key_Right, Qt::NoModifier));

    // A text file has no protected head.
    v.lstMail->setCurrentRow(1);
    ASSERT_EQ(v.message(1).MsgType, QStringLiteral("TXT"));
    c.setPosition(0);
    v.txtMail->setTextCursor(c);
    EXPECT_FALSE(v.txtMail_KeyPress(QStringLiteral("x")));
}

TEST_F(ViewerWindow, FindAndFindNext)
{
    folder.mkdir(QStringLiteral("Inbox"));
    frmViewer &v = Viewer::get();
    v.txtMail->setPlainText(QStringLiteral("Alpha beta ALPHA gamma alpha"));
    int beeps = beepCount();
    // Find Next with no search text yet beeps.
    v.mnuFindNext_Click(); // no search yet
    EXPECT_EQ(beepCount(), ++beeps);
    scriptedDialogs().expectInputBox(QStringLiteral("Enter search text:"), QStringLiteral("zeta"));
    // "zeta" does not occur: a beep, and no search text is kept.
    v.mnuFind_Click();
    EXPECT_EQ(beepCount(), ++beeps);
    EXPECT_TRUE(v.FindText.isEmpty());
    scriptedDialogs().expectInputBox(QStringLiteral("Find Text in Message"), QStringLiteral("alpha"));
    v.mnuFind_Click();
    // Positions count from 1 and case is ignored: "Alpha beta " is 11 characters, so "ALPHA"
    // starts at 12 and the last "alpha" at 24.
    EXPECT_EQ(v.FindPosition, 1);
    EXPECT_EQ(v.txtMail->textCursor().selectedText(), QStringLiteral("Alpha"));
    const QList<double> next = {12, 24};
    for (double p : next) {
        v.mnuFindNext_Click();
        EXPECT_EQ(v.FindPosition, p);
    }
    // After the last match, Find Next beeps and starts again at 1; the next search begins at the
    // second character and finds 12.
    v.mnuFindNext_Click(); // past the last: beep and start over
    EXPECT_EQ(beepCount(), ++beeps);
    EXPECT_EQ(v.FindPosition, 1);
    v.mnuFindNext_Click(); // from the second character
    EXPECT_EQ(v.FindPosition, 12);
    scriptedDialogs().expectInputBox(QStringLiteral("Enter search text:"), std::nullopt);
    v.mnuFind_Click();
    EXPECT_EQ(scriptedDialogs().last().text, QStringLiteral("Enter search text:"));
}

TEST_F(ViewerWindow, InformationBoxAndStatusLine)
{
    messages(1);
    folder.write(QStringLiteral("Inbox/notes.txt"), "text");
    frmViewer &v = Viewer::get();
    // With nothing shown, Info only asks for a message to be shown.
    scriptedDialogs().expectMsgBox(QStringLiteral("Please display a message."), vbOK);
    v.mnuInfo_Click();

    v.lstMail->setCurrentRow(0);
    const QDateTime raw = QFileInfo(folder.file(QStringLiteral("Inbox/M0.ML0"))).lastModified();
    scriptedDialogs().expectMsgBox(QStringLiteral("Info On Currently Displayed Message"), vbOK);
    v.mnuInfo_Click();
    // Lines are separated by CR alone. The raw file name is followed by five spaces and the file's
    // date, and the size comes from the message record.
    const QChar cr(13);
    EXPECT_EQ(scriptedDialogs().last().text,
              QStringLiteral("Folder: Inbox") + cr + QStringLiteral("Message: 1 of 2") + cr
                  + QStringLiteral("Status: Plain Text Message") + cr + cr + QStringLiteral("Raw Message Filename: ")
                  + inbox + QStringLiteral("/M0.ML0     ") + QStringLiteral("%1").arg(generalDate(raw)) + cr
                  + QStringLiteral("Decrypted Message Filename:  - None -") + cr + cr + QStringLiteral("File Size:")
                  + QStringLiteral(" %1 bytes").arg(v.message(0).Size) + cr);

    v.lstMail->setCurrentRow(1);
    scriptedDialogs().expectMsgBox(QStringLiteral("Text File"), vbOK);
    v.mnuInfo_Click();
    const QString text = scriptedDialogs().last().text;
    EXPECT_TRUE(text.contains(QStringLiteral("Raw Message Filename: ") + inbox + QStringLiteral("/notes.txt     ")));
    EXPECT_TRUE(text.contains(QStringLiteral("Decrypted Message Filename:  - None -")));
    EXPECT_TRUE(text.contains(QStringLiteral("File Size: 4 bytes"))); // the text's length

    RecordingDesktop clip;
    // Double-clicking the status line shows the shown file's name and puts its full path on the
    // clipboard.
    v.lblStat_DblClick();
    EXPECT_EQ(v.lblStat->text(), QStringLiteral("notes.txt"));
    EXPECT_EQ(clip.clipboard, inbox + QStringLiteral("/notes.txt"));
}

TEST_F(ViewerWindow, RetrievalLogAndTools)
{
    folder.mkdir(QStringLiteral("Inbox"));
    frmViewer &v = Viewer::get();
    SharedState &s = shared();
    // A 41000-character log: only the last 31000 characters are shown, read-only, with the caret
    // at the end.
    s.RetrievalLog = QString(10000, u'a') + QString(31000, u'b');
    v.mnuViewLog_Click();
    EXPECT_EQ(v.txtMail->toPlainText(), QString(31000, u'b'));
    EXPECT_TRUE(v.txtMail->isReadOnly());
    EXPECT_TRUE(v.mnuLock->isChecked());
    EXPECT_EQ(v.lblStat->text(), QStringLiteral("Retrieval Log"));
    EXPECT_EQ(v.txtMail->textCursor().position(), 31000);
    // Lock toggles read-only. New empties the pane and leaves it unlocked.
    v.mnuLock_Click();
    EXPECT_FALSE(v.txtMail->isReadOnly());
    v.mnuLock_Click();
    v.mnuNew_Click();
    EXPECT_TRUE(v.txtMail->toPlainText().isEmpty());
    EXPECT_FALSE(v.txtMail->isReadOnly());
    EXPECT_FALSE(v.mnuLock->isChecked());

    // Check Email marks every account due; it starts a pass only when none runs.
    s.RetrievalRunning = true;
    v.mnuCheckMail_Click();
    EXPECT_EQ(s.POPMinutes, (std::array<int, 5>{-1, -1, -1, -1, -1}));
    EXPECT_EQ(main.checkTimers, 0);
    s.RetrievalRunning = false;
    v.mnuCheckMail_Click();
    EXPECT_EQ(main.checkTimers, 1);

    // Abort sets the shared abort flag and the main window's status text.
    v.mnuAbortRetrieve_Click();
    EXPECT_TRUE(s.AbortRetrieval);
    EXPECT_EQ(main.status, QStringLiteral("Aborting retrieval..."));
    s.AbortRetrieval = false;
    // Disconnect sets the abort flag too and asks the main window to disconnect. An error it
    // reports ends the text of a "POP3 Error" box.
    v.mnuDisconnect_Click();
    EXPECT_TRUE(s.AbortRetrieval);
    EXPECT_EQ(main.disconnects, 1);
    main.disconnectError = QStringLiteral("Socket closed");
    scriptedDialogs().expectMsgBox(QStringLiteral("POP3 Error"), vbOK);
    v.mnuDisconnect_Click();
    EXPECT_TRUE(scriptedDialogs().last().text.endsWith(QStringLiteral("Socket closed")));

    // The Window menu.
    LinkedWindowDoubles doubles{{WindowKind::Addresses, "adds"}, {WindowKind::NymRegistry, "nyms"},
                                {WindowKind::Stats, "stats"}, {WindowKind::Queue, "queue"}};
    // Entries 0 to 5 of the Window menu: the main window and each of the four doubles are shown
    // once, and entry 1 stays checked.
    for (int i = 0; i < 6; ++i)
        v.mnuWin_Click(i);
    EXPECT_EQ(main.shows, 1);
    for (WindowKind k : {WindowKind::Addresses, WindowKind::NymRegistry, WindowKind::Stats, WindowKind::Queue})
        EXPECT_EQ(doubles[k].shows, 1);
    EXPECT_TRUE(v.mnuWin[1]->isChecked());
    windowLinks().setMainWindow(&main);

    v.chkDecrypt->setChecked(true);
    // Opening the View menu sets mnuDecrypt from chkDecrypt: entry 0 checked, entry 1 not.
    v.mnuView_Click();
    EXPECT_TRUE(v.mnuDecrypt[0]->isChecked());
    EXPECT_FALSE(v.mnuDecrypt[1]->isChecked());
}

TEST_F(ViewerWindow, PrintsToAPdfFile)
{
    folder.mkdir(QStringLiteral("Inbox"));
    frmViewer &v = Viewer::get();
    v.txtMail->setPlainText(QStringLiteral("Line one of the message\nSecond <b>line</b>"));
    scriptedDialogs().expectSaveFile(std::nullopt);
    // Print asks for a file name through a save dialog; cancelling it writes no PDF.
    v.mnuPrint_Click();
    const QString pdf = folder.file(QStringLiteral("out.pdf"));
    EXPECT_FALSE(QFile::exists(pdf));
    scriptedDialogs().expectSaveFile(pdf);
    v.mnuPrint_Click();
    ASSERT_TRUE(QFile::exists(pdf));
    QProcess text;
    // Needs pdftotext on the path. The tag-like text must come out literally, so the pane is
    // printed as plain text.
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished());
    const QString out = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(out.contains(QStringLiteral("Line one of the message"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("Second <b>line</b>"))) << out.toStdString();
}

} // namespace
