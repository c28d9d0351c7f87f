// The Attachments menu: the files the decryptor saved from the shown
// message, offered from its own report lines in the decrypted copy, saved
// elsewhere (copied, or moved when the read-only box is cleared), shown in
// the file manager, or deleted or wiped together.
#include "frm_viewer.h"

#include "attachment_report.h"
#include "desktop.h"
#include "dialogs.h"
#include "file_lookup.h"
#include "message_filing.h"
#include "shared_state.h"
#include "text_codec.h"
#include "vb_number.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace morvel {

namespace {

// Carriage return used to break lines in the message boxes.
const QChar CR(13);

// The decrypted copy of the shown message, when the decrypted view shows it.
QString shownDecryptedCopy(const frmViewer &v)
{
    // Empty unless a message is shown, it is not a TXT file and the Decrypt box is checked.
    if (v.ShownIndex < 0 || v.ShownIndex >= v.MessageCount() || v.message(v.ShownIndex).MsgType == u"TXT"
        || !v.chkDecrypt->isChecked())
        return {};
    // The decrypted copy is the .ML1 file with the message's base name, found in the current
    // folder without regard to case.
    QFile file(findNoCase(v.CurrentFolder, messageBaseName(v.message(v.ShownIndex).FileName) + QStringLiteral(".ML1")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return decodeText(file.readAll());
}

// Copies from to to through a temporary name beside to, so that a failed
// copy leaves an existing file there as it was.
Result copyOver(const QString &from, const QString &to)
{
    // For to = /d/a.txt the temporary file is /d/.a.txt.part; a leftover from an earlier attempt
    // is removed first.
    const QString temp = QFileInfo(to).absolutePath() + QStringLiteral("/.") + QFileInfo(to).fileName()
                         + QStringLiteral(".part");
    QFile::remove(temp);
    QFile source(from);
    if (!source.copy(temp))
        return Result::failure(source.errorString());
    if (const Result renamed = renameFile(temp, to); !renamed) {
        // A failed rename removes the temporary file and leaves the target untouched.
        QFile::remove(temp);
        return renamed;
    }
    return Result::ok();
}

} // namespace

void frmViewer::mnuFile_click()
{
    // The entries come from the report lines in the decrypted copy; RetText[2] is the folder that
    // mnuAttach_Click opens.
    const QStringList offered = offeredAttachments(readAttachmentReport(shownDecryptedCopy(*this)),
                                                   shared().RetText[2]);
    // AttachNames is refilled each time the menu opens.
    AttachCount = 0;
    for (const QString &path : offered)
        AttachNames[AttachCount++] = path;
    bool anyExists = false;
    for (int i = 0; i < MaxAttachments; ++i) {
        const bool shown = i < AttachCount;
        mnuAtt[i]->setVisible(shown);
        if (!shown)
            continue;
        // Ampersands are doubled, so a file named a&b.txt shows literally instead of marking a
        // shortcut key; an entry is enabled only while its file still exists.
        mnuAtt[i]->setText(QFileInfo(AttachNames[i]).fileName().replace(u'&', QStringLiteral("&&")));
        const bool exists = QFileInfo(AttachNames[i]).isFile();
        mnuAtt[i]->setEnabled(exists);
        anyExists = anyExists || exists;
    }
    // The Delete and Wipe items show whenever anything is offered, but are enabled only when at
    // least one file still exists.
    for (QAction *item : mnuDelAttach) {
        item->setEnabled(anyExists);
        item->setVisible(AttachCount > 0);
    }
    sepAtt->setVisible(AttachCount > 0);
    const bool shown = ShownIndex != -1;
    mnuDelete[0]->setEnabled(shown);
    mnuDelete[1]->setEnabled(shown);
    mnuSelected->setEnabled(!lstMail->selectedItems().isEmpty());
}

void frmViewer::mnuAttach_Click()
{
    const QString folder = shared().RetText[2];
    // The attachment folder is opened through its file URL in the system's file manager.
    if (!desktop().openUrl(QUrl::fromLocalFile(folder)))
        MsgBox(QStringLiteral("An error occurred opening Windows Explorer.") + CR
                   + QStringLiteral("The folder could not be opened: ") + folder,
               vbCritical, QStringLiteral("Explorer Error"));
}

void frmViewer::mnuAtt_click(int index)
{
    // A stale index or a file that has gone is ignored.
    if (index >= AttachCount || !QFileInfo(AttachNames[index]).isFile())
        return;
    const QString attachment = AttachNames[index];
    const QString caption = QFileInfo(attachment).fileName();
    ViewerBusy = true;
    FileDialogRequest request;
    request.title = QStringLiteral("Save Attachment ") + caption + QStringLiteral(" As");
    request.filter = QStringLiteral("All Files (*.*)|*.*");
    request.filterIndex = 1;
    request.flags = cdlOFNReadOnly | cdlOFNOverwritePrompt | cdlOFNPathMustExist | 0x8000;
    request.initDir = SaveFolder.isEmpty() ? CurrentFolder : SaveFolder;
    request.fileName = caption;
    bool readOnly = true;
    const std::optional<QString> chosen = dialogs().saveFileReadOnly(request, readOnly);
    // Cancel, an empty name or the attachment's own path (compared lower-cased, so a change of
    // case alone counts as the same file) ends the save without copying.
    if (!chosen || chosen->isEmpty() || chosen->toLower() == attachment.toLower()) {
        ViewerBusy = false;
        return;
    }
    // The chosen folder, with its "/", becomes the start folder of the next dialog.
    SaveFolder = QFileInfo(*chosen).absolutePath() + u'/';
    QString error;
    // The copy comes first; the original is removed only when the read-only box was cleared and
    // the copy exists, which turns the save into a move.
    if (const Result copied = copyOver(attachment, *chosen); !copied)
        error = copied.errorString;
    else if (!readOnly && QFileInfo::exists(*chosen) && !QFile::remove(attachment))
        error = QStringLiteral("The attachment could not be removed.");
    if (!error.isEmpty())
        MsgBox(QStringLiteral("An error occurred saving attachment ") + attachment + QStringLiteral(" to ") + *chosen
                   + CR + error,
               vbCritical, QStringLiteral("Save Attachment Error"));
    ViewerBusy = false;
}

void frmViewer::mnuDelAttach_Click(int index)
{
    const QString verb = index == 0 ? QStringLiteral("Delete") : QStringLiteral("Wipe");
    if (MsgBox(verb + QStringLiteral(" all") + vbStr(AttachCount)
                   + QStringLiteral(" attachments associated with this message?") + CR + CR
                   + QStringLiteral("Tip: You can delete an attachment when saving it by unchecking the Read-Only box.")
                   + CR + QStringLiteral("Tip: To restore deleted attachments, decrypt this message again."),
               vbOKCancel + vbQuestion, QStringLiteral("Confirm ") + verb + QStringLiteral(" All Attachments"))
        == vbCancel)
        return;
    // Wiping is handed to mnuWipe_Click(2) after the same confirmation.
    if (index == 1) {
        mnuWipe_Click(2);
        return;
    }
    ViewerBusy = true;
    // Empty or missing entries are skipped; the first failed removal stops the loop and leaves the
    // later files in place.
    for (int i = 0; i < AttachCount; ++i) {
        const QString &path = AttachNames[i];
        if (path.isEmpty() || !QFileInfo::exists(path))
            continue;
        if (!QFile::remove(path)) {
            MsgBox(QStringLiteral("An error occurred deleting files.") + CR + QStringLiteral("Permission denied: ")
                       + path,
                   vbCritical, QStringLiteral("Delete Attachments Error"));
            break;
        }
    }
    ViewerBusy = false;
}

} // namespace morvel
