// The main window's side of the user profile file: opening a profile,
// reading it into the shared state and the window, and writing it back.
#include "frm_main.h"

#include "dialogs.h"
#include "file_lookup.h"
#include "secure_data.h"
#include "shared_state.h"
#include "startup_files.h"
#include "user_profile_reader.h"
#include "user_profile_writer.h"

#include <QFileInfo>

namespace morvel {

namespace {
// A stored Left of 36000 marks a rectangle that must be kept as it is.
constexpr qint32 KeepStoredRect = 36000;
} // namespace

void frmMain::storeMainWindowPlace()
{
    const bool normal = !(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
    if (normal && MainWindowRect[0] != KeepStoredRect)
        storeWindowPlace(MainWindowRect, geometryTwips());
}

void frmMain::LoadUserData(const QString &path)
{
    SharedState &s = shared();
    if (QFileInfo::exists(path) && fileExtension(path).compare(QStringLiteral("PGP"), Qt::CaseInsensitive) != 0) {
        s.UserDataPath = path;
        s.UserDataChanged = false;
        setWindowTitle(profileCaption(s.UserDataPath));
        ReadUserData(s.UserDataPath);
        SecurePassPhrase.clear();
        mnuSecure->setChecked(false);
        InitBookPanes();
        return;
    }

    // Missing, or an encrypted profile: the secure login.
    LoadSecureUserData(path);
}

bool frmMain::ReadUserData(const QString &path)
{
    MainWindowPart part;
    part.MainWindowRect = MainWindowRect;
    part.BrandNewFile = BrandNewFile;
    const ProfileReadResult result = readUserProfile(path, shared(), part);
    switch (result.status) {
    case ProfileReadResult::Status::Missing:
        return false;
    case ProfileReadResult::Status::NotProfile:
        MsgBox(QStringLiteral("Specified File is Not a User Data File"), vbCritical | vbOKOnly,
               QStringLiteral("Format Not Compatible Error"));
        return false;
    case ProfileReadResult::Status::Failed:
        MsgBox(QStringLiteral("An error occurred reading user data file\r\n") + result.error, vbCritical | vbOKOnly,
               QStringLiteral("Read Error"));
        return false;
    case ProfileReadResult::Status::Read:
        break;
    }

    // The window changes only after the whole file was read.
    BrandNewFile = part.BrandNewFile;
    if (part.rectRead) {
        MainWindowRect = part.MainWindowRect;
        ResizeHeld = true;
        // The stored size includes the frame; a 0 keeps the window's own.
        const QRect now = geometryTwips();
        setGeometryTwips({MainWindowRect[0], MainWindowRect[1], MainWindowRect[2] != 0 ? MainWindowRect[2] : now.width(),
                          MainWindowRect[3] != 0 ? MainWindowRect[3] : now.height()});
        ResizeHeld = false;
        Form_Resize();
    }
    return true;
}

bool frmMain::WriteUserData(const QString &path)
{
    SharedState &s = shared();
    // In secure mode the plain text goes to the temporary file, which the
    // encryption then replaces by the ".PGP" profile.
    const bool secure = !SecurePassPhrase.isEmpty();
    QString plain = secure ? secureTempFile(SecureSettings, s.ProgramDir) : path;
    // Out of secure mode a ".PGP" name (a login that was cancelled) would
    // overwrite the encrypted profile with plain text: the plain profile
    // goes to its ".MRV" twin instead, and that becomes the profile's name.
    if (!secure && fileExtension(path).compare(QStringLiteral("PGP"), Qt::CaseInsensitive) == 0) {
        plain = fileBaseName(path) + QStringLiteral(".MRV");
        if (s.UserDataPath == path) {
            s.UserDataPath = plain;
            setWindowTitle(profileCaption(plain));
        }
    }

    storeMainWindowPlace();

    const bool hadFile = QFileInfo::exists(plain);
    const Result written = writeUserProfile(plain, s, MainWindowRect);
    if (!written) {
        MsgBox(QStringLiteral("An error occurred writing user data\r\n") + written.errorString +
                   (hadFile ? QStringLiteral("\r\nThe previous file ") + plain + QStringLiteral(" is unchanged.")
                            : QStringLiteral("\r\nNo file was written.")),
               vbCritical | vbOKOnly, QStringLiteral("Write Error"));
        return false;
    }
    return secure ? EncryptUserData(path) : true;
}

} // namespace morvel
