// The mail viewer's load flag and folder-refresh timer.
#include "frm_viewer.h"

#include "shared_state.h"

namespace morvel {

frmViewer::frmViewer()
{
    setWindowTitle(QStringLiteral("Mail Viewer"));
    tmrUpdate.setInterval(10000);
    connect(&tmrUpdate, &QTimer::timeout, this, &frmViewer::tmrUpdate_Timer);
}

frmViewer::~frmViewer() = default;

void frmViewer::Form_Load()
{
    shared().ViewerLoaded = true;
}

void frmViewer::Form_Unload(int &)
{
    shared().ViewerLoaded = false;
}

void frmViewer::tmrUpdate_Timer()
{
    if (ticking_)
        return;
    ticking_ = true;
    tmrUpdate.stop();
    tmrUpdate.setInterval(10000);
    if (!shownFolder.isEmpty() && tmrUpdate.Tag.contains(shownFolder + u' ', Qt::CaseInsensitive)) {
        if (tmrUpdate.Tag.contains(QStringLiteral("Refresh")))
            ++folderReloads;
        else
            ++listingRefreshes;
    }
    tmrUpdate.Tag.clear();
    ticking_ = false;
}

// Decryption (mail decryption topic): the check mark only; what the item
// does in the viewer comes with the viewer's own decrypt commands.
QAction *frmViewer::createDecDiagItem()
{
    auto *item = new QAction(QStringLiteral("Dia&gnostic Mode"), this);
    item->setCheckable(true);
    return item;
}

} // namespace morvel
