// The replay book: after a run with "Create Replay File", the window turns
// into a new, unsaved book that sends the run's output again.
#include "frm_mbook.h"

#include "replay_book.h"
#include "shared_state.h"

namespace morvel {

void frmMBook::PrepareReplayBook()
{
    SharedState &s = shared();
    const QString oldPath = s.BookPaths[slot()];
    const std::optional<QString> recipient = replayRecipient(cboFrom->currentText(), cboTo[0]->currentText());
    if (!recipient)
        return;
    ClearBook();
    s.BookPaths[slot()] = replayBookPath(oldPath);
    cboFrom->setEditText(QString());
    cboTo[0]->setEditText(*recipient);
    lstAttach->insertItem(0, replayAttachmentEntry(oldPath)); // above the empty entry
    lstAttach->setCurrentRow(0);
    SavedTextLength = static_cast<int>(txtMessage->Text().size());
    UpdateTabMarkers();
    chkReplay->setChecked(false);
    UpdateCaption();
}

} // namespace morvel
