// Filing messages in the viewer: copies and moves into folders of the Inbox
// tree (menu targets by full name, another file system refused, both parts
// or neither, one box per unmovable row), the Trash and Delete pictures,
// the three deletes, and Ctrl+Delete / Ctrl+Insert.
#include "frm_viewer.h"
#include "message_filing.h"
#include "scripted_dialogs.h"
#include "shared_state.h"
#include "viewer_fixtures.h"

#include <QDir>
#include <QApplication>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace morvel;
using namespace morvel::test;

namespace {

// Base time for the files' modification times; each row is one minute older than the row above it.
const QDateTime Day(QDate(2026, 12, 1), QTime(8, 0));

// Builds the shared state by hand: a reset, the program folder, RetText[1] set to the Inbox path,
// and the Inbox folder itself.
class ViewerFiling : public DialogTest {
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
        // Clears any rename hook a test installed so it cannot affect the next test. The viewer is
        // then unloaded so each test starts with a fresh window.
        setRenameCall({});
        Viewer::unload();
        DialogTest::TearDown();
    }
    // A message listed at the given row (newest first); decrypted adds .ML1.
    void message(const QString &dir, const QString &base, int row, bool decrypted = false)
    {
        // Both parts share the row's time. The decrypted part's subject starts with "plain " so
        // the two can be told apart.
        setModified(folder.write(dir + u'/' + base + QStringLiteral(".ML0"), retrievedMessage(base.toLatin1())),
                    Day.addSecs(-60 * row));
        if (decrypted)
            setModified(folder.write(dir + u'/' + base + QStringLiteral(".ML1"), retrievedMessage("plain " + base.toLatin1())),
                        Day.addSecs(-60 * row));
    }
    QStringList names(const QString &dir) const
    {
        // Lists only files, sorted by name, so whole lists can be compared directly.
        return QDir(folder.file(dir)).entryList(QDir::Files, QDir::Name);
    }
    // Returns the base of each listed file name, in list order; for example, "MSG00001.ML0" gives
    // "MSG00001".
    QStringList subjects(frmViewer &v) const
    {
        QStringList out;
        for (int i = 0; i < v.MessageCount(); ++i)
            out.append(v.message(i).FileName.section(u'.', 0, 0));
        return out;
    }
    void select(frmViewer &v, std::initializer_list<int> rows)
    {
        // Replaces the selection instead of adding to it.
        v.lstMail->clearSelection();
        for (int r : rows)
            v.lstMail->item(r)->setSelected(true);
    }
    TempFolder folder;
    QString inbox;
};

TEST_F(ViewerFiling, CopyGivesFreshNamesAndKeepsTheSource)
{
    folder.mkdir("Inbox/Keep");
    for (int i = 0; i < 3; ++i) {
        const QString base = QStringLiteral("MSG0000%1").arg(i);
        message("Inbox", base, i, i == 1);
        // Keep already holds files with the same base names, so every copy must take a name that
        // is not in use.
        folder.write("Inbox/Keep/" + base + ".ML0", "other " + base.toLatin1()); // the same base names
    }
    frmViewer &v = Viewer::get();
    select(v, {0, 1, 2});
    // Entry 2 targets Keep. Entry 1 targets the listed folder, which is refused at the end of this
    // test.
    ASSERT_EQ(v.mnuCopy[2]->text(), "Keep");
    v.mnuCopy[2]->trigger();
    EXPECT_FALSE(v.ViewerBusy);
    // Three old files, three new raw copies and one decrypted copy.
    const QStringList copied = names("Inbox/Keep");
    // 3 old files + 3 raw copies + 1 decrypted copy (only MSG00001 has an .ML1) = 7.
    EXPECT_EQ(copied.size(), 7) << copied.join(' ').toStdString();
    EXPECT_EQ(copied.filter(".ML1").size(), 1);
    EXPECT_EQ(folder.read("Inbox/Keep/MSG00000.ML0"), "other MSG00000");
    // A copy leaves the source list and its selection as they were.
    EXPECT_EQ(v.MessageCount(), 3);
    EXPECT_EQ(v.lstMail->selectedItems().size(), 3);
    // Copying into the listed folder is refused.
    scriptedDialogs().expectMsgBox("Cannot copy messages to same folder.", vbOK);
    v.mnuCopy_Click(1);
}

TEST_F(ViewerFiling, MenuTargetsKeepTheFullFolderName)
{
    folder.mkdir("Inbox/LongFolderName");
    folder.mkdir("Inbox/R&D");
    message("Inbox", "MSG00001", 0);
    frmViewer &v = Viewer::get();
    ASSERT_EQ(v.mnuMove[2]->text(), "LongFolderName");
    // The full name is kept, not cut to 8 characters, and '&' is doubled so Qt shows it instead of
    // making an access key.
    ASSERT_EQ(v.mnuMove[3]->text(), "R&&D"); // no access key
    select(v, {0});
    v.mnuMove_Click(2);
    EXPECT_EQ(names("Inbox/LongFolderName").size(), 1);
    // The move empties the listed Inbox, and no folder with a shortened name appears.
    EXPECT_FALSE(QFileInfo::exists(inbox + "/LongFold"));
    EXPECT_EQ(v.MessageCount(), 0);
}

TEST_F(ViewerFiling, MoveToAnotherFileSystemIsRefused)
{
    // On Linux /dev/shm is normally a separate in-memory mount. The Shm link inside Inbox puts a
    // folder on that file system into the Inbox tree.
    QTemporaryDir shm(QStringLiteral("/dev/shm/mrvXXXXXX"));
    ASSERT_TRUE(shm.isValid());
    ASSERT_TRUE(QFile::link(shm.path(), inbox + "/Shm"));
    message("Inbox", "MSG00001", 0, true);
    frmViewer &v = Viewer::get();
    select(v, {0});
    scriptedDialogs().expectMsgBox("You cannot move files to a different drive.", vbOK);
    // Mode 2 is the move, which is refused with the box and leaves both parts in place. Mode 1
    // below is the copy, which writes both parts.
    v.CopyMoveMessages(inbox + "/Shm", 2);
    EXPECT_EQ(names("Inbox"), (QStringList{"MSG00001.ML0", "MSG00001.ML1"}));
    EXPECT_TRUE(QDir(shm.path()).isEmpty());
    // Copying there works.
    v.CopyMoveMessages(inbox + "/Shm", 1);
    EXPECT_EQ(QDir(shm.path()).entryList(QDir::Files).size(), 2);
}

TEST_F(ViewerFiling, FailedSecondRenameLeavesTheMessageWhole)
{
    folder.mkdir("Inbox/Work");
    message("Inbox", "MSG00001", 0, true);
    frmViewer &v = Viewer::get();
    // The hook fails every rename of an .ML1 with EIO and passes all others to std::rename.
    setRenameCall([](const QByteArray &from, const QByteArray &to) {
        if (from.endsWith(".ML1")) {
            errno = EIO;
            return -1;
        }
        return std::rename(from.constData(), to.constData());
    });
    select(v, {0});
    scriptedDialogs().expectMsgBox("An error occurred copying messages.", vbOK);
    v.mnuMove_Click(2);
    // Neither part ends up in Work, both remain in Inbox, and the message stays listed.
    EXPECT_EQ(names("Inbox").filter(".ML"), (QStringList{"MSG00001.ML0", "MSG00001.ML1"}));
    EXPECT_TRUE(names("Inbox/Work").isEmpty());
    EXPECT_EQ(subjects(v), QStringList{"MSG00001"});
}

TEST_F(ViewerFiling, UnmovableRowIsTriedOnceAndTheRestMove)
{
    folder.mkdir("Inbox/Work");
    // Work already holds an a.TXT, so only row 0 cannot move.
    for (const char *name : {"a.TXT", "b.TXT", "c.TXT"})
        folder.write(QStringLiteral("Inbox/") + name, "mine\r\n");
    folder.write("Inbox/Work/a.TXT", "taken\r\n");
    frmViewer &v = Viewer::get();
    ASSERT_EQ(subjects(v), (QStringList{"a", "b", "c"}));
    select(v, {0, 1, 2});
    scriptedDialogs().expectMsgBox("already exists.", vbOK); // one box, for the first row only
    v.mnuMove_Click(2);
    // b and c move on after the single box, and neither copy of a.TXT is overwritten.
    EXPECT_EQ(subjects(v), QStringList{"a"});
    EXPECT_EQ(names("Inbox/Work"), (QStringList{"a.TXT", "b.TXT", "c.TXT"}));
    EXPECT_EQ(folder.read("Inbox/a.TXT"), "mine\r\n");
    EXPECT_EQ(folder.read("Inbox/Work/a.TXT"), "taken\r\n");
}

TEST_F(ViewerFiling, TrashAndDeletePicturesShowTheNextRow)
{
    for (int i = 0; i < 3; ++i)
        message("Inbox", QStringLiteral("MSG0000%1").arg(i), i);
    frmViewer &v = Viewer::get();
    // Row 1 is shown, so the Trash picture acts on it.
    v.lstMail->setCurrentRow(1);
    ASSERT_EQ(v.ShownIndex, 1);
    v.imgTrash_click();
    EXPECT_EQ(names("Inbox/Trash").filter(".ML0").size(), 1);
    // MSG00002 moves up into row 1, and that row is shown and selected.
    EXPECT_EQ(subjects(v), (QStringList{"MSG00000", "MSG00002"}));
    EXPECT_EQ(v.ShownIndex, 1); // the message that took the row
    EXPECT_TRUE(v.txtMail->toPlainText().contains("MSG00002"));
    EXPECT_EQ(v.lstMail->selectedItems().size(), 1);

    // The Delete picture, cancelled: nothing changes.
    scriptedDialogs().expectMsgBox("Delete 1 selected messages?", vbCancel);
    v.imgDelete_Click();
    EXPECT_EQ(v.ShownIndex, 1);
    EXPECT_EQ(v.MessageCount(), 2);
    // Deleting the last row clears the pane.
    scriptedDialogs().expectMsgBox("Delete 1 selected messages?", vbOK);
    v.imgDelete_Click();
    EXPECT_EQ(subjects(v), QStringList{"MSG00000"});
    // Row 1 was the last row, so nothing takes its place and the pane is cleared.
    EXPECT_EQ(v.ShownIndex, -1);
    EXPECT_TRUE(v.txtMail->toPlainText().isEmpty());
    EXPECT_FALSE(v.ViewerBusy);
}

TEST_F(ViewerFiling, DeleteRawAndDecryptParts)
{
    // index picks the delete command (0 both parts, 1 raw only, 2 decrypted only). left lists the
    // M.* files that must remain, and listed says whether the entry stays in the list.
    struct Case {
        int index;
        const char *title;
        bool decrypted, text;
        QStringList left;
        bool listed;
    } cases[] = {
        {0, "Confirm Delete", true, false, {}, false},
        {1, "Confirm Delete Raw Only", false, false, {"M.ML0"}, true},
        {1, "Confirm Delete Raw Only", true, false, {"M.ML1"}, true},
        {2, "Confirm Delete Decrypted Only", true, false, {"M.ML0"}, true},
        {2, "Confirm Delete Decrypted Only", false, true, {}, false}, // a text file goes, the reload drops it
        {1, "Confirm Delete Raw Only", false, true, {"M.TXT"}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.title) + (c.text ? " text" : c.decrypted ? " decrypted" : " raw"));
        // Each case starts from an empty Inbox with only its own file written.
        QDir(inbox).removeRecursively();
        QDir().mkpath(inbox);
        if (c.text)
            folder.write("Inbox/M.TXT", "text\r\n");
        else
            message("Inbox", "M", 0, c.decrypted);
        frmViewer &v = Viewer::get();
        v.RefreshFolder();
        select(v, {0});
        scriptedDialogs().expectMsgBox(c.title, vbOK);
        v.mnuDeleteSel[c.index]->trigger();
        // The pattern keeps only files of M, so other files in Inbox do not affect the comparison.
        EXPECT_EQ(names("Inbox").filter(QRegularExpression("^M\\.")), c.left);
        EXPECT_EQ(v.MessageCount(), c.listed ? 1 : 0);
        Viewer::unload();
    }
}

TEST_F(ViewerFiling, CtrlKeysMoveToTrashAndDelete)
{
    message("Inbox", "MSG00001", 0);
    message("Inbox", "MSG00002", 1);
    frmViewer &v = Viewer::get();
    v.lstMail->setCurrentRow(0);
    v.lstMail->setFocus();
    // Ctrl+Insert moves the current message to Trash without a box. Ctrl+Delete below asks first,
    // then deletes.
    QKeyEvent insert(QEvent::KeyPress, Qt::Key_Insert, Qt::ControlModifier);
    QApplication::sendEvent(v.lstMail, &insert);
    EXPECT_EQ(subjects(v), QStringList{"MSG00002"});
    EXPECT_EQ(names("Inbox/Trash").filter(".ML0").size(), 1);
    scriptedDialogs().expectMsgBox("Delete 1 selected messages?", vbOK);
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::ControlModifier);
    QApplication::sendEvent(v.lstMail, &del);
    EXPECT_EQ(v.MessageCount(), 0);
    EXPECT_TRUE(names("Inbox").filter(".ML").isEmpty());
}

} // namespace
