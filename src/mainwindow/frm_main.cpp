// The main window's construction: its book panes, menus and timers.
#include "frm_main.h"

namespace morvel {

frmMain::frmMain()
{
    windowLinks().setMainWindow(this);
    setWindowTitle(QStringLiteral("Morvel"));
    createBookMenus();
    createBookPanes();
    resize(minimumSizeHint());

    tmrMinute.setInterval(60000);
    connect(&tmrMinute, &QTimer::timeout, this, &frmMain::tmrMinute_Timer);
    tmrCheckMail.setInterval(50);
    tmrCheckMail.setSingleShot(true);
    connect(&tmrCheckMail, &QTimer::timeout, this, &frmMain::tmrCheckMail_Timer);
    tmrDecrypt.setInterval(50);
}

frmMain::~frmMain()
{
    if (windowLinks().mainWindow() == this)
        windowLinks().setMainWindow(nullptr);
}

} // namespace morvel
