// Rows of the message list dropped on the viewer's targets: the Trash with
// and without Ctrl, the Delete picture, the highlighted folder row (moved by
// hovering near the list's edge) and the decrypt box. The drops act on the
// selection; data of another kind is refused.
#include "frm_viewer.h"
#include "scripted_dialogs.h"
#include "shared_state.h"
#include "viewer_fixtures.h"
#include "viewer_window_test.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <gtest/gtest.h>

using namespace morvel;
using namespace morvel::test;

namespace {

const QDateTime Day(QDate(2026, 12, 1), QTime(8, 0));

class ViewerDrops : public ViewerTest {
protected:
    void SetUp() override
    {
        ViewerTest::SetUp();
        folder.mkdir("Inbox");
        folder.mkdir("Inbox/Alpha");
        folder.mkdir("Inbox/Beta");
        for (int i = 0; i < 3; ++i)
            setModified(folder.write(QStringLiteral("Inbox/MSG0000%1.ML0").arg(i), retrievedMessage("s")),
                        Day.addSecs(-60 * i));
        rows.setData(MailRowsMimeType, "1");
    }
    // Enter, move and drop at a point of the target, Ctrl as given.
    bool drop(QWidget *target, QPoint at, bool ctrl, const QMimeData &data)
    {
        const Qt::KeyboardModifiers mods = ctrl ? Qt::ControlModifier : Qt::NoModifier;
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, mods);
        QApplication::sendEvent(target, &enter);
        if (!enter.isAccepted())
            return false;
        EXPECT_EQ(enter.dropAction(), ctrl && target != v().imgDelete && target != v().chkDecrypt ? Qt::CopyAction
                                                                                                 : Qt::MoveAction);
        QDropEvent dropped(QPointF(at), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, mods);
        QApplication::sendEvent(target, &dropped);
        return dropped.isAccepted();
    }
    frmViewer &v() { return Viewer::get(); }
    int files(const QString &dir) { return QDir(folder.file(dir)).entryList({"*.ML0"}, QDir::Files).size(); }
    QMimeData rows;
};

TEST_F(ViewerDrops, TrashMovesOrCopiesWithCtrl)
{
    v().lstMail->item(0)->setSelected(true);
    EXPECT_TRUE(drop(v().imgTrash, {5, 5}, true, rows));
    EXPECT_EQ(files("Inbox/Trash"), 1);
    EXPECT_EQ(v().MessageCount(), 3);
    EXPECT_TRUE(drop(v().imgTrash, {5, 5}, false, rows));
    EXPECT_EQ(files("Inbox/Trash"), 2);
    EXPECT_EQ(v().MessageCount(), 2);
    // Text dragged from elsewhere is no message.
    QMimeData text;
    text.setText("hello");
    v().lstMail->item(0)->setSelected(true);
    EXPECT_FALSE(drop(v().imgTrash, {5, 5}, false, text));
    EXPECT_EQ(v().MessageCount(), 2);
}

TEST_F(ViewerDrops, DeletePictureAndDecryptBox)
{
    v().lstMail->item(2)->setSelected(true);
    scriptedDialogs().expectMsgBox("Delete 1 selected messages?", vbOK);
    EXPECT_TRUE(drop(v().imgDelete, {5, 5}, true, rows)); // Ctrl changes nothing here
    EXPECT_EQ(files("Inbox"), 2);
    v().lstMail->item(0)->setSelected(true);
    EXPECT_TRUE(drop(v().chkDecrypt, {5, 5}, false, rows));
    ASSERT_EQ(main.sessions.size(), 1);
    EXPECT_EQ(shared().DecryptTarget, 4);
    EXPECT_EQ(shared().DecryptCount, 1);
}

TEST_F(ViewerDrops, FolderListTakesTheHighlightedRow)
{
    QListWidget *list = v().lstDrik;
    v().show();
    ASSERT_EQ(list->currentItem()->text(), "Inbox");
    v().lstMail->item(0)->setSelected(true);
    // Dropped without moving the highlight: the listed folder itself.
    scriptedDialogs().expectMsgBox("Cannot move messages to current folder.", vbOK);
    EXPECT_TRUE(drop(list->viewport(), {5, 20}, false, rows));

    // Hovering at the bottom edge moves the highlight one row per tick.
    const QPoint bottom(5, list->viewport()->height() - 2);
    QDragEnterEvent enter(bottom, Qt::MoveAction, &rows, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &enter);
    for (int i = 0; i < 2; ++i) {
        QDragMoveEvent move(bottom, Qt::MoveAction, &rows, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &move);
    }
    EXPECT_EQ(list->currentItem()->text(), "Alpha");
    EXPECT_EQ(v().CurrentFolder, inbox); // the highlight loads nothing
    v().tmrOLE_Timer();
    QDragMoveEvent again(bottom, Qt::MoveAction, &rows, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &again);
    EXPECT_EQ(list->currentItem()->text(), "Beta");
    QDropEvent dropped(QPointF(bottom), Qt::MoveAction, &rows, Qt::LeftButton, Qt::ControlModifier);
    QApplication::sendEvent(list->viewport(), &dropped);
    EXPECT_EQ(files("Inbox/Beta"), 1);
    EXPECT_EQ(v().MessageCount(), 3); // Ctrl copied
    EXPECT_EQ(list->currentItem()->text(), "Inbox");
}

} // namespace
