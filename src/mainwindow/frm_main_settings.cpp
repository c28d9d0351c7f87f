// The Options menu's settings dialogs: the user profile, the global
// settings, the retrieval options and the book options.
#include "frm_main.h"

#include "folder_helpers.h"
#include "frm_global.h"
#include "frm_msg_opts.h"
#include "frm_ret_opts.h"
#include "frm_user_prof.h"
#include "shared_state.h"

namespace morvel {

void frmMain::mnuUserProfile_Click()
{
    // No account falls due while the dialog is open; afterwards each counts
    // its interval afresh.
    tmrMinute.stop();
    UserProfWindow::get().showModal();
    shared().POPMinutes.fill(0);
    tmrMinute.start();
}

void frmMain::mnuGlobal_Click()
{
    SharedState &s = shared();
    frmGlobal &dialog = GlobalWindow::get();
    dialog.setWindowTitle(globalMenuCaption(s.UserDataPath));
    dialog.setControls(globalControls(s));
    s.DialogOK = false;
    dialog.showModal();
    if (s.DialogOK) {
        // Update hid the dialog and left it loaded for this.
        storeGlobalControls(GlobalWindow::get().controls(), s);
        if (s.IntSettings[0] == 0)
            SetToolTips(0);
        EnsureDir(s.Settings[SetWorkPath]);
    }
    InitBookPanes();
}

void frmMain::mnuRetrieval_Click()
{
    tmrMinute.stop();
    RetOptsWindow::get().showModal();
    tmrMinute.start();
}

void frmMain::mnuMBooks_Click()
{
    MsgOptsWindow::get().showLinked();
}

} // namespace morvel
