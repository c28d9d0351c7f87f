// The viewer window driven by real input: mouse clicks on its pictures,
// buttons, check boxes, list rows and menus, right-clicks and keys, sent
// to the widgets themselves, with the effect of each handler checked.
#include "frm_viewer.h"
#include "linked_windows_double.h"
#include "real_input.h"
#include "recording_desktop.h"
#include "scripted_dialogs.h"
#include "shared_state.h"
#include "viewer_fixtures.h"
#include "viewer_window_test.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace morvel;
using namespace morvel::test;

namespace {

const QDateTime Day(QDate(2026, 12, 1), QTime(8, 0));

class ViewerClicks : public ViewerTest {
protected:
    frmViewer &open(int count)
    {
        for (int i = 0; i < count; ++i)
            setModified(folder.write(QStringLiteral("Inbox/M%1.ML0").arg(i),
                                     retrievedMessage("message " + QByteArray::number(i))),
                        Day.addSecs(60 * (count - i))); // M0 newest: row 0
        folder.mkdir(QStringLiteral("Inbox/Trash"));
        frmViewer &v = Viewer::get();
        EXPECT_TRUE(showForInput(v));
        return v;
    }
    QStringList trash() const
    {
        return QDir(inbox + QStringLiteral("/Trash")).entryList({QStringLiteral("*.ML0")}, QDir::Files);
    }
};

// The first click on the Trash makes the Trash folder; the folder list
// shows it at once, and its menu entries lead there.
TEST_F(ViewerClicks, TheTrashMadeByTheFirstClickIsListedAtOnce)
{
    frmViewer &v = open(2);
    QDir(inbox + QStringLiteral("/Trash")).removeRecursively();
    v.mnuUpdate_Click();
    const auto folders = [&v] {
        QStringList out;
        for (int i = 0; i < v.lstDrik->count(); ++i)
            out << v.lstDrik->item(i)->text();
        return out;
    };
    ASSERT_EQ(folders(), QStringList{QStringLiteral("Inbox")});
    clickRow(v.lstMail, 0);
    click(v.imgTrash);
    EXPECT_EQ(trash().size(), 1);
    EXPECT_EQ(folders(), (QStringList{QStringLiteral("Inbox"), QStringLiteral("Trash")}));
    EXPECT_EQ(v.lstDrik->currentItem()->text(), QStringLiteral("Inbox"));
    EXPECT_EQ(v.lstMail->count(), 1);
}

TEST_F(ViewerClicks, TrashDeletePopupAndTheRowShownAgain)
{
    frmViewer &v = open(3);
    clickRow(v.lstMail, 0);
    ASSERT_EQ(v.ShownIndex, 0);

    // A left click on the Trash moves the shown message there; its row goes
    // and the message that took the row is shown.
    click(v.imgTrash);
    EXPECT_EQ(trash().size(), 1);
    ASSERT_EQ(v.lstMail->count(), 2);
    EXPECT_EQ(v.ShownIndex, 0);
    EXPECT_TRUE(v.txtMail->toPlainText().contains(QStringLiteral("Subject: message 1")));

    // A click on Delete asks first.
    scriptedDialogs().expectMsgBox(QStringLiteral("Confirm Delete"), vbCancel);
    click(v.imgDelete);
    EXPECT_EQ(scriptedDialogs().last().text, QStringLiteral("Delete 1 selected messages?"));
    EXPECT_EQ(v.lstMail->count(), 2);

    // The File menu opened with nothing selected, closed with Escape; then a
    // row is selected and right-clicked: the pop-up's entries are enabled.
    clickRow(v.lstMail, 0, Qt::LeftButton, Qt::ControlModifier);
    ASSERT_TRUE(v.lstMail->selectedItems().isEmpty());
    ASSERT_TRUE(openMenu(v.menuBar(), v.mnuFile));
    EXPECT_FALSE(v.mnuSelected->isEnabled());
    closePopups();
    clickRow(v.lstMail, 1);
    clickRow(v.lstMail, 1, Qt::RightButton);
    ASSERT_TRUE(waitForEvents([&] { return openPopup() == v.mnuSelected; }, 2000));
    EXPECT_TRUE(v.mnuSelected->isEnabled());
    for (const char *caption : {"&Move To", "&Copy To", "D&elete", "&Wipe"}) {
        QAction *entry = entryNamed(v.mnuSelected, QLatin1String(caption));
        ASSERT_TRUE(entry) << caption;
        EXPECT_TRUE(entry->isEnabled()) << caption;
    }
    closePopups();

    // The retrieval log replaces the pane; a click on the row shown before
    // shows it again.
    shared().RetrievalLog = QStringLiteral("log of the last retrieval");
    ASSERT_EQ(v.ShownIndex, 1);
    ASSERT_TRUE(chooseFromMenuBar(v.menuBar(), v.mnuViewMenu, entryNamed(v.mnuViewMenu, QStringLiteral("&Retrieval Log"))));
    EXPECT_EQ(v.txtMail->toPlainText(), QStringLiteral("log of the last retrieval"));
    EXPECT_EQ(v.ShownIndex, -1);
    ASSERT_EQ(v.lstMail->currentRow(), 1);
    clickRow(v.lstMail, 1);
    EXPECT_EQ(v.ShownIndex, 1);
    EXPECT_TRUE(v.txtMail->toPlainText().contains(QStringLiteral("Subject: message 2")));
}

// A message whose files were removed behind the viewer's back: moving it
// through the pop-up's Move To takes its row away, with no box and nothing
// arriving in the folder.
TEST_F(ViewerClicks, MovingAMessageWhoseFilesAreGoneRemovesItsRow)
{
    folder.mkdir(QStringLiteral("Inbox/Work"));
    frmViewer &v = open(3);
    ASSERT_EQ(v.mnuMove[2]->text(), QStringLiteral("Work"));
    clickRow(v.lstMail, 1);
    ASSERT_EQ(v.message(1).FileName, QStringLiteral("M1.ML0"));
    ASSERT_TRUE(QFile::remove(inbox + QStringLiteral("/M1.ML0")));

    clickRow(v.lstMail, 1, Qt::RightButton);
    ASSERT_TRUE(waitForEvents([&] { return openPopup() == v.mnuSelected; }, 2000));
    QAction *moveTo = entryNamed(v.mnuSelected, QStringLiteral("&Move To"));
    ASSERT_TRUE(moveTo && moveTo->menu());
    ASSERT_TRUE(openSubmenu(v.mnuSelected, moveTo->menu()));
    ASSERT_TRUE(chooseEntry(moveTo->menu(), v.mnuMove[2]));
    ASSERT_EQ(v.lstMail->count(), 2);
    EXPECT_EQ(v.message(0).FileName, QStringLiteral("M0.ML0"));
    EXPECT_EQ(v.message(1).FileName, QStringLiteral("M2.ML0"));
    EXPECT_TRUE(scriptedDialogs().shown().isEmpty());
    EXPECT_TRUE(QDir(inbox + QStringLiteral("/Work")).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(inbox + QStringLiteral("/M0.ML0")));
    EXPECT_TRUE(QFileInfo::exists(inbox + QStringLiteral("/M2.ML0")));
}

TEST_F(ViewerClicks, EveryControlAndMenuAnswersTheUser)
{
    folder.write(QStringLiteral("Morvel.html"), "<html></html>");
    folder.write(QStringLiteral("books/reply.tbk"), "x");
    shared().Settings[SetBooksFolder] = folder.file(QStringLiteral("books"));
    RecordingDesktop desktop;
    LinkedWindowDoubles doubles{{WindowKind::Addresses, "adds"}, {WindowKind::MessageBook0, "book"}};
    frmViewer &v = open(3);

    // The arrows move between messages.
    clickRow(v.lstMail, 0);
    click(v.imgFlip[1]);
    EXPECT_EQ(v.ShownIndex, 1);
    click(v.imgFlip[0]);
    EXPECT_EQ(v.ShownIndex, 0);
    // Ctrl+Down in the text pane, and Enter in the list.
    QTest::keyClick(v.txtMail, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(v.ShownIndex, 1);
    v.txtMail->setPlainText(QStringLiteral("typed"));
    v.lstMail->setFocus();
    QTest::keyClick(v.lstMail, Qt::Key_Return);
    EXPECT_TRUE(v.txtMail->toPlainText().contains(QStringLiteral("Subject: message")));

    // The header box shows four header lines or all of them.
    ASSERT_TRUE(v.chkHeader->isChecked());
    const QString all = v.txtMail->toPlainText();
    clickBox(v.chkHeader);
    EXPECT_FALSE(v.chkHeader->isChecked());
    EXPECT_NE(v.txtMail->toPlainText(), all);
    clickBox(v.chkHeader);
    EXPECT_EQ(v.txtMail->toPlainText(), all);

    // The decrypt box asks for a decryption of a message that has none.
    scriptedDialogs().expectMsgBox(QStringLiteral("Confirm Decrypt"), vbCancel);
    clickBox(v.chkDecrypt);
    EXPECT_FALSE(v.chkDecrypt->isChecked());

    // The status line: a click names the file, a double-click copies its path.
    click(v.lblStat);
    EXPECT_EQ(v.lblStat->text(), v.message(v.ShownIndex).FileName);
    doubleClick(v.lblStat);
    EXPECT_EQ(desktop.clipboard, inbox + u'/' + v.message(v.ShownIndex).FileName);

    // A click in the text selects the shown message's row alone.
    ASSERT_TRUE(chooseFromMenuBar(v.menuBar(), v.mnuFolder, v.mnuSelAllMsg));
    EXPECT_EQ(v.lstMail->selectedItems().size(), 3);
    click(v.txtMail->viewport());
    EXPECT_EQ(v.lstMail->selectedItems().size(), 1);
    EXPECT_TRUE(v.lstMail->item(v.ShownIndex)->isSelected());

    // The reply box hands the message to the first book window.
    click(v.cboReply);
    ASSERT_TRUE(waitForEvents([&] { return v.cboReply->view()->isVisible(); }, 2000));
    // The list ignores a release that comes right after it opened.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    clickRow(v.cboReply->view(), v.cboReply->findText(QStringLiteral("reply")));
    EXPECT_EQ(shared().BookPaths[0], folder.file(QStringLiteral("books/reply.tbk")));
    EXPECT_EQ(doubles[WindowKind::MessageBook0].shows, 1);

    // Every menu opens; its opening handler runs, and an entry of each runs.
    for (QMenu *menu : {v.mnuFile, v.mnuEdit, v.mnuFolder, v.mnuViewMenu, v.mnuTools, v.mnuWindow, v.mnuHelp}) {
        ASSERT_TRUE(openMenu(v.menuBar(), menu)) << menu->title().toStdString();
        closePopups();
    }
    EXPECT_TRUE(v.mnuDecrypt[1]->isChecked()); // the View menu marks the raw view
    EXPECT_TRUE(v.mnuDelete[0]->isEnabled());  // the File menu: a message is shown
    scriptedDialogs().expectInputBox(QStringLiteral("Find Text in Message"), QStringLiteral("MESSAGE"));
    ASSERT_TRUE(chooseFromMenuBar(v.menuBar(), v.mnuEdit, entryNamed(v.mnuEdit, QStringLiteral("&Find"))));
    EXPECT_EQ(v.txtMail->textCursor().selectedText().toLower(), QStringLiteral("message"));
    ASSERT_TRUE(chooseFromMenuBar(v.menuBar(), v.mnuTools, entryNamed(v.mnuTools, QStringLiteral("Check &Email"))));
    EXPECT_EQ(main.checkTimers, 1);
    ASSERT_TRUE(chooseFromMenuBar(v.menuBar(), v.mnuWindow, v.mnuWin[2]));
    EXPECT_EQ(doubles[WindowKind::Addresses].shows, 1);
    ASSERT_TRUE(chooseFromMenuBar(v.menuBar(), v.mnuHelp, entryNamed(v.mnuHelp, QStringLiteral("&English"))));
    ASSERT_EQ(desktop.opened.size(), 1);
    EXPECT_EQ(desktop.opened[0].toLocalFile(), folder.file(QStringLiteral("Morvel.html")));
    ASSERT_TRUE(chooseFromMenuBar(v.menuBar(), v.mnuFile, entryNamed(v.mnuFile, QStringLiteral("&New"))));
    EXPECT_EQ(v.ShownIndex, -1);
    EXPECT_TRUE(v.txtMail->toPlainText().isEmpty());
}

} // namespace
