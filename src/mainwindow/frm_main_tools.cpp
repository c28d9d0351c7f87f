// The main window's Tools menu commands that pass a request on: the PGP
// operations on the clipboard and on files, the key ring, the command line;
// and File, Home Directory.
#include "frm_main.h"

#include "dialogs.h"
#include "dos_session.h"
#include "frm_keys.h"
#include "pgp_operations.h"
#include "text_helpers.h"

namespace morvel {

namespace {
// Operations: 0 decrypt, 1 encrypt, 2 sign, 3 encrypt and sign, 4 add key,
// 5 certify key. Sources: 0 clipboard, 1 file.
constexpr int Clipboard = 0, File = 1;
} // namespace

void frmMain::mnuAddKey_Click() { RunPGPOperation(4, Clipboard, 0); }
void frmMain::mnuCertKey_Click() { RunPGPOperation(5, File, 0); }
void frmMain::mnuClipDec_Click(int index) { RunPGPOperation(0, Clipboard, index); }
void frmMain::mnuClipEnc_Click(int index) { RunPGPOperation(1, Clipboard, index); }
void frmMain::mnuClipSig_Click(int index) { RunPGPOperation(2, Clipboard, index); }
void frmMain::mnuClipES_Click(int index) { RunPGPOperation(3, Clipboard, index); }
void frmMain::mnuAddKeyFile_Click() { RunPGPOperation(4, File, 0); }
void frmMain::mnuFileDec_Click(int index) { RunPGPOperation(0, File, index); }
void frmMain::mnuFileEnc_Click(int index) { RunPGPOperation(1, File, index); }
void frmMain::mnuFileSig_Click(int index) { RunPGPOperation(2, File, index); }
void frmMain::mnuFileES_Click(int index) { RunPGPOperation(3, File, index); }

void frmMain::mnuViewPGP_Click()
{
    // The list opens for viewing only; what it returns is not used.
    PickKey(QStringLiteral("View Keyring"), QString());
}

void frmMain::mnuCopyKey_Click(int index)
{
    KeyAction(index);
}

// The command runs in a terminal window of its own, as the worker splits it
// (no shell); the program neither waits for it nor takes the session lock.
void frmMain::mnuCommLine_Click()
{
    const std::optional<QString> command =
        InputBox(QStringLiteral("Enter DOS command:"), QStringLiteral("Command Line"), LastCommand);
    if (!command || command->isEmpty())
        return;
    LastCommand = *command;
    startDOSProgram(WindowedPif, u'P', RandomTag(), *command);
}

void frmMain::mnuHome_Click()
{
    InitBookPanes();
}

} // namespace morvel
