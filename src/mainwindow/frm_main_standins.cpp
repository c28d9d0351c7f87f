// Least bodies of main-window operations whose own code is not written yet.
// Each keeps the name and the effect that its callers rely on; the real
// code replaces the body, not the callers.
#include "frm_main.h"

#include "window_links.h"

namespace morvel {

void frmMain::mnuUserProfile_Click() {}
void frmMain::mnuGlobal_Click() {}
void frmMain::mnuRetrieval_Click() {}

void frmMain::mnuMBooks_Click()
{
    windowLinks().show(WindowKind::BookOptions);
}

} // namespace morvel
