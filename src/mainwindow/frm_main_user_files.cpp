// Saving the profile under its name or another, and switching to another
// profile: the file dialogs, the reset of the profile-backed state, and the
// notice to the open book windows.
#include "frm_main.h"

#include "dialogs.h"
#include "file_lookup.h"
#include "window_links.h"
#include "secure_data.h"
#include "shared_state.h"
#include "startup_files.h"

#include <QAction>
#include <QFileInfo>
#include <algorithm>
#include <exception>

namespace morvel {

namespace {

// Compares the extension without regard to case, so "a.mrv" and "A.MRV" both match "MRV".
bool extensionIs(const QString &path, const char *extension)
{
    return fileExtension(path).compare(QLatin1String(extension), Qt::CaseInsensitive) == 0;
}

// The dialog starts in the profile's folder, on its name without the
// extension when it is a profile name, else on the whole name.
void startAtProfile(FileDialogRequest &request, const QString &path, bool profileName)
{
    const QFileInfo info(path);
    request.initDir = info.path();
    request.fileName = profileName ? QFileInfo(fileBaseName(path)).fileName() : info.fileName();
}

} // namespace

// Index 1 is Save As: a dialog picks a name that becomes UserDataPath before writing. Any other
// index writes straight to the current path.
void frmMain::mnuSaveData_Click(int index)
{
    SharedState &s = shared();
    if (index == 1) {
        FileDialogRequest request;
        request.title = QStringLiteral("Save User Data");
        request.filter = QStringLiteral("User Data Files (*.MRV)|*.MRV|All Files (*.*)|*.*");
        request.filterIndex = 1;
        request.flags = 34820;
        // A path ending in PGP or MRV counts as a profile name and keeps filter 1. Any other
        // extension selects filter 2 and offers the whole file name.
        const bool profileName = extensionIs(s.UserDataPath, "PGP") || extensionIs(s.UserDataPath, "MRV");
        if (!profileName)
            request.filterIndex = 2;
        startAtProfile(request, s.UserDataPath, profileName);
        // Cancelling returns before anything is written, so the path and the changed flag stay as
        // they were.
        const std::optional<QString> chosen = dialogs().saveFile(request);
        if (!chosen)
            return;
        s.UserDataPath = applyExtensionRule(*chosen);
    }
    const bool written = WriteUserData(s.UserDataPath);
    // The caption is refreshed even after a failed write, because Save As may already have changed
    // the path.
    setWindowTitle(profileCaption(s.UserDataPath));
    // A failed write was reported; the changes stay marked so that they are
    // not lost at shut-down.
    if (written)
        s.UserDataChanged = false;
}

// Refused while a mail retrieval runs. Otherwise the minute timer stays stopped for the whole
// switch and is restarted on each way out: cancel, not found, loaded, or an exception.
void frmMain::mnuLoadUser_Click()
{
    SharedState &s = shared();
    if (s.RetrievalRunning) {
        MsgBox(QStringLiteral("You cannot load a new User Data file while a mail retrieval is in progress."),
               vbExclamation | vbOKOnly, QStringLiteral("Unable to Load User Data"));
        return;
    }
    tmrMinute.stop();
    try {
        FileDialogRequest request;
        request.title = QStringLiteral("Open User Data");
        request.filter =
            QStringLiteral("User Data Files (*.MRV)|*.MRV|PGP Files (*.PGP)|*.PGP|All Files (*.*)|*.*");
        request.flags = 4100;
        // The preselected filter follows the current profile's extension: 1 for MRV, 2 for PGP,
        // and 3 for anything else, which also offers the whole file name.
        if (extensionIs(s.UserDataPath, "MRV")) {
            request.filterIndex = 1;
            startAtProfile(request, s.UserDataPath, true);
        } else if (extensionIs(s.UserDataPath, "PGP")) {
            request.filterIndex = 2;
            startAtProfile(request, s.UserDataPath, true);
        } else {
            request.filterIndex = 3;
            startAtProfile(request, s.UserDataPath, false);
        }
        const std::optional<QString> chosen = dialogs().openFile(request);
        if (!chosen) {
            tmrMinute.start();
            return;
        }
        const QString name = applyExtensionRule(*chosen);

        // A profile counts as present when either its encrypted path or the plain file exists.
        // When neither does, the current profile stays loaded.
        if (!QFileInfo::exists(encryptedProfilePath(name)) && !QFileInfo::exists(name)) {
            MsgBox(QStringLiteral("Specified User Data Not Found"), vbOKOnly, QStringLiteral("File Not Found"));
        } else {
            // These windows are unloaded before the state they show is cleared and refilled.
            windowLinks().unload(WindowKind::NymRegistry);
            windowLinks().unload(WindowKind::Addresses);
            windowLinks().unload(WindowKind::BookOptions);

            clearProfileState();
            putDefaults(DefaultsFor::LoadUserData);
            const SecureSettingArray fresh = startSecureSettings();
            // Copying starts at index 1 in both arrays, so entry 0 keeps its current value and
            // only the rest take the fresh settings.
            std::copy(fresh.begin() + 1, fresh.end(), SecureSettings.begin() + 1); // the work path stays

            LoadUserData(name);
            s.UserDataChanged = false;
            mnuSecure->setChecked(!SecurePassPhrase.isEmpty());

            // Only book windows with a path in the new profile get the 'M' command; an empty path
            // sends nothing.
            if (!s.BookPaths[0].isEmpty())
                windowLinks().sendCommand(WindowKind::MessageBook0, u'M');
            if (!s.BookPaths[1].isEmpty())
                windowLinks().sendCommand(WindowKind::MessageBook1, u'M');
            if (!s.NymBookPaths[0].isEmpty())
                windowLinks().sendCommand(WindowKind::NymBook0, u'M');
        }
        // This also runs after the not-found message, so every POPMinutes entry is zeroed whether
        // or not a profile was loaded.
        s.POPMinutes.fill(0);
        tmrMinute.start();
    } catch (const std::exception &e) {
        MsgBox(QStringLiteral("An error occurred loading user data\r\n") + QString::fromLocal8Bit(e.what()),
               vbCritical, QStringLiteral("Load User Data Error"));
        tmrMinute.start();
    }
}

} // namespace morvel
