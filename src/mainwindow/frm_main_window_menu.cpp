// The main window's "&Window" menu, as far as it is built: the mail viewer.
#include "frm_main.h"

#include "window_links.h"

#include <QMenu>
#include <QMenuBar>

namespace morvel {

QMenu *frmMain::createWindowMenu()
{
    QMenu *menu = menuBar()->addMenu(QStringLiteral("&Window"));
    mnuViewMail = menu->addAction(QStringLiteral("&View Mail"));
    mnuViewMail->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    connect(mnuViewMail, &QAction::triggered, this, [this] { mnuViewMail_Click(); });
    return menu;
}

void frmMain::mnuViewMail_Click()
{
    windowLinks().show(WindowKind::Viewer);
}

} // namespace morvel
