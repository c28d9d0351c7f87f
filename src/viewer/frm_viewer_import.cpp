// Importing a mail file into the listed folder: the user chooses the file
// and how to read it; each message found becomes a new message file.
#include "frm_viewer.h"

#include "dialogs.h"
#include "hourglass.h"
#include "mail_import.h"
#include "shared_state.h"
#include "text_helpers.h"

#include <QFileInfo>
#include <optional>

namespace morvel {

// ViewerBusy is held throughout, and each return clears it. The dialog opens on the folder and
// name of the last imported file. The chosen path is stored in InsertPath even when the file then
// turns out to be missing.
void frmViewer::mnuImport_Click()
{
    SharedState &s = shared();
    ViewerBusy = true;
    FileDialogRequest request;
    request.title = QStringLiteral("Import Messages");
    // All four filters match every file. The one chosen comes back in filterIndex, and
    // importStartPass turns it into the way the file is read.
    request.filter = QStringLiteral("All Files (*.*)|*.*|UNIX Message Files (*.*)|*.*|PGP Messages (*.*)|*.*|"
                                    "Single Message Files (*.*)|*.*");
    request.filterIndex = 1;
    request.flags = cdlOFNFileMustExist | cdlOFNHideReadOnly;
    request.fileName = ParsePath(s.InsertPath, 1);
    request.initDir = StripSlash(ParsePath(s.InsertPath, 0));
    int filterIndex = 1;
    const std::optional<QString> chosen = dialogs().openFileWithFilter(request, filterIndex);
    if (!chosen || chosen->isEmpty()) {
        ViewerBusy = false;
        return;
    }
    const QString path = *chosen;
    s.InsertPath = path;
    if (!QFileInfo(path).isFile()) {
        MsgBox(QStringLiteral("The specified file was not found."), vbOKOnly, QStringLiteral("File Not Found"));
        ViewerBusy = false;
        return;
    }

    // The hourglass is held in an optional so it can be dropped before an error box shows.
    std::optional<Hourglass> busy(std::in_place);
    ImportCallbacks callbacks;
    callbacks.status = [this](const QString &text) {
        lblStat->setText(text);
        lblStat->repaint();
    };
    // Asked when the file holds no messages; answering yes imports it anyway.
    callbacks.importAnyway = [&path] {
        return MsgBox(QStringLiteral("No messages found in ") + path + QStringLiteral("\rImport this file anyway?"),
                      vbYesNo | vbQuestion, QStringLiteral("No Messages Found"))
               == vbYes;
    };
    const ImportOutcome outcome = importMailFile(path, importStartPass(filterIndex), CurrentFolder, callbacks);
    lblStat->clear();
    if (!outcome.result) {
        busy.reset();
        MsgBox(QStringLiteral("An error occurred while parsing this file.  (Format may be incompatible.)\r\n")
                   + outcome.result.errorString,
               vbCritical, QStringLiteral("Import Messages Error"));
        ViewerBusy = false;
        return;
    }
    // LoadFolder(0) lists the new message files before the hourglass ends.
    LoadFolder(0);
    busy.reset();
    ViewerBusy = false;
}

} // namespace morvel
