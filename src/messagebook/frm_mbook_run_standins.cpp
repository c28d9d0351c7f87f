// The least form of queueing, which is built elsewhere: it does the part a
// run relies on.
#include "frm_mbook.h"

namespace morvel {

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

} // namespace morvel
