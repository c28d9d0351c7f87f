// The main window's construction: its timers and its (still empty) frame.
#include "frm_main.h"

#include <QLabel>

namespace morvel {

frmMain::frmMain()
{
    windowLinks().setMainWindow(this);
    setWindowTitle(QStringLiteral("Morvel"));
    resize(640, 420);
    auto *placeholder = new QLabel(this);
    setCentralWidget(placeholder);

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
