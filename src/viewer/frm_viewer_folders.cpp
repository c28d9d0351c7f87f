// The folder list and folder management: the list of the Inbox root and
// its folders, the move and copy menus, the reply templates, the Folder
// menu, the Inbox path, the Trash, and the refresh requests of other windows.
#include "frm_viewer.h"

#include "dialogs.h"
#include "file_lookup.h"
#include "folder_helpers.h"
#include "folder_index.h"
#include "folder_tree.h"
#include "shared_state.h"
#include "text_helpers.h"

#include <QDir>
#include <QFile>

namespace morvel {

namespace {

// Carriage return, placed between the parts of a message box text to break its lines.
const QChar CR(13);

// Removes every file of a folder that matches the pattern (no wipe); an
// error text when one stays.
QString deleteFiles(const QString &folder, const QString &pattern)
{
    // Stops at the first file that cannot be removed, so files matched before it stay deleted and
    // later ones are kept. An empty text means every match was removed, and a folder with no
    // matches also gives an empty text.
    for (const QString &path : matchNoCase(folder, pattern))
        if (!QFile::remove(path))
            return QStringLiteral("Permission denied: ") + path;
    return {};
}

bool sameFolder(const QString &a, const QString &b)
{
    // Folder paths are compared without case, so "/m/Inbox" and "/M/INBOX" count as the same
    // folder.
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

void frmViewer::RefreshFolderList()
{
    // The guard stops the clearing and the row change below from running lstDrik_Click, which
    // returns while SelectionGuard is set.
    SelectionGuard = true;
    lstDrik->clear();
    lstDrik->addItem(QStringLiteral("Inbox"));
    // When the Inbox path is missing, only the "Inbox" row is listed. The move and copy entries,
    // the reply box and the caption keep their earlier contents, and the guard is released before
    // returning.
    if (!QFileInfo(InboxFolder).isDir()) {
        MsgBox(QStringLiteral("An error has occurred.") + CR + QStringLiteral("Path not found: ") + InboxFolder,
               vbCritical, QStringLiteral("Folder Scan Error"));
        SelectionGuard = false;
        return;
    }
    lstDrik->addItems(listSubfolders(InboxFolder));
    QStringList rows;
    for (int i = 0; i < lstDrik->count(); ++i)
        rows.append(lstDrik->item(i)->text());
    const QStringList targets = folderMenuTargets(rows);
    // Entries 0 and 1 of both menus are Trash and Inbox, so target k goes to slot k + 2. Slots
    // past the last target are emptied and hidden, and targets past FolderMenuEntries get no
    // entry.
    for (int k = 0; k < FolderMenuEntries; ++k) {
        const bool shown = k < targets.size();
        for (QAction *item : {mnuMove[k + 2], mnuCopy[k + 2]}) {
            // The caption shows the name ("&" doubled so that it is no
            // access key); the entry keeps the full name as its target.
            item->setText(shown ? QString(targets[k]).replace(u'&', QStringLiteral("&&")) : QString());
            item->setData(shown ? targets[k] : QString());
            item->setVisible(shown);
        }
    }
    // When no row carries this name, no row is made current.
    const QString selected = sameFolder(CurrentFolder, InboxFolder) ? QStringLiteral("Inbox")
                                                                      : folderShortName(CurrentFolder);
    for (int i = 0; i < lstDrik->count(); ++i) {
        if (lstDrik->item(i)->text() == selected) {
            lstDrik->setCurrentRow(i);
            break;
        }
    }
    SelectionGuard = false;

    // The box reads: a cancel row, then one row per reply template found under the books folder
    // setting, then one empty row last.
    cboReply->clear();
    cboReply->addItem(QStringLiteral(":: Cancel ::"));
    cboReply->addItems(replyTemplateNames(shared().Settings[SetBooksFolder]));
    cboReply->addItem(QString());
    setWindowTitle(folderCaption());
}

void frmViewer::mnuFold_Click(int index)
{
    // ViewerBusy stays set until each return below, so tmrUpdate_Timer skips its tick instead of
    // reloading the listing mid-change.
    ViewerBusy = true;
    const QString current = folderShortName(CurrentFolder);
    const QString note = QString(CR) + CR + QStringLiteral("Note: 8 characters or less with no spaces or periods.");
    // index follows the Folder menu: 0 New Folder, 1 Rename Folder, 2 Delete Folder.
    if (index == 2) {
        if (sameFolder(CurrentFolder, InboxFolder)) {
            MsgBox(QStringLiteral("You cannot delete the current Inbox folder."), vbInformation,
                   QStringLiteral("Unable to Delete Folder"));
            ViewerBusy = false;
            return;
        }
        // vbDefaultButton2 makes Cancel the default button, so pressing Enter alone does not
        // delete.
        if (MsgBox(QStringLiteral("Delete folder ") + current + QStringLiteral(" and all files within it?"),
                   vbOKCancel + vbExclamation + vbDefaultButton2, QStringLiteral("Confirm Delete Folder"))
            == vbCancel) {
            ViewerBusy = false;
            return;
        }
        QString error = deleteFiles(CurrentFolder, QStringLiteral("*"));
        // The folder is removed only after all its files went. rmdir fails on a folder that still
        // holds anything, and that failure is reported as an access error.
        if (error.isEmpty() && !QDir().rmdir(CurrentFolder))
            error = QStringLiteral("Path/File access error: ") + CurrentFolder;
        if (!error.isEmpty()) {
            MsgBox(QStringLiteral("An error has occurred.") + CR + error, vbCritical, QStringLiteral("Folder Error"));
            ViewerBusy = false;
            return;
        }
        // The listing falls back to the Inbox root. The folder list is rebuilt before the load, so
        // the deleted name is gone and the Inbox row is selected.
        CurrentFolder = InboxFolder;
        store.MessageList.clear(); // the deleted folder's records go nowhere
        RefreshFolderList();
        LoadFolder(1);
        ViewerBusy = false;
        return;
    }

    std::optional<QString> answer;
    if (index == 1) {
        if (sameFolder(CurrentFolder, InboxFolder)) {
            MsgBox(QStringLiteral("You cannot rename the Inbox folder."), vbInformation);
            ViewerBusy = false;
            return;
        }
        answer = InputBox(QStringLiteral("Please enter a new name for the folder '") + current + QStringLiteral("':")
                              + note,
                          QStringLiteral("Rename Mail Folder"));
    } else {
        answer = InputBox(QStringLiteral("Please enter a name for the new folder:") + note,
                          QStringLiteral("Create Mail Folder"));
    }
    // A cancelled box and an empty answer both end here with nothing changed.
    if (!answer || answer->isEmpty()) {
        ViewerBusy = false;
        return;
    }
    const QString name = cleanFolderName(*answer);
    // The third argument is true only for New Folder.
    if (!folderNameAllowed(name, InboxFolder, index == 0)) {
        MsgBox(QStringLiteral("The name you have chosen is invalid."), vbCritical,
               QStringLiteral("Unable to Create Folder"));
        ViewerBusy = false;
        return;
    }
    // Renamed and new folders are always direct children of the Inbox root.
    const QString target = InboxFolder + u'/' + name;
    if (index == 1) {
        // An existing target is refused before rename is tried, so a folder is never renamed onto
        // another. CurrentFolder moves to the new path only after a successful rename.
        if (QFileInfo::exists(target) || !QDir().rename(CurrentFolder, target)) {
            MsgBox(QStringLiteral("An error has occurred.") + CR + QStringLiteral("File already exists or cannot be renamed: ")
                       + target,
                   vbCritical, QStringLiteral("Folder Error"));
            ViewerBusy = false;
            return;
        }
        CurrentFolder = target;
    } else if (!QDir().mkdir(target)) {
        MsgBox(QStringLiteral("An error has occurred.") + CR + QStringLiteral("Path/File access error: ") + target,
               vbCritical, QStringLiteral("Folder Error"));
        ViewerBusy = false;
        return;
    }
    // After a rename the list selects the new name, and lstDrik_Click writes the index to the new
    // path and loads it. A new folder is only added to the list; the listing stays where it was.
    RefreshFolderList();
    if (index == 1)
        lstDrik_Click();
    ViewerBusy = false;
}

void frmViewer::mnuUpdate_Click()
{
    ViewerBusy = true;
    // The listed folder's index is written and the folder reloaded with mode 1 before the folder
    // list is rebuilt.
    RefreshFolder();
    RefreshFolderList();
    ViewerBusy = false;
}

// Makes root the Inbox root for this window: the listed folder's index is
// written first; a root that cannot be made is left alone.
void frmViewer::switchInboxRoot(const QString &root)
{
    // An empty path is ignored as well.
    if (root.isEmpty() || !EnsureDir(root))
        return;
    // The index goes to the old folder before both paths change; if it were written afterwards it
    // would land in the new root.
    SaveIndex(CurrentFolder);
    InboxFolder = CurrentFolder = root;
    RefreshFolderList();
    LoadFolder(1);
    updateTrashPicture();
}

void frmViewer::mnuHome_Click()
{
    ViewerBusy = true;
    // Goes back to RetText[1], the path LoadFolder passes on as the retrieval Inbox.
    switchInboxRoot(StripSlash(shared().RetText[1]));
    ViewerBusy = false;
}

void frmViewer::mnuChangeDrik_Click()
{
    ViewerBusy = true;
    // The box starts with the present root. Cancel leaves the root as it is, and switchInboxRoot
    // drops an empty answer.
    const std::optional<QString> answer =
        InputBox(QStringLiteral("Enter new Inbox path:") + CR + CR
                     + QStringLiteral("Note: For this change to be permanent you must edit Retrieval Options."),
                 QStringLiteral("Change Inbox Path"), InboxFolder);
    if (answer)
        switchInboxRoot(StripSlash(*answer));
    ViewerBusy = false;
}

void frmViewer::mnuEmpty_Click()
{
    ViewerBusy = true;
    // The Trash is found under the Inbox root whatever the case of its name.
    const QString trash = findNoCase(InboxFolder, QStringLiteral("Trash"));
    QString error = deleteFiles(trash, QStringLiteral("*"));
    // The picture is redrawn even after an error, because the files removed before the failure are
    // gone.
    updateTrashPicture();
    // The listing is reloaded only when the Trash is the listed folder and was emptied fully.
    if (error.isEmpty() && CurrentFolder == InboxFolder + QStringLiteral("/Trash"))
        RefreshFolder();
    const QString fixed = findNoCase(InboxFolder, QStringLiteral("Fixed"));
    // The Fixed purge is offered only after the Trash was emptied without error, and only when
    // Fixed holds files matching "*.ml*" in any case.
    if (error.isEmpty() && !matchNoCase(fixed, QStringLiteral("*.ml*")).isEmpty()) {
        const int answer = MsgBox(
            QStringLiteral("The Trash folder has been emptied.") + CR + CR
                + QStringLiteral("There are mail files in the Fixed folder (Fixed/*.ML*).  Unless you have moved "
                                 "messages to this folder, these are multi-part fixedsize messages which have been "
                                 "decrypted and moved to this folder.  ")
                + QStringLiteral("Such files are no longer required for assembly of pending fixedsize messages and "
                                 "may be purged.")
                + CR + CR + QStringLiteral("Purge mail files from the Fixed folder?"),
            vbYesNo + vbQuestion, QStringLiteral("Purge Fixed?"));
        if (answer == vbYes) {
            // A failed purge leaves its text in error, which the single error box below shows.
            error = deleteFiles(fixed, QStringLiteral("*.ml*"));
            if (error.isEmpty() && CurrentFolder == InboxFolder + QStringLiteral("/Fixed"))
                RefreshFolder();
        }
    }
    if (!error.isEmpty())
        MsgBox(QStringLiteral("An error has occurred.") + CR + error, vbCritical, QStringLiteral("Empty Trash Error"));
    ViewerBusy = false;
}

void frmViewer::updateTrashPicture()
{
    // trashFull keeps the result for the window, and the picture and tooltip follow it.
    trashFull = trashHasMail(InboxFolder);
    imgTrash->setPixmap(trashPixmap(trashFull));
    imgTrash->setToolTip(trashFull ? QStringLiteral("Trash (holds messages)") : QStringLiteral("Trash (empty)"));
}

// Tag collects refresh requests from other windows. A request counts only when Tag holds the
// listed folder's path followed by a space. With CurrentFolder "/m/Inbox", the text "/m/Inbox/Work
// " does not match, since a slash follows the name.
void frmViewer::tmrUpdate_Timer()
{
    if (ViewerBusy)
        return; // tried again at the next tick
    // The timer is stopped and its interval set to 10000 ms for its next start. Tag is cleared
    // below in every case, so requests for folders that are not listed are dropped.
    tmrUpdate.stop();
    tmrUpdate.setInterval(10000);
    ViewerBusy = true;
    if (tmrUpdate.Tag.contains(CurrentFolder + u' ', Qt::CaseInsensitive)) {
        // "Refresh" in Tag writes the index and reloads with mode 1; otherwise LoadFolder(0) runs
        // without writing the index first.
        if (tmrUpdate.Tag.contains(QStringLiteral("Refresh")))
            RefreshFolder();
        else
            LoadFolder(0);
        refreshFolderListWhenChanged();
    }
    tmrUpdate.Tag.clear();
    ViewerBusy = false;
}

} // namespace morvel
