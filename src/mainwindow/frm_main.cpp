// The main window's construction: its book panes, menus and timers.
#include "frm_main.h"

#include "main_layout.h"

#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>

namespace morvel {

frmMain::frmMain()
{
    windowLinks().setMainWindow(this);
    setWindowTitle(QStringLiteral("Morvel"));
    createBookMenus();
    createBookPanes();
    createMenuBar();
    setWindowIcon(cmdExit->icon());

    // The status bar and the progress bar stand in the client area below
    // the menu bar, placed by the layout like the other controls.
    QWidget *client = centralWidget();
    barStat->setParent(client);
    barStat->setSizeGripEnabled(false);
    barStat->show();
    barProgress->setParent(client);
    barProgress->hide();
    client->installEventFilter(this);
    previewKeys();
    resize(toPixels(3912), toPixels(6576) + menuBar()->sizeHint().height());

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
