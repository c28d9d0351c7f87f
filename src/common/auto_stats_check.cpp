// The automatic statistics check.
#include "auto_stats_check.h"

#include "clock.h"
#include "frm_stats.h"
#include "shared_state.h"
#include "vb_number.h"

namespace morvel {

void AutoStatsCheck()
{
    const SharedState &s = shared();
    const double hours = vbVal(s.Settings[SetStatsInterval]);
    if (hours < 1)
        return;
    const QDateTime last = s.StatsDate.isValid() ? s.StatsDate : QDateTime::fromSecsSinceEpoch(0);
    const double passed = static_cast<double>(last.secsTo(now())) / 3600.0;
    if (passed < hours)
        return;
    // An automatic update that got no statistics is not tried again before
    // another interval, so a dead network does not bring one (and its
    // boxes) after every retrieval pass.
    if (s.StatsFailedAt.isValid() && static_cast<double>(s.StatsFailedAt.secsTo(now())) / 3600.0 < hours)
        return;
    if (!StatsWindow::get().cmdUpdate->isEnabled() || s.RetrievalRunning)
        return;
    frmStats &stats = StatsWindow::get();
    stats.Tag = QStringLiteral("Auto");
    stats.showModeless();
}

} // namespace morvel
