// Least forms of the commands around a run that are built elsewhere: line
// splitting and the replay book. Each does the part a run relies on.
#include "frm_mbook.h"

namespace morvel {

void frmMBook::mnuSplitLines_Click()
{
    // Splitting long lines belongs to the text tools; until they exist the
    // text goes to the worker as typed.
}

void frmMBook::PrepareReplayBook()
{
    barStat->showMessage(QStringLiteral("Making the replay book is not available yet."));
}

} // namespace morvel
