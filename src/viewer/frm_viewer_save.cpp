// Moving text between the viewer's pane, files and the clipboard: saving
// the shown message into its folder or to a chosen file, saving or
// appending the selected messages to one mailbox file, the clipboard to and
// from files, and loading or inserting a text file into the pane.
#include "frm_viewer.h"

#include "clock.h"
#include "desktop.h"
#include "dialogs.h"
#include "file_lookup.h"
#include "folder_helpers.h"
#include "hourglass.h"
#include "message_save.h"
#include "shared_state.h"
#include "text_helpers.h"
#include "vb_number.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <optional>

namespace morvel {

namespace {

// A lone carriage return splits each error box's text from the error string that follows it.
const QChar CR(13);
// Hide the read-only box, the path must exist, no read-only result.
constexpr int SaveDialogFlags = 34820;

// The folder part of a path, with its "/".
QString folderOf(const QString &path)
{
    return ParsePath(path, 0);
}

} // namespace

// The same text is what gets saved, copied to the clipboard and measured against the short header
// when a file is inserted.
QString frmViewer::paneContent() const
{
    // The raw text keeps what the plain text would change (no-break spaces).
    return paneText(txtMail->document()->toRawText());
}

void frmViewer::mnuSave_Click(int index)
{
    const bool shown = ShownIndex >= 0 && ShownIndex < MessageCount();
    // Index 1 always asks for a target. So does index 0 when no message is shown, for example
    // after a text file replaced the pane and cleared ShownIndex.
    bool saveAs = index == 1 || !shown;
    bool text = false;
    QString name;
    if (shown) {
        const MessageRecord &r = message(ShownIndex);
        text = r.MsgType == u"TXT";
        name = suggestedSaveName(r.FileName, text, chkDecrypt->isChecked());
    }
    QString target;
    if (!saveAs) {
        target = findNoCase(CurrentFolder, name);
    } else {
        FileDialogRequest request;
        request.title = QStringLiteral("Save Message");
        request.filter = QStringLiteral("All Files (*.*)|*.*|Raw Message (*.ML0)|*.ML0|Decrypted Message "
                                        "(*.ML1)|*.ML1|Text File (*.TXT)|*.TXT");
        request.filterIndex = 1;
        request.flags = SaveDialogFlags | cdlOFNOverwritePrompt;
        // The dialog opens in the folder of the last Save As, or in the current folder before any.
        request.initDir = SaveFolder.isEmpty() ? CurrentFolder : StripSlash(SaveFolder);
        request.fileName = name;
        const std::optional<QString> chosen = dialogs().saveFile(request);
        if (!chosen || chosen->isEmpty())
            return;
        target = *chosen;
        SaveFolder = folderOf(target);
    }
    // A target name that isMailFileName rejects gets the text form, whatever type the message has.
    if (!isMailFileName(ParsePath(target, 1)))
        text = true;

    // The hourglass is optional so it can end before the error box, which then shows without the
    // busy cursor.
    std::optional<Hourglass> busy(std::in_place);
    PaneSave pane;
    pane.text = paneContent();
    pane.allHeaders = chkHeader->isChecked();
    pane.shown = shown ? &Shown : nullptr;
    // The false argument means the target is written over, not appended to.
    const Result saved = saveOrAppend(target, false, savedPaneBytes(pane, !text, now()));
    if (!saved) {
        busy.reset();
        MsgBox(QStringLiteral("An error occurred saving this message.") + CR + saved.errorString, vbCritical,
               QStringLiteral("Save Message Error"));
        return;
    }
    // Only a Save As reloads the folder and its list. ViewerBusy stays raised during the reload.
    if (saveAs) {
        ViewerBusy = true;
        LoadFolder(0);
        RefreshFolderList();
        ViewerBusy = false;
    }
}

void frmViewer::mnuSaveSel_Click(int index)
{
    QStringList sources;
    // Both bounds hold, so a list row with no message record behind it is never read.
    for (int i = 0; i < lstMail->count() && i < MessageCount(); ++i)
        if (lstMail->item(i)->isSelected())
            sources.append(findNoCase(CurrentFolder, message(i).FileName));
    if (sources.isEmpty())
        return;
    // ViewerBusy is raised before the dialog, so each return path below has to lower it again.
    ViewerBusy = true;
    FileDialogRequest request;
    request.title = index == 0 ? QStringLiteral("Save Selected Messages") : QStringLiteral("Append Selected Messages");
    request.filter = QStringLiteral("All Files (*.*)|*.*|Text File (*.TXT)|*.TXT");
    request.filterIndex = 1;
    request.flags = SaveDialogFlags | (index == 0 ? cdlOFNOverwritePrompt : 0);
    request.initDir = SaveFolder.isEmpty() ? CurrentFolder : StripSlash(SaveFolder);
    // The chosen name is kept as it is: cutting its extension to three
    // characters would write a file the user never chose, unasked.
    const std::optional<QString> chosen = dialogs().saveFile(request);
    if (!chosen || chosen->isEmpty()) {
        ViewerBusy = false;
        return;
    }
    SaveFolder = folderOf(*chosen);
    std::optional<Hourglass> busy(std::in_place);
    // Index 1 appends the selected messages to the chosen file; index 0 writes over it.
    const Result saved = saveSelectedMessages(*chosen, index == 1, sources);
    if (!saved) {
        busy.reset();
        MsgBox(QStringLiteral("An error occurred saving messages.") + CR + saved.errorString, vbCritical,
               QStringLiteral("Save Messages Error"));
        ViewerBusy = false;
        return;
    }
    LoadFolder(0);
    RefreshFolderList();
    ViewerBusy = false;
}

// Index 2 loads a text file into the clipboard. An empty file still clears the clipboard, but the
// PartMarker result leaves it as it was.
void frmViewer::mnuWriteClip_Click(int index)
{
    if (index == 2) {
        const QString s = LoadTextFile();
        if (s != PartMarker) {
            desktop().clearClipboard();
            desktop().setClipboardText(s);
        }
        return;
    }
    FileDialogRequest request;
    request.title = index == 0 ? QStringLiteral("Save Clipboard to File") : QStringLiteral("Append Clipboard to File");
    request.filter = QStringLiteral("All Files (*.*)|*.*");
    request.filterIndex = 1;
    request.flags = SaveDialogFlags;
    // Only a save, not an append, can ask before overwriting, and only when Options[4] reads as 1.
    if (index == 0 && vbVal(shared().Options[4]) == 1)
        request.flags |= cdlOFNOverwritePrompt;
    // The dialog opens at the last clipboard file, in its folder and with its name.
    request.initDir = StripSlash(folderOf(ClipFile));
    request.fileName = ParsePath(ClipFile, 1);
    const std::optional<QString> chosen = dialogs().saveFile(request);
    if (!chosen || chosen->isEmpty())
        return;
    ClipFile = *chosen;
    const Result saved = saveOrAppend(ClipFile, index == 1, desktop().clipboardText().toUtf8());
    if (!saved)
        MsgBox(QStringLiteral("An error occurred saving ") + ClipFile + QStringLiteral("\r\n") + saved.errorString,
               vbCritical, QStringLiteral("File Not Saved"));
}

void frmViewer::mnuReadFile_Click(int index)
{
    const bool insert = index == 1;
    // The short header and its empty line: inserting there switches to the
    // full header block and inserts at the very start.
    const int head = static_cast<int>(paneText(ShortHeader).size()) + 1;
    if (insert && ShownIndex >= 0 && ShownIndex < MessageCount() && !chkHeader->isChecked()
        && txtMail->textCursor().position() < head && message(ShownIndex).MsgType != u"TXT") {
        int p = head;
        // When the pane holds more than the short header, the full header is switched on and the
        // text goes in at 0. Otherwise it goes just after the header, clamped because
        // characterCount counts the final paragraph mark.
        if (p < paneContent().size()) {
            chkHeader->setChecked(true);
            p = 0;
        }
        QTextCursor cursor = txtMail->textCursor();
        cursor.setPosition(std::min(p, txtMail->document()->characterCount() - 1));
        txtMail->setTextCursor(cursor);
    }
    // The pane is unlocked even when the load is then cancelled.
    txtMail->setReadOnly(false);
    mnuLock->setChecked(false);
    const QString s = LoadTextFile();
    if (s.isEmpty() || s == PartMarker)
        return;
    if (!insert) {
        txtMail->clear();
        // Clearing ShownIndex detaches the pane from any message, so a later Save asks for a file.
        ShownIndex = -1;
    }
    const QString shown = paneText(s);
    QTextCursor cursor = txtMail->textCursor();
    const int c = cursor.position();
    cursor.insertText(shown);
    // Inserted text is left selected; a replaced pane puts the cursor at its start.
    if (insert) {
        cursor.setPosition(c);
        cursor.setPosition(c + static_cast<int>(shown.size()), QTextCursor::KeepAnchor);
    } else {
        cursor.setPosition(0);
    }
    txtMail->setTextCursor(cursor);
}

void frmViewer::mnuClipMsg_Click()
{
    desktop().clearClipboard();
    desktop().setClipboardText(paneContent());
}

} // namespace morvel
