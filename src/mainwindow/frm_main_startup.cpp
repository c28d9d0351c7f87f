// Start-up and shut-down of the program: the main window's load handler,
// the book panes' folders, and the ways out (Exit, close, Abort).
#include "frm_main.h"

#include "decrypt_session.h"
#include "dialogs.h"
#include "file_lookup.h"
#include "folder_helpers.h"
#include "key_agent.h"
#include "program_run.h"
#include "secure_data.h"
#include "shared_state.h"
#include "startup_files.h"
#include "text_helpers.h"
#include "vb_number.h"

#include <QFileInfo>
#include <exception>

namespace morvel {

void frmMain::Form_Load()
{
    try {
        if (!startUp())
            return;
    } catch (const std::exception &e) {
        MsgBox(QStringLiteral("An error occurred during program startup\r\n") + QString::fromLocal8Bit(e.what()),
               vbCritical, QStringLiteral("Program Load Error"));
    }
}

// The start-up sequence; false when it stopped early.
bool frmMain::startUp()
{
    SharedState &s = shared();
    const QString folder = programFolder();

    instanceLock_ = takeInstanceLock(folder);
    if (!instanceLock_) {
        // Another instance runs: end silently, leaving it undisturbed.
        ending_ = true;
        unload(vbFormCode);
        EndProgram();
        return false;
    }

    s.AppVersion = QStringLiteral("1.3.6");
    s.ProgramDir = StripSlash(folder);
    s.ProgramDrive.clear();

    if (CheckDOSPath(s.ProgramDir, -1) == 0) {
        MsgBox(QStringLiteral("This program has been installed into a directory with a Windows95 long name.  "
                              "This will cause serious malfunctions with all required DOS functions.  Please "
                              "quit the program and uninstall using Start|Settings|Control Panel|Remove "
                              "Program, and reinstall following the installation instructions in ReadMe.txt."),
               vbCritical | vbOKOnly, QStringLiteral("Morvel - Improper Installation"));
        return false;
    }

    putDefaults(DefaultsFor::StartUp);
    SecureSettings = startSecureSettings();
    BrandNewFile = false;

    const QString secureDat = findNoCase(s.ProgramDir, SecureDataFileName);
    if (QFileInfo::exists(secureDat)) {
        SecureDataPath = secureDat;
        readSecureData(secureDat, SecureSettings);
    }

    const ProfileChoice choice = chooseProfile(commandLine(), s.ProgramDir);
    s.UserDataPath = choice.path;
    if (choice.notFound)
        MsgBox(QStringLiteral("The specified User Data file was not found."), vbCritical | vbOKOnly,
               QStringLiteral("File Not Found"));

    LoadUserData(s.UserDataPath);

    restoreLauncherFiles(s.ProgramDir);
    removeStrayHandOvers(s.ProgramDir);

    if (BrandNewFile) {
        mnuContents_Click(0);
        mnuGlobal_Click();
        mnuUserProfile_Click();
        s.UserDataChanged = true;
    }

    if (s.IntSettings[0] == 0)
        SetToolTips(0);

    s.POPMinutes.fill(999);
    // The tick itself keeps the timer running only while an automatic account exists.
    tmrMinute_Timer();
    return true;
}

void frmMain::InitBookPanes()
{
    const SharedState &s = shared();
    // The drive list shows the file system that holds the folder.
    auto point = [](const QString &folder, DriveListBox *drive, DirListBox *dir) {
        if (!SafeDir(folder, vbDirectory).isEmpty()) {
            drive->showDriveOf(folder);
            dir->setPath(folder);
        } else {
            EnsureDir(folder);
        }
    };
    point(s.Settings[SetBooksFolder], drvMessage, dirMessage);
    point(s.Settings[SetNymBooksFolder], drvNym, dirNym);
    dirMessage_Change();
    dirNym_Change();
}

void frmMain::cmdExit_Click()
{
    unload(vbFormCode);
}

void frmMain::mnuExit_Click()
{
    unload(vbFormCode);
}

void frmMain::Form_QueryUnload(int &cancel, int)
{
    SharedState &s = shared();
    if (ending_)
        return;
    if (s.RetrievalRunning) {
        if (MsgBox(QStringLiteral("A mail retrieval is in progress.  Terminate?"),
                   vbYesNo | vbDefaultButton2 | vbExclamation, QStringLiteral("Retrieval In Progress")) == vbNo)
            cancel = 1;
        else
            mnuDisconnect_Click();
    }
    if (!s.DecryptSessionTag.isEmpty()) {
        if (MsgBox(QStringLiteral("A Decrypt session is in progress.  Abort?"),
                   vbYesNo | vbDefaultButton2 | vbExclamation, QStringLiteral("DOS Session In Progress")) == vbNo) {
            cancel = 1;
        } else {
            // Stops the decryptor too, so it does not run on after the end.
            AbandonDecryptSession();
        }
    }
}

void frmMain::Form_Unload(int &cancel)
{
    SharedState &s = shared();
    if (ending_)
        return;
    // Every other window goes first, through its own guards: a book asks
    // about unsaved text, the viewer writes its read marks, each window's
    // place reaches the profile. A window that stays keeps the program open.
    if (!unloadOtherWindows()) {
        cancel = 1;
        return;
    }
    // A main window moved or resized since its stored place was read makes
    // the profile be written; a profile that holds no place is not written
    // for the window alone.
    if (MainWindowRect != std::array<qint32, 4>{})
        storeMainWindowPlace();
    // A profile that could not be written is not given up without asking:
    // No keeps the program open with the changes still in memory.
    if (s.UserDataChanged && !WriteUserData(s.UserDataPath) &&
        MsgBox(QStringLiteral("The user data file was not updated.  Exit anyway?"),
               vbYesNo | vbDefaultButton2 | vbExclamation, QStringLiteral("Exit")) != vbYes) {
        cancel = 1;
        return;
    }
    deleteRunFiles(s.ProgramDir);
    endNow();
}

// The last steps of every exit: no more minute ticks, the program's own key
// agent stopped, the instance lock given back, the program ended.
void frmMain::endNow()
{
    tmrMinute.stop();
    stopOwnKeyAgent(shared().ProgramDir);
    instanceLock_.reset();
    EndProgram();
}

// Unloads the other windows, each through its own guards; the queue first,
// so a running send pass is aborted. False when one of them stayed.
bool frmMain::unloadOtherWindows()
{
    static const WindowKind order[] = {WindowKind::Queue,     WindowKind::MessageBook0, WindowKind::MessageBook1,
                                       WindowKind::NymBook0,  WindowKind::Viewer,       WindowKind::Stats,
                                       WindowKind::Addresses, WindowKind::NymRegistry,  WindowKind::BookOptions};
    for (const WindowKind kind : order)
        if (!windowLinks().unload(kind, vbFormOwner))
            return false;
    return true;
}

void frmMain::mnuAbort_Click()
{
    if (shared().UserDataChanged &&
        MsgBox(QStringLiteral("User data file will not be updated."), vbOKCancel,
               QStringLiteral("Confirm Abort")) == vbCancel)
        return;
    // Ends at once: nothing is saved, no window is asked, no run file removed.
    ending_ = true;
    endNow();
}

} // namespace morvel
