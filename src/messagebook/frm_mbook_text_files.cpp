// The book window's text to and from files: the clipboard saved, appended or
// loaded, the message text saved, loaded or a file inserted at the caret, a
// file inserted into the extra headers; and the address buttons.
#include "frm_mbook.h"

#include "address_tools.h"
#include "desktop.h"
#include "dialogs.h"
#include "folder_helpers.h"
#include "quoting.h"
#include "shared_state.h"
#include "text_codec.h"
#include "text_file.h"
#include "text_helpers.h"
#include "vb_number.h"

#include <QFile>
#include <QFileInfo>
#include <QTextCursor>

namespace morvel {

// Mode 0 writes the given text as a new private file, through savePrivateAtomically. Mode 1
// appends it to the chosen file. Any other mode has txtMessage save its own text and ignores the
// argument. Returns true only when a file was chosen and written.
bool frmMBook::SaveTextToFile(const QString &text, int mode, const QString &title)
{
    FileDialogRequest request;
    request.title = title;
    request.filter = QStringLiteral("All Files (*.*)|*.*");
    request.filterIndex = 1;
    request.flags = 34820;
    // Only a save that does not append can ask before overwriting, and only when this option is 1.
    if (mode != 1 && vbValInt(shared().Options[4]) == 1)
        request.flags |= cdlOFNOverwritePrompt;
    // The dialog starts in the folder, and with the name, of the last path saved.
    request.initDir = StripSlash(ParsePath(SavePathname, 0));
    request.fileName = ParsePath(SavePathname, 1);
    const std::optional<QString> chosen = dialogs().saveFile(request);
    if (!chosen || chosen->isEmpty())
        return false;
    const QString file = *chosen;
    // The path is kept before writing, so even a failed save sets where the next dialog starts.
    SavePathname = file;
    Result written = Result::ok();
    if (mode == 1) {
        QFile f(file);
        const QByteArray bytes = encodeText(text);
        // The letter's text is the owner's alone, also in a file that
        // others could read before.
        if (!f.open(QIODevice::WriteOnly | QIODevice::Append) ||
            !f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) || f.write(bytes) != bytes.size() ||
            !f.flush())
            written = Result::failure(f.errorString());
    } else if (mode == 0) {
        written = savePrivateAtomically(file, encodeText(text));
    } else {
        written = txtMessage->SavePlainFile(file);
    }
    // Each mode reports a failure the same way: a box with the file name and the error text, and a
    // false return.
    if (!written) {
        MsgBox(QStringLiteral("An error occurred saving ") + file + QStringLiteral("\r\n") + written.errorString,
               vbCritical, QStringLiteral("File Not Saved"));
        return false;
    }
    barStat->showMessage((mode == 1 ? QStringLiteral("Text appended to ") : QStringLiteral("Text written to ")) + file);
    // The status line and the main lists are updated only after a successful write.
    refreshMainLists();
    return true;
}

void frmMBook::mnuWriteClip_Click(int index)
{
    switch (index) {
    case 0:
        SaveTextToFile(desktop().clipboardText(), 0, QStringLiteral("Save Clipboard to File"));
        break;
    case 1:
        SaveTextToFile(desktop().clipboardText(), 1, QStringLiteral("Append Clipboard to File"));
        break;
    case 2: {
        // A result equal to PartMarker means nothing was loaded, and the clipboard keeps what it
        // held.
        const QString text = LoadTextFile();
        if (text == PartMarker)
            return;
        desktop().clearClipboard();
        desktop().setClipboardText(text);
        break;
    }
    default:
        break;
    }
}

void frmMBook::mnuSaveText_Click()
{
    // The text argument is empty because mode 2 saves the message box itself.
    SaveTextToFile(QString(), 2, QStringLiteral("Save Text File"));
}

void frmMBook::mnuLoadText_Click()
{
    SharedState &s = shared();
    const std::optional<QString> chosen = chooseTextFile();
    if (!chosen)
        return;
    // The file's existence is checked before loading, so a missing file gets its own message.
    if (!QFileInfo::exists(*chosen)) {
        MsgBox(QStringLiteral("The specified file was not found."), vbOKOnly, QStringLiteral("File Not Found"));
        FocusTextBox();
        return;
    }
    const Result loaded = txtMessage->LoadPlainFile(*chosen);
    if (!loaded) {
        MsgBox(QStringLiteral("An error occurred while loading this file.\r\n") + loaded.errorString, vbCritical,
               QStringLiteral("Read Error"));
        return;
    }
    // InsertPath records the file only after it has loaded.
    s.InsertPath = *chosen;
    FocusTextBox();
}

void frmMBook::mnuInsert_Click()
{
    if (selectedTab() == 2) {
        cmdHeaderInsert_Click();
        return;
    }
    const QString text = LoadTextFile();
    // An empty file, or the PartMarker result, inserts nothing, but focus still returns to the
    // box.
    if (text != PartMarker && !text.isEmpty()) {
        // In before the caret; a selection follows the inserted text.
        const int p = txtMessage->SelStart();
        txtMessage->setSelStart(p);
        insertAtCaret(text);
        txtMessage->setSelStart(p);
        // The length is counted on the CR LF form of the text, in the units that SelStart and
        // SelLength use here.
        txtMessage->setSelLength(static_cast<int>(withCrLf(text).size()));
    }
    FocusTextBox();
}

void frmMBook::cmdHeaderInsert_Click()
{
    const QString text = LoadTextFile();
    if (text != PartMarker && !text.isEmpty()) {
        // The headers box holds line feeds. The length of this converted string is what the new
        // selection covers.
        const QString lines = withCrLf(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        QTextCursor c = txtHeaders->textCursor();
        const int p = c.selectionStart();
        // The text goes in at the start of the selection. Collapsing the cursor there first leaves
        // the selected text in place after the insert.
        c.setPosition(p);
        c.insertText(lines);
        c.setPosition(p);
        c.setPosition(p + static_cast<int>(lines.size()), QTextCursor::KeepAnchor);
        txtHeaders->setTextCursor(c);
    }
    txtHeaders->setFocus();
    FocusTextBox();
}

void frmMBook::cmdSearch_Click(int index)
{
    // The search's row, position, text and found flag live in window fields. They are copied in
    // and back on each click, so repeated clicks carry on from where the last one stopped.
    AddressSearch state{SearchRow, SearchPos, SearchText, SearchFound};
    const std::optional<QString> found =
        searchAddress(shared().AddressList, state, index, cboTo[index]->currentText());
    SearchRow = state.row;
    SearchPos = state.pos;
    SearchText = state.text;
    SearchFound = state.found;
    // The address box changes only when the search returns a match.
    if (found)
        cboTo[index]->setEditText(*found);
}

void frmMBook::cmdAddTo_Click(int index)
{
    // Like the search, the concatenation's row and text persist between clicks in window fields.
    AddressConcat state{ConcatRow, ConcatText};
    const std::optional<QString> text = concatAddress(state, index, cboTo[index]->currentText());
    ConcatRow = state.row;
    ConcatText = state.text;
    if (text)
        cboTo[index]->setEditText(*text);
}

} // namespace morvel
