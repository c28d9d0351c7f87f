// The main window's Help menu: the help file in a language, and the About box.
#include "frm_main.h"

#include "folder_helpers.h"
#include "frm_about.h"

namespace morvel {

void frmMain::mnuContents_Click(int index)
{
    ShowHelp(index);
}

void frmMain::mnuAbout_Click()
{
    AboutBox::get().showModal();
}

} // namespace morvel
