// The viewer's folder commands: new, rename and delete folders, the update
// and rebuild of an index, the Inbox path, and emptying the Trash.
#include "frm_viewer.h"
#include "scripted_dialogs.h"
#include "shared_state.h"
#include "viewer_fixtures.h"

#include <QApplication>
#include <QMouseEvent>
#include <gtest/gtest.h>

using namespace morvel;
using namespace morvel::test;

namespace {

// Sets up the same shared state and Inbox folder as the filing tests, with no rename hook.
class ViewerFolders : public DialogTest {
protected:
    void SetUp() override
    {
        resetSharedState();
        shared().ProgramDir = folder.path();
        shared().RetText[1] = folder.path() + QStringLiteral("/Inbox");
        inbox = folder.mkdir(QStringLiteral("Inbox"));
    }
    void TearDown() override
    {
        Viewer::unload();
        DialogTest::TearDown();
    }
    // Returns the lstDrik row texts in their list order.
    QStringList rows(frmViewer &v)
    {
        QStringList out;
        for (int i = 0; i < v.lstDrik->count(); ++i)
            out.append(v.lstDrik->item(i)->text());
        return out;
    }
    TempFolder folder;
    QString inbox;
};

TEST_F(ViewerFolders, NewFolderNames)
{
    folder.mkdir(QStringLiteral("Inbox/Work"));
    frmViewer &v = Viewer::get();
    struct Case {
        const char *answer;
        // Names are cut at the first dot or space and to 8 characters. Refused: a leading dot or
        // space, "Inbox", "work" (existing Work differs only in case) and a slash.
        const char *made; // empty: refused as invalid
    } cases[] = {
        {"Friends", "Friends"}, {"LongerThanEight", "LongerTh"}, {"ab.cd", "ab"}, {"xy cd", "xy"},
        {".hidden", ""},        {" lead", ""},                  {"Inbox", ""},  {"work", ""},
        {"a/b", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer);
        scriptedDialogs().expectInputBox(QStringLiteral("Create Mail Folder"), QString::fromLatin1(c.answer));
        // A refused name also raises the invalid-name box, so its answer is queued too.
        if (!*c.made)
            scriptedDialogs().expectMsgBox(QStringLiteral("The name you have chosen is invalid."), vbOK);
        v.mnuFold_Click(0);
        EXPECT_FALSE(v.ViewerBusy);
        if (*c.made) {
            EXPECT_TRUE(QFileInfo(inbox + u'/' + QLatin1String(c.made)).isDir());
        }
    }
    // "a/b" was refused whole, so no folder "a" was created.
    EXPECT_FALSE(QFileInfo::exists(inbox + QStringLiteral("/a")));
    // Inbox comes first, then the rest in code order, which puts capitals before lower case: F, L,
    // W, a, x.
    EXPECT_EQ(rows(v), (QStringList{"Inbox", "Friends", "LongerTh", "Work", "ab", "xy"}));
    EXPECT_EQ(v.CurrentFolder, inbox);
    // Cancel does nothing.
    scriptedDialogs().expectInputBox(QStringLiteral("Create Mail Folder"), std::nullopt);
    v.mnuFold_Click(0);
}

TEST_F(ViewerFolders, RenameAndDelete)
{
    folder.mkdir(QStringLiteral("Inbox/Old"));
    folder.mkdir(QStringLiteral("Inbox/Taken"));
    folder.write(QStringLiteral("Inbox/Old/A.ML0"), retrievedMessage("in old"));
    frmViewer &v = Viewer::get();

    // While Inbox is the current row it can be neither renamed nor deleted.
    scriptedDialogs().expectMsgBox(QStringLiteral("You cannot rename the Inbox folder."), vbOK);
    v.mnuFold_Click(1);
    scriptedDialogs().expectMsgBox(QStringLiteral("You cannot delete the current Inbox folder."), vbOK);
    v.mnuFold_Click(2);

    v.lstDrik->setCurrentRow(1);
    ASSERT_EQ(v.CurrentFolder, inbox + QStringLiteral("/Old"));
    ASSERT_EQ(v.MessageCount(), 1);
    scriptedDialogs().expectInputBox(QStringLiteral("Please enter a new name for the folder 'Old':"),
                                     QStringLiteral("Taken"));
    // Taken already exists, so the rename fails and Old stays as it was.
    scriptedDialogs().expectMsgBox(QStringLiteral("Folder Error"), vbOK);
    v.mnuFold_Click(1);
    EXPECT_TRUE(QFileInfo(inbox + QStringLiteral("/Old")).isDir());
    EXPECT_FALSE(v.ViewerBusy);

    scriptedDialogs().expectInputBox(QStringLiteral("Rename Mail Folder"), QStringLiteral("New"));
    v.mnuFold_Click(1);
    // After a rename the current folder, the highlighted row and the window title all follow the
    // new name, and the message is still listed.
    EXPECT_EQ(v.CurrentFolder, inbox + QStringLiteral("/New"));
    EXPECT_EQ(rows(v), (QStringList{"Inbox", "New", "Taken"}));
    EXPECT_EQ(v.lstDrik->currentItem()->text(), QStringLiteral("New"));
    EXPECT_EQ(v.MessageCount(), 1);
    EXPECT_EQ(v.windowTitle(), QStringLiteral("View Mail  [New]"));

    scriptedDialogs().expectMsgBox(QStringLiteral("Delete folder New and all files within it?"), vbCancel);
    v.mnuFold_Click(2);
    // The second button (Cancel) is the default of the delete box.
    EXPECT_EQ(scriptedDialogs().last().style, vbOKCancel + vbExclamation + vbDefaultButton2);
    EXPECT_TRUE(QFileInfo::exists(inbox + QStringLiteral("/New/A.ML0")));
    scriptedDialogs().expectMsgBox(QStringLiteral("Confirm Delete Folder"), vbOK);
    v.mnuFold_Click(2);
    EXPECT_FALSE(QFileInfo::exists(inbox + QStringLiteral("/New")));
    // Deleting the listed folder returns the viewer to Inbox.
    EXPECT_EQ(v.CurrentFolder, inbox);
    EXPECT_EQ(rows(v), (QStringList{"Inbox", "Taken"}));
    EXPECT_FALSE(QFileInfo::exists(inbox + QStringLiteral("/MRVMail.IDX"))); // no records of the deleted folder
}

TEST_F(ViewerFolders, EmptyTrashAndItsPicture)
{
    struct Case {
        // fixedMail puts an .ML1 in the Fixed folder, which triggers the "Purge Fixed?" question.
        // fixedLeft says whether that file must survive. With no mail in Fixed no box is expected,
        // so answer 0 is never used.
        bool fixedMail;
        int answer; // to "Purge Fixed?"
        bool fixedLeft;
    } cases[] = {{false, 0, false}, {true, vbNo, true}, {true, vbYes, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer);
        // Each pass rewrites the Trash message and keep.txt. The end of each pass removes P.ML1 so
        // the next case starts without it.
        folder.write(QStringLiteral("Inbox/Trash/T.ML0"), retrievedMessage("gone"));
        folder.write(QStringLiteral("Inbox/Fixed/keep.txt"), "not mail");
        if (c.fixedMail)
            folder.write(QStringLiteral("Inbox/Fixed/P.ML1"), "part");
        frmViewer &v = Viewer::get();
        EXPECT_TRUE(v.trashFull);
        v.lstDrik->setCurrentRow(rows(v).indexOf(QStringLiteral("Trash")));
        ASSERT_EQ(v.MessageCount(), 1);
        if (c.fixedMail)
            scriptedDialogs().expectMsgBox(QStringLiteral("Purge Fixed?"), c.answer);
        v.mnuEmpty_Click();
        EXPECT_FALSE(v.trashFull);
        EXPECT_EQ(v.MessageCount(), 0); // the listed Trash was reloaded
        // Only the index of the listed Trash, rewritten by the reload, stays.
        EXPECT_TRUE(QDir(inbox + QStringLiteral("/Trash")).entryList({QStringLiteral("*.ML?")}, QDir::Files).isEmpty());
        EXPECT_EQ(QFileInfo::exists(inbox + QStringLiteral("/Fixed/P.ML1")), c.fixedLeft);
        // Files that are not mail in Fixed are kept in every case.
        EXPECT_TRUE(QFileInfo::exists(inbox + QStringLiteral("/Fixed/keep.txt")));
        Viewer::unload();
        QFile::remove(inbox + QStringLiteral("/Fixed/P.ML1"));
    }
    // The index alone does not make the Trash full.
    folder.write(QStringLiteral("Inbox/Trash/MRVMail.IDX"), "MRV_MAILINDEX\r\n");
    EXPECT_FALSE(Viewer::get().trashFull);
}

TEST_F(ViewerFolders, InboxPathAndIndexCommands)
{
    folder.write(QStringLiteral("Inbox/A.ML0"), retrievedMessage("a"));
    const QString other = folder.file(QStringLiteral("Other"));
    frmViewer &v = Viewer::get();
    // The answer ends with a slash, which is not part of the stored InboxFolder.
    scriptedDialogs().expectInputBox(QStringLiteral("Enter new Inbox path:"), other + u'/');
    v.mnuChangeDrik_Click();
    EXPECT_EQ(scriptedDialogs().last().title, QStringLiteral("Change Inbox Path"));
    EXPECT_EQ(v.InboxFolder, other);
    EXPECT_EQ(v.CurrentFolder, other);
    EXPECT_TRUE(QFileInfo(other).isDir());
    EXPECT_EQ(v.MessageCount(), 0);
    // Leaving the old Inbox writes its index file. The saved Inbox option is left unchanged.
    EXPECT_TRUE(QFileInfo::exists(inbox + QStringLiteral("/MRVMail.IDX"))); // the Inbox's index was written
    EXPECT_EQ(shared().RetText[1], folder.path() + QStringLiteral("/Inbox")); // the options stay

    // mnuHome_Click goes back to the Inbox from the options.
    v.mnuHome_Click();
    EXPECT_EQ(v.InboxFolder, inbox);
    ASSERT_EQ(v.MessageCount(), 1);

    // Rebuild reads every message again; Update Index keeps what the index holds.
    const int reads = v.store.headerReads;
    v.mnuUpdate_Click();
    EXPECT_EQ(v.store.headerReads, reads);
    v.mnuRebuild_Click();
    // headerReads counts message header reads. One message, so a rebuild adds exactly one.
    EXPECT_EQ(v.store.headerReads, reads + 1);
    EXPECT_EQ(v.lblStat->text(), QStringLiteral("Inbox: 1 messages.   1 unread."));
}

} // namespace

namespace {

// A left click as the mouse gives it: press and release on the list.
void clickRow(QListWidget *list, const QString &text)
{
    // Exactly one row must match. Being an ASSERT inside a helper, a failure only returns from
    // clickRow, and the test carries on.
    const QList<QListWidgetItem *> found = list->findItems(text, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << text.toStdString();
    const QPoint at = list->visualItemRect(found.front()).center();
    QWidget *viewport = list->viewport();
    // The point is in viewport coordinates, and the global point is mapped from it, as a real
    // click would give.
    QMouseEvent press(QEvent::MouseButtonPress, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, {});
    QApplication::sendEvent(viewport, &release);
}

// A click on a folder, and an update request after a retrieval, show the
// files and folders that are there now: a file dropped into the Inbox, the
// Trash folder that the first move made, a folder made from outside.
TEST_F(ViewerFolders, AClickOrAnUpdateShowsWhatIsThereNow)
{
    folder.write(QStringLiteral("Inbox/A.ML0"), retrievedMessage("a"));
    frmViewer &v = Viewer::get();
    v.show();
    ASSERT_EQ(v.MessageCount(), 1);
    EXPECT_EQ(rows(v), QStringList{"Inbox"});

    // B.ML0 appears after the folder was listed. A click on the row that is already current must
    // still list it.
    folder.write(QStringLiteral("Inbox/B.ML0"), retrievedMessage("b"));
    clickRow(v.lstDrik, QStringLiteral("Inbox"));
    EXPECT_EQ(v.MessageCount(), 2);

    v.lstMail->item(0)->setSelected(true);
    // Moving to Trash creates the Trash folder. The next click shows its new row and lists the one
    // message left in Inbox.
    v.CopyMoveMessages(inbox + QStringLiteral("/Trash"), 2);
    ASSERT_TRUE(QFileInfo(inbox + QStringLiteral("/Trash")).isDir());
    clickRow(v.lstDrik, QStringLiteral("Inbox"));
    EXPECT_EQ(rows(v), (QStringList{"Inbox", "Trash"}));
    EXPECT_EQ(v.MessageCount(), 1);
    EXPECT_EQ(v.lstDrik->currentItem()->text(), QStringLiteral("Inbox"));

    // Another row: its folder is listed once, by the change of row.
    const int reads = v.store.headerReads;
    clickRow(v.lstDrik, QStringLiteral("Trash"));
    EXPECT_EQ(v.CurrentFolder, inbox + QStringLiteral("/Trash"));
    EXPECT_EQ(v.MessageCount(), 1);
    // The click changes the row, and the folder is read just once, not a second time for the click
    // itself.
    EXPECT_EQ(v.store.headerReads, reads + 1);
    clickRow(v.lstDrik, QStringLiteral("Inbox"));

    // The update request a retrieval makes.
    folder.mkdir(QStringLiteral("Inbox/Saved"));
    folder.write(QStringLiteral("Inbox/C.ML0"), retrievedMessage("c"));
    // The Tag names the folder to update: the Inbox path followed by a space. The timer then lists
    // both the new message and the folder made outside the viewer.
    v.tmrUpdate.Tag = inbox + u' ';
    v.tmrUpdate_Timer();
    EXPECT_EQ(v.MessageCount(), 2);
    EXPECT_EQ(rows(v), (QStringList{"Inbox", "Saved", "Trash"}));
}

} // namespace
