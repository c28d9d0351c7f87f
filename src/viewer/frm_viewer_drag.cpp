// Drag and drop of message rows: a drag from the message list carries only
// the viewer's own MIME type; the Trash and Delete pictures, the decrypt box
// and the folder list act on the list's selection when rows are dropped.
// Ctrl held at the drop copies.
#include "frm_viewer.h"

#include "dialogs.h"
#include "folder_tree.h"

#include <QDrag>
#include <QDropEvent>
#include <QMimeData>

namespace morvel {

void frmViewer::startMailDrag()
{
    if (lstMail->selectedItems().isEmpty())
        return;
    auto *data = new QMimeData;
    data->setData(MailRowsMimeType, QByteArray::number(lstMail->selectedItems().size()));
    auto *drag = new QDrag(lstMail);
    drag->setMimeData(data);
    drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
}

void frmViewer::tmrOLE_Timer()
{
    tmrOLE.stop();
}

// Moves the folder highlight one row when the pointer is near the list's
// top or bottom edge, at most one row per tick of tmrOLE.
static void scrollHighlight(frmViewer &v, int y)
{
    if (v.tmrOLE.isActive())
        return;
    const int edge = toPixels(250);
    const int row = v.lstDrik->currentRow();
    int next = row;
    if (y < edge && row > 0)
        next = row - 1;
    else if (y > v.lstDrik->viewport()->height() - edge && row < v.lstDrik->count() - 1)
        next = row + 1;
    if (next == row)
        return;
    v.SelectionGuard = true;
    v.lstDrik->setCurrentRow(next);
    v.SelectionGuard = false;
    v.tmrOLE.start();
}

bool frmViewer::handleDragEvent(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return false;
    const bool folders = watched == lstDrik->viewport() || watched == lstDrik;
    if (watched != imgTrash && watched != imgDelete && watched != chkDecrypt && !folders)
        return false;
    auto *drop = static_cast<QDropEvent *>(event);
    if (!drop->mimeData() || !drop->mimeData()->hasFormat(MailRowsMimeType)) {
        drop->ignore();
        return true;
    }
    const bool ctrl = drop->modifiers() & Qt::ControlModifier;
    // The pictures of the Trash and the folder list copy with Ctrl; the
    // others always move.
    const bool copy = ctrl && (watched == imgTrash || folders);
    drop->setDropAction(copy ? Qt::CopyAction : Qt::MoveAction);
    drop->accept();
    if (type == QEvent::DragMove && folders)
        scrollHighlight(*this, drop->position().toPoint().y());
    if (type != QEvent::Drop)
        return true;
    if (watched == imgTrash) {
        if (copy)
            mnuCopy_Click(0);
        else
            mnuMove_Click(0);
    } else if (watched == imgDelete) {
        mnuDeleteSel_Click(0);
    } else if (watched == chkDecrypt) {
        DecryptSelected(4);
    } else {
        dropOnFolderList(copy);
    }
    return true;
}

void frmViewer::dropOnFolderList(bool copy)
{
    ViewerBusy = true;
    const int row = lstDrik->currentRow();
    if (row >= 0) {
        const QString text = lstDrik->item(row)->text();
        const QString target = text == u"Inbox" ? InboxFolder : InboxFolder + u'/' + text;
        if (target.compare(CurrentFolder, Qt::CaseInsensitive) == 0) {
            if (copy)
                MsgBox(QStringLiteral("Cannot copy messages to same folder."), vbCritical,
                       QStringLiteral("Copy to Same Folder"));
            else
                MsgBox(QStringLiteral("Cannot move messages to current folder."), vbOKOnly,
                       QStringLiteral("Move Error"));
        } else {
            CopyMoveMessages(target, copy ? 1 : 2);
        }
    }
    const QString current = CurrentFolder.compare(InboxFolder, Qt::CaseInsensitive) == 0
                                ? QStringLiteral("Inbox")
                                : folderShortName(CurrentFolder);
    SelectionGuard = true;
    for (int i = 0; i < lstDrik->count(); ++i)
        if (lstDrik->item(i)->text() == current)
            lstDrik->setCurrentRow(i);
    SelectionGuard = false;
    ViewerBusy = false;
}

} // namespace morvel
