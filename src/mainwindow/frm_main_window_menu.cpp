// The main window's "&Window" menu: each entry shows its window without a
// mode (made on first use, so never a second one), a minimised one restored;
// a maximised statistics window stays maximised.
#include "frm_main.h"

#include "window_links.h"

namespace morvel {

void frmMain::mnuWin_Click(int index)
{
    showWindowMenuTarget(index);
}

} // namespace morvel
