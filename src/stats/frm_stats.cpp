// The statistics window's update button and automatic start. The update
// itself (fetching the statistics pages) is not built yet: an update
// finishes at once and stamps StatsDate, as a finished update does.
#include "frm_stats.h"

#include "clock.h"
#include "shared_state.h"

#include <QEvent>
#include <QVBoxLayout>

namespace morvel {

frmStats::frmStats()
{
    setWindowTitle(QStringLiteral("Remailer Statistics"));
    cmdUpdate = new QPushButton(QStringLiteral("&Update"), this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(cmdUpdate);
    connect(cmdUpdate, &QPushButton::clicked, this, &frmStats::cmdUpdate_Click);
}

frmStats::~frmStats() = default;

void frmStats::Form_Activate()
{
    if (Tag == u"Auto") {
        Tag.clear();
        cmdUpdate_Click();
    }
}

bool frmStats::event(QEvent *e)
{
    // Activated again while open: an "Auto" tag starts the update as well.
    if (e->type() == QEvent::WindowActivate && wasActivated())
        Form_Activate();
    return Form<QWidget>::event(e);
}

void frmStats::cmdUpdate_Click()
{
    cmdUpdate->setEnabled(false);
    ++updatesStarted;
    shared().StatsDate = now();
    cmdUpdate->setEnabled(true);
}

} // namespace morvel
