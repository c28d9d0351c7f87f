// The remailer statistics window, as far as it is built yet: its update
// button and the automatic update that an activation with Tag "Auto" starts.
#pragma once

#include "form.h"
#include "window_links.h"

#include <QPushButton>
#include <QWidget>

namespace morvel {

class frmStats : public Form<QWidget>, public LinkedWindow {
    Q_OBJECT
public:
    void showLinked() override { showRestored(); }
    bool unloadLinked() override { return unload(); }
    frmStats();
    ~frmStats() override;

    void Form_Activate() override;
    // Disabled while an update runs.
    QPushButton *cmdUpdate = nullptr;
    void cmdUpdate_Click();

    // Updates started so far.
    int updatesStarted = 0;

protected:
    bool event(QEvent *e) override;
};

using StatsWindow = DefaultInstance<frmStats>;

} // namespace morvel
