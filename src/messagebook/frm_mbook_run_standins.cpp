// Least forms of the commands around a run that are built elsewhere: line
// splitting, queueing and the replay book. Each does the part a run relies on.
#include "frm_mbook.h"

namespace morvel {

void frmMBook::mnuSplitLines_Click()
{
    // Splitting long lines belongs to the text tools; until they exist the
    // text goes to the worker as typed.
}

void frmMBook::mnuQueueMail_Click()
{
    barStat->showMessage(QStringLiteral("Queueing book mail is not available yet."));
    endStandInSend();
}

void frmMBook::endStandInSend()
{
    if (SendAfterRun) {
        SendAfterRun = false;
        if (chkReplay->isChecked())
            PrepareReplayBook();
    }
}

void frmMBook::PrepareReplayBook()
{
    barStat->showMessage(QStringLiteral("Making the replay book is not available yet."));
}

} // namespace morvel
