// The main window's Tools, Wizards entries.
#include "frm_main.h"
#include "install_wizard.h"

namespace morvel {

void frmMain::mnuWiz_Click(int index)
{
    if (index == 0)
        RunPgpWizard();
    else if (index == 1)
        RunMixmasterWizard();
}

} // namespace morvel
