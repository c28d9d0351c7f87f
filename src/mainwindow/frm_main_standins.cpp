// Least bodies of main-window operations whose own code is not written yet.
// Each keeps the name and the effect that start-up and shut-down rely on;
// the real code replaces the body, not the callers.
#include "frm_main.h"

#include "folder_helpers.h"

namespace morvel {

void frmMain::mnuContents_Click()
{
    ShowHelp(0);
}

void frmMain::SetToolTips(int) {}

} // namespace morvel
