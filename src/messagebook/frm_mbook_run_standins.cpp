// Least forms of the commands around a run that are built elsewhere: the
// replay book. It does the part a run relies on.
#include "frm_mbook.h"

namespace morvel {

void frmMBook::PrepareReplayBook()
{
    barStat->showMessage(QStringLiteral("Making the replay book is not available yet."));
}

} // namespace morvel
