// Filing the selected messages: moving and copying them into folders of the
// Inbox tree, the Trash and Delete pictures, deleting whole messages or one
// of their parts, and wiping them with the wipe program in a DOS session.
#include "frm_viewer.h"

#include "dialogs.h"
#include "file_lookup.h"
#include "folder_helpers.h"
#include "message_filing.h"
#include "shared_state.h"
#include "text_helpers.h"
#include "vb_number.h"
#include "wipe_file.h"

#include <QFile>
#include <QFileInfo>

namespace morvel {

namespace {

// Carriage return placed between a message box's sentence and its detail text.
const QChar CR(13);

// Folder paths are compared without regard to case.
bool sameFolder(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

// Unlike ShowMessage's empty case, which leaves the pane editable, the cleared pane is locked
// read-only.
void frmViewer::clearShownPane()
{
    txtMail->clear();
    lblStat->clear();
    txtMail->setReadOnly(true);
    mnuLock->setChecked(true);
}

int frmViewer::selectedCount() const
{
    int n = 0;
    for (int i = 0; i < lstMail->count(); ++i)
        if (lstMail->item(i)->isSelected())
            ++n;
    return n;
}

int frmViewer::firstSelectedRow() const
{
    for (int i = 0; i < lstMail->count(); ++i)
        if (lstMail->item(i)->isSelected())
            return i;
    return -1;
}

// Index 0 is the Trash and index 1 is the Inbox itself. Higher indexes name a subfolder through
// the action's data; item is read only in that case.
QString frmViewer::menuTarget(const QAction *item, int index) const
{
    if (index == 0)
        return InboxFolder + QStringLiteral("/Trash");
    if (index == 1)
        return InboxFolder;
    return InboxFolder + u'/' + item->data().toString();
}

// The record and the list row are removed at the same index, so the two stay aligned.
void frmViewer::RemoveMessageAt(int index)
{
    if (index < 0 || index >= MessageCount())
        return;
    store.MessageList.removeAt(index);
    // The caller's guard value is saved and restored, so this works inside callers that already
    // hold the guard.
    const bool guard = SelectionGuard;
    SelectionGuard = true;
    delete lstMail->takeItem(index);
    SelectionGuard = guard;
    // ShownIndex follows the removal. For example, if row 5 is shown, removing row 2 makes it 4,
    // and removing row 5 makes it -1.
    if (ShownIndex == index)
        ShownIndex = -1;
    else if (ShownIndex > index)
        --ShownIndex;
    // The clamp keeps ShownIndex inside the shortened list; -1 then clears the pane.
    ShownIndex = std::min(ShownIndex, MessageCount() - 1);
    if (ShownIndex == -1)
        clearShownPane();
}

// Copies (mode 1) or moves (mode 2) the selected messages into destination.
void frmViewer::CopyMoveMessages(const QString &destination, int mode)
{
    // The destination is stripped of its trailing slash before use. Nothing is done when no row is
    // selected, or when the folder cannot be made.
    const QString dest = StripSlash(destination);
    if (firstSelectedRow() < 0)
        return;
    const bool existed = QFileInfo(dest).isDir();
    if (!EnsureDir(dest))
        return;
    // A folder made here (the Trash, the first time) is listed at once.
    if (!existed)
        RefreshFolderList();
    const bool move = mode == 2;
    // A rename moves only within one file system; anything else would copy.
    if (move && !sameFileSystem(CurrentFolder, dest)) {
        MsgBox(QStringLiteral("You cannot move files to a different drive.  Please use copy, then delete or wipe the "
                              "original."),
               vbCritical, QStringLiteral("Data Move Error"));
        return;
    }
    SelectionGuard = true;
    QString error;
    // One message: true when it left this folder.
    const auto handle = [&](int i) -> bool {
        const MessageRecord &r = message(i);
        if (r.MsgType == u"TXT") {
            const QString from = CurrentFolder + u'/' + r.FileName;
            const QString to = dest + u'/' + r.FileName;
            if (!QFileInfo::exists(from)) {
                MsgBox(QStringLiteral("The file ") + from + QStringLiteral(" was not found."), vbCritical,
                       QStringLiteral("File Not Found"));
                return false;
            }
            // An existing file of the same name at the destination is never overwritten; that
            // message is skipped with a notice.
            if (QFileInfo::exists(to)) {
                MsgBox(QStringLiteral("The file ") + to + QStringLiteral(" already exists."));
                return false;
            }
            if (move) {
                if (const Result r = renameFile(from, to); !r) {
                    error = r.errorString;
                    return false;
                }
                return true;
            }
            QFile file(from);
            if (!file.copy(to))
                error = file.errorString() + QStringLiteral(": ") + from;
            return false;
        }
        const QString fromBase = CurrentFolder + u'/' + messageBaseName(r.FileName);
        // Mail messages get a fresh base name in the destination, so their .ML parts cannot
        // collide with messages already there.
        const QString toBase = freshMessageBase(dest);
        if (!move) {
            if (const Result r = copyMessageParts(fromBase, toBase); !r)
                error = r.errorString;
            return false;
        }
        // The row goes whether or not a file was found: a row whose files
        // are gone lists nothing.
        if (const Result r = moveMessageParts(fromBase, toBase); !r) {
            error = r.errorString;
            return false;
        }
        return true;
    };
    if (move) {
        // Each selected row is tried once: deselected first, so that a row
        // that cannot move is not met again.
        for (int i = firstSelectedRow(); i >= 0 && error.isEmpty(); i = firstSelectedRow()) {
            lstMail->item(i)->setSelected(false);
            if (handle(i))
                RemoveMessageAt(i);
        }
    } else {
        // A copy keeps every row, so the selection is walked by index. The walk stops at the first
        // error, like the move loop.
        for (int i = 0; i < lstMail->count() && error.isEmpty(); ++i)
            if (lstMail->item(i)->isSelected())
                handle(i);
    }
    updateTrashPicture();
    if (move && ShownIndex == -1)
        clearShownPane();
    SelectionGuard = false;
    // After an error, the list is rebuilt through mnuUpdate_Click, because some rows may already
    // have moved.
    if (!error.isEmpty()) {
        MsgBox(QStringLiteral("An error occurred copying messages.") + CR + error, vbCritical,
               QStringLiteral("Copy/Move Message Error"));
        mnuUpdate_Click();
    }
}

void frmViewer::mnuMove_Click(int index)
{
    ViewerBusy = true;
    const QString target = menuTarget(mnuMove[index], index);
    if (sameFolder(target, CurrentFolder))
        MsgBox(QStringLiteral("Cannot move messages to current folder."), vbOKOnly, QStringLiteral("Move Error"));
    else
        CopyMoveMessages(target, 2);
    ViewerBusy = false;
}

void frmViewer::mnuCopy_Click(int index)
{
    ViewerBusy = true;
    const QString target = menuTarget(mnuCopy[index], index);
    if (sameFolder(target, CurrentFolder))
        MsgBox(QStringLiteral("Cannot copy messages to same folder."), vbCritical,
               QStringLiteral("Copy to Same Folder"));
    else
        CopyMoveMessages(target, 1);
    ViewerBusy = false;
}

// Shows the message that took the remembered row, or clears the pane.
void frmViewer::reshowAt(int remembered)
{
    // After a removal, the remembered row holds the next message. For example, if row 3 was moved,
    // row 3 now holds what was row 4. If no row is left there, nothing is shown.
    ShownIndex = remembered < MessageCount() ? remembered : -1;
    // When the current row already equals the remembered one, setting it would change nothing, so
    // lstMail_Click is called directly to reload the pane.
    if (lstMail->currentRow() != ShownIndex)
        lstMail->setCurrentRow(ShownIndex);
    else
        lstMail_Click();
    if (ShownIndex >= 0) {
        SelectionGuard = true;
        // The selection is narrowed to the shown row, so the next Trash or Delete acts on it
        // alone.
        lstMail->clearSelection();
        lstMail->item(ShownIndex)->setSelected(true);
        SelectionGuard = false;
    }
}

void frmViewer::imgTrash_click()
{
    // Nothing happens with no message shown, or inside the Trash itself. Otherwise the whole
    // selection is moved, not only the shown message.
    if (ShownIndex < 0 || sameFolder(CurrentFolder, InboxFolder + QStringLiteral("/Trash")))
        return;
    ViewerBusy = true;
    const int remembered = ShownIndex;
    CopyMoveMessages(InboxFolder + QStringLiteral("/Trash"), 2);
    reshowAt(remembered);
    ViewerBusy = false;
}

void frmViewer::imgDelete_Click()
{
    if (ShownIndex < 0)
        return;
    ViewerBusy = true;
    const int remembered = ShownIndex;
    const int rows = lstMail->count();
    mnuDeleteSel_Click(0);
    // ViewerBusy is set again because mnuDeleteSel_Click clears it before returning.
    ViewerBusy = true;
    // An unchanged row count and shown index means the delete was cancelled or removed nothing, so
    // there is nothing to reshow.
    if (rows == lstMail->count() && remembered == ShownIndex) {
        ViewerBusy = false;
        return;
    }
    reshowAt(remembered);
    ViewerBusy = false;
}

void frmViewer::mnuDelete_Click(int index)
{
    if (ShownIndex < 0)
        return;
    SelectionGuard = true;
    // The selection is narrowed to the shown message, so Trash (index 0) or Delete acts on that
    // message only.
    lstMail->clearSelection();
    lstMail->item(ShownIndex)->setSelected(true);
    lstMail->setCurrentRow(ShownIndex, QItemSelectionModel::NoUpdate);
    SelectionGuard = false;
    txtMail->setFocus();
    if (index == 0)
        imgTrash_click();
    else
        imgDelete_Click();
}

void frmViewer::mnuSelAllMsg_Click()
{
    SelectionGuard = true;
    lstMail->selectAll();
    SelectionGuard = false;
}

// Part 0 deletes the whole message and its row. Part 1 deletes only the raw .ML0, and part 2 only
// the decrypted .ML1; both keep the row. A failed removal throws, and mnuDeleteSel_Click catches
// it.
void frmViewer::DeleteMessageFiles(int index, int part)
{
    const MessageRecord &r = message(index);
    if (r.MsgType == u"TXT") {
        // A TXT file has no raw part, so part 1 leaves it alone. Part 2 deletes the file but keeps
        // its row.
        if (part == 1)
            return;
        const QString path = CurrentFolder + u'/' + r.FileName;
        if (QFileInfo::exists(path) && !QFile::remove(path))
            throw std::runtime_error(("Permission denied: " + path).toStdString());
        if (part == 0)
            RemoveMessageAt(index);
        return;
    }
    const QString base = messageBaseName(r.FileName);
    const QString raw = findNoCase(CurrentFolder, base + QStringLiteral(".ML0"));
    const QString decrypted = findNoCase(CurrentFolder, base + QStringLiteral(".ML1"));
    const bool hasDecrypted = QFileInfo::exists(decrypted);
    // The raw part alone goes only when a decrypted copy stays.
    if (part == 1 && !hasDecrypted)
        return;
    // Part 0 lists both files, part 1 only the raw one and part 2 only the decrypted one. Empty or
    // missing paths are skipped.
    for (const QString &path : {part != 2 ? raw : QString(), part != 1 ? decrypted : QString()})
        if (!path.isEmpty() && QFileInfo::exists(path) && !QFile::remove(path))
            throw std::runtime_error(("Permission denied: " + path).toStdString());
    if (part == 0)
        RemoveMessageAt(index);
}

void frmViewer::mnuDeleteSel_Click(int index)
{
    const int count = selectedCount();
    if (count == 0)
        return;
    ViewerBusy = true;
    QString note, suffix;
    if (index == 1) {
        note = QString(CR) + CR + QStringLiteral("Note: Only the original undecrypted part of the messages will be "
                                                 "deleted.  Also, if the decrypted part of a message is not found, "
                                                 "the message will not be deleted.");
        suffix = QStringLiteral(" Raw Only");
    } else if (index == 2) {
        note = QString(CR) + CR + QStringLiteral("Note: Only the decrypted part of the messages will be deleted.  The "
                                                 "original mail message will remain.  Plain text messages which were "
                                                 "not decrypted will not be deleted.");
        suffix = QStringLiteral(" Decrypted Only");
    }
    if (MsgBox(QStringLiteral("Delete") + vbStr(count) + QStringLiteral(" selected messages?") + note,
               vbOKCancel + vbQuestion, QStringLiteral("Confirm Delete") + suffix)
        == vbCancel) {
        ViewerBusy = false;
        return;
    }
    try {
        SelectionGuard = true;
        // Each pass takes the first selected row and deselects it before deleting. This way a row
        // kept by part 1 or 2 is not met again, and rows shifted up by a whole delete are still
        // found.
        for (int pass = 0; pass < count; ++pass) {
            const int row = firstSelectedRow();
            if (row < 0)
                break;
            lstMail->item(row)->setSelected(false);
            DeleteMessageFiles(row, index);
        }
        SelectionGuard = false;
        // Decrypted-only deletes keep their rows, so the folder is reloaded to show what is left
        // on disk.
        if (index == 2)
            RefreshFolder();
        if (ShownIndex < 0 || ShownIndex >= MessageCount()) {
            clearShownPane();
        } else {
            SelectionGuard = true;
            lstMail->clearSelection();
            lstMail->item(ShownIndex)->setSelected(true);
            lstMail->setCurrentRow(-1, QItemSelectionModel::NoUpdate);
            SelectionGuard = false;
            lstMail->setCurrentRow(ShownIndex, QItemSelectionModel::NoUpdate);
        }
    } catch (const std::exception &e) {
        // The throw skipped the guard reset above. Afterwards the list is rebuilt, since some
        // messages may already be gone.
        SelectionGuard = false;
        MsgBox(QStringLiteral("An error occurred deleting messages.") + CR + QString::fromStdString(e.what()),
               vbCritical, QStringLiteral("Delete Message Error"));
        mnuUpdate_Click();
    }
    updateTrashPicture();
    txtMail->setFocus();
    ViewerBusy = false;
}

void frmViewer::mnuWipe_Click(int index)
{
    const int count = selectedCount();
    // Index 0 wipes both parts of each selected message and index 1 only the decrypted part; TXT
    // files are wiped whole either way. Index 2 or higher wipes the attachment files with no
    // selection and no confirmation.
    if (index < 2 && count == 0)
        return;
    ViewerBusy = true;
    if (index < 2
        && MsgBox(QStringLiteral("Wipe") + vbStr(count) + QStringLiteral(" selected messages?"),
                  vbOKCancel + vbQuestion, QStringLiteral("Confirm Wipe"))
               == vbCancel) {
        ViewerBusy = false;
        return;
    }
    QStringList paths;
    if (index < 2) {
        for (int i = 0; i < lstMail->count(); ++i) {
            if (!lstMail->item(i)->isSelected())
                continue;
            const MessageRecord &r = message(i);
            if (r.MsgType == u"TXT") {
                paths.append(CurrentFolder + u'/' + r.FileName);
                continue;
            }
            const QString base = messageBaseName(r.FileName);
            if (index == 0)
                paths.append(findNoCase(CurrentFolder, base + QStringLiteral(".ML0")));
            paths.append(findNoCase(CurrentFolder, base + QStringLiteral(".ML1")));
        }
    } else {
        for (int i = 0; i < AttachCount; ++i)
            paths.append(AttachNames[i]);
    }
    const QString command = shared().Settings[SetWipeCommand];
    QStringList lines = wipeBatchHeader();
    QStringList unsafe;
    for (const QString &path : paths) {
        const QString line = wipeBatchLine(path, command);
        // An empty line means the name could not go into the batch. Line breaks in it are shown as
        // '?' so the notice stays readable.
        if (line.isEmpty())
            unsafe.append(QString(path).replace(u'\r', u'?').replace(u'\n', u'?'));
        else
            lines.append(line);
    }
    if (!unsafe.isEmpty())
        MsgBox(QStringLiteral("These files were left out: a name that holds a line break or a double quote cannot be "
                              "wiped in a batch.")
                   + CR + unsafe.join(CR),
               vbExclamation, QStringLiteral("Wipe Selected Files"));
    const WipeBatchRun run = runWipeBatch(lines);
    // A cancelled session skips the error report and the refresh.
    if (run.outcome == DOSSessionOutcome::Cancelled) {
        ViewerBusy = false;
        return;
    }
    if (!run.error.isEmpty())
        MsgBox(QStringLiteral("An error occurred wiping files.") + CR + run.error, vbCritical,
               QStringLiteral("Wipe Selected Files Error"));
    // Only message wipes change the listed folder, so only they reload it.
    if (index < 2)
        RefreshFolder();
    ViewerBusy = false;
}

} // namespace morvel
