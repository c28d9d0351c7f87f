// Deleting and wiping from the book panes: the selected files or their whole
// book sets, deleted directly or wiped with the configured wipe command (a
// whole selection of sets through one batch in one DOS session).
#include "frm_main.h"

#include "book_sets.h"
#include "dialogs.h"
#include "dos_session.h"
#include "shared_state.h"
#include "text_file.h"
#include "text_helpers.h"
#include "wipe_file.h"

#include <QFile>

namespace morvel {

namespace {

using Report = std::function<void(const QString &)>;

void removeFile(const QString &path, const Report &report)
{
    QFile file(path);
    if (!file.remove())
        report(file.errorString() + QStringLiteral(": ") + path);
}

// Runs the batch in one session. False when the user cancelled while
// another session was running.
bool runWipeBatch(const QStringList &lines, const Report &report)
{
    const WipeBatchRun run = morvel::runWipeBatch(lines);
    if (!run.error.isEmpty())
        report(run.error);
    return run.outcome != DOSSessionOutcome::Cancelled;
}

} // namespace

void frmMain::mnuDelete_Click(int index)
{
    const QString mode = deleteModeText(index);
    if (!mode.isEmpty())
        DeleteFileSets(mode);
}

void frmMain::mnuConDelete_Click(int index)
{
    mnuDelete_Click(index);
}

void frmMain::DeleteFileSets(const QString &mode)
{
    // One list's selection: the lower list of the shown tab first.
    const bool nymTab = tabMorvel->Tab() == 1;
    const DirListBox *folder = nymTab ? dirNym : dirMessage;
    QStringList selection;
    for (FileListBox *list : nymTab ? std::array{filNym, filNymMessage} : std::array{filTemplates, filMessage}) {
        for (int i = 0; i < list->ListCount(); ++i)
            if (list->Selected(i))
                selection.append(listedPath(folder, list->List(i)));
        if (!selection.isEmpty())
            break;
    }
    if (selection.isEmpty())
        return;
    if (MsgBox(deleteConfirmText(mode, selection), vbOKCancel, QStringLiteral("Confirm ") + mode) != vbOK)
        return;

    const Report report = [&mode](const QString &why) {
        MsgBox(QStringLiteral("An error occurred during ") + mode + QStringLiteral("\r\n") + why, vbCritical,
               QStringLiteral("File Error"));
    };
    QStringList batch = wipeBatchHeader();
    for (const QString &path : selection) {
        if (mode == DeleteMode) {
            removeFile(path, report);
        } else if (mode == DeleteSetMode) {
            for (const QString &file : bookSetFiles(path))
                removeFile(file, report);
        } else if (mode == WipeMode) {
            WipeFile(path);
        } else {
            QString error;
            if (!wipeSetLines(path, shared().Settings[SetWipeCommand], batch, error))
                report(error);
        }
    }
    if (mode == WipeSetMode && !runWipeBatch(batch, report))
        return;
    refreshBookLists();
}

} // namespace morvel
