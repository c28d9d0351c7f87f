// The program's windows, registered by kind.
#include "linked_windows.h"

#include "frm_adds.h"
#include "frm_nbook0.h"
#include "frm_nyms.h"
#include "frm_queue.h"
#include "frm_mbook.h"
#include "frm_msg_opts.h"
#include "frm_stats.h"
#include "frm_viewer.h"
#include "window_links.h"

namespace morvel {

// Must run before any window reaches another by kind; main calls it after installing the DOS
// session box and before the main window is loaded.
void registerLinkedWindows()
{
    WindowLinks &links = windowLinks();
    // The two message book kinds are served by two separate window classes.
    links.registerWindow(WindowKind::MessageBook0, defaultInstanceAccess<frmMBook0>());
    links.registerWindow(WindowKind::MessageBook1, defaultInstanceAccess<frmMBook1>());
    links.registerWindow(WindowKind::Viewer, defaultInstanceAccess<Viewer>());
    links.registerWindow(WindowKind::NymBook0, defaultInstanceAccess<NymBookWindow>());
    links.registerWindow(WindowKind::Addresses, defaultInstanceAccess<AddsWindow>());
    links.registerWindow(WindowKind::NymRegistry, defaultInstanceAccess<NymsWindow>());
    links.registerWindow(WindowKind::Stats, defaultInstanceAccess<StatsWindow>());
    links.registerWindow(WindowKind::Queue, defaultInstanceAccess<QueueWindow>());
    // Book options are served by the message options window.
    links.registerWindow(WindowKind::BookOptions, defaultInstanceAccess<MsgOptsWindow>());
}

} // namespace morvel
