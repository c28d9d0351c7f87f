// The main window. Loading it starts the program and unloading it ends it.
// Member definitions are spread over files by topic (frm_main_*.cpp).
#pragma once

#include "file_controls.h"
#include "form.h"
#include "tab_strip.h"
#include "window_links.h"
#include "pop_client.h"

#include <QAction>
#include <QLockFile>
#include <QMainWindow>
#include <QTimer>
#include <array>
#include <memory>

class QCheckBox;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QStatusBar;

namespace morvel {

class MailRetrieval;

class frmMain : public Form<QMainWindow>, public MainWindowLink {
    Q_OBJECT
public:
    frmMain();
    ~frmMain() override;

    // Start-up and the ways out.
    void Form_Load() override;
    void Form_QueryUnload(int &cancel, int unloadMode) override;
    void Form_Unload(int &cancel) override;
    void cmdExit_Click();
    void mnuExit_Click();
    void mnuAbort_Click();
    void InitBookPanes();

    // The user profile.
    void LoadUserData(const QString &path);
    bool ReadUserData(const QString &path);
    bool WriteUserData(const QString &path);

    // Help: 0 English, 1 French, 2 German, 3 Spanish.
    void mnuContents_Click(int index);
    void mnuAbout_Click();
    // The settings dialogs of the Options menu (frm_main_settings.cpp).
    void mnuUserProfile_Click();
    void mnuGlobal_Click();
    void mnuRetrieval_Click();
    void mnuMBooks_Click();
    // Tools, Wizards: 0 Install PGP, 1 Install Mixmaster (frm_main_wizard.cpp).
    void mnuWiz_Click(int index);
    // The PGP tools of the Tools menu and the command line
    // (frm_main_tools.cpp).
    void mnuAddKey_Click();
    void mnuCertKey_Click();
    void mnuClipDec_Click(int index);
    void mnuClipEnc_Click(int index);
    void mnuClipSig_Click(int index);
    void mnuClipES_Click(int index);
    void mnuAddKeyFile_Click();
    void mnuFileDec_Click(int index);
    void mnuFileEnc_Click(int index);
    void mnuFileSig_Click(int index);
    void mnuFileES_Click(int index);
    void mnuViewPGP_Click();
    void mnuCopyKey_Click(int index);
    void mnuCommLine_Click();
    void mnuHome_Click();
    // The command last typed at the command-line prompt.
    QString LastCommand;

    // Layout, tab switch, tool tips and the Delete key (frm_main_layout.cpp).
    void Form_Resize();
    void tabMorvel_Click();
    void tabMorvel_DblClick();
    void SetToolTips(int on);
    void Form_KeyDown(int keyCode, int shift);
    void previewKeys();

    // Mail retrieval on timers.
    void tmrMinute_Timer();
    void tmrCheckMail_Timer();
    void mnuDisconnect_Click();

    // Book panes (frm_main_panes.cpp): the tab strip with the message
    // folder tab (0) and the nym folder tab (1), each a drive list, a folder
    // list and two file lists, and the buttons under it.
    TabStrip *tabMorvel = nullptr;
    DriveListBox *drvMessage = nullptr;
    DirListBox *dirMessage = nullptr;
    QLabel *lblTemps = nullptr;
    FileListBox *filTemplates = nullptr;
    QLabel *lblMB = nullptr;
    QCheckBox *chkMessage = nullptr;
    FileListBox *filMessage = nullptr;
    DriveListBox *drvNym = nullptr;
    DirListBox *dirNym = nullptr;
    QLabel *lblNB = nullptr;
    FileListBox *filNym = nullptr;
    QLabel *lblNymMB = nullptr;
    QCheckBox *chkNym = nullptr;
    FileListBox *filNymMessage = nullptr;
    QPushButton *cmdDefault = nullptr;
    QPushButton *cmdOpen = nullptr;
    QPushButton *cmdExit = nullptr;
    // Set while a click handler clears the other list of its pane.
    bool ClearingSelection = false;
    void drvMessage_Change();
    void drvNym_Change();
    void dirMessage_Change();
    void dirNym_Change();
    void chkMessage_Click();
    void chkNym_Click();
    void filMessage_Click();
    void filTemplates_Click();
    void filNymMessage_Click();
    void filNym_Click();
    void filMessage_DblClick();
    void filTemplates_DblClick();
    void filNymMessage_DblClick();
    void filNym_DblClick();
    void filMessage_MouseDown(int button, int shift, int x, int y);
    void filTemplates_MouseDown(int button, int shift, int x, int y);
    void filNymMessage_MouseDown(int button, int shift, int x, int y);
    void filNym_MouseDown(int button, int shift, int x, int y);

    // The File-menu entries of the books, the panes' pop-up menu and the
    // Window-menu entries of the book windows (hidden, empty at start).
    QAction *mnuOpenBook = nullptr;
    QAction *mnuDefault = nullptr;
    std::array<QAction *, 4> mnuDelete{};
    QMenu *mnuHidden = nullptr;
    QAction *mnuConOpen = nullptr;
    std::array<QAction *, 4> mnuConDelete{};
    std::array<QAction *, 5> mnuMBooksArray{};
    std::array<QAction *, 2> mnuNBooksArray{};

    // Opening books (frm_main_books.cpp).
    void showMainWindow() override;
    void OpenBookFile(const QString &path, bool newWindow) override;
    void setBookMenuEntry(bool nymBook, int index, const QString &caption, bool visible) override;
    void refreshBookLists() override;
    bool unloadOtherWindows();
    void endNow();
    // The window's place into MainWindowRect, while it is in its normal
    // state and the stored one is not to be kept; a changed place marks
    // the profile as changed.
    void storeMainWindowPlace();
    void mnuMBooksArray_Click(int index);
    void mnuNBooksArray_Click(int index);
    void cmdOpen_Click();
    void mnuConOpen_Click();
    void mnuOpenBook_Click();
    void mnuDefault_Click();
    void cmdDefault_Click();
    // The file name the Open Book dialog showed last (empty before its first use).
    QString OpenBookFileName;

    // Deleting and wiping books and their sets (frm_main_book_sets.cpp).
    void mnuDelete_Click(int index);
    void mnuConDelete_Click(int index);
    void DeleteFileSets(const QString &mode);

    // Window-level state of the secure mode and profile.
    QString SecureDataPath;
    std::array<QString, 4> SecureSettings; // work path, wipe command, PGP command, session file
    QString SecurePassPhrase;
    bool BrandNewFile = false;

    // Secure mode and switching profiles (frm_main_secure.cpp,
    // frm_main_user_files.cpp): the "S&ecure Mode" menu entry carries a
    // check mark while a passphrase is set.
    QAction *mnuSecure = createSecureMenu();
    void mnuSecure_Click();
    void LoadSecureUserData(const QString &fileName);
    bool EncryptUserData(const QString &fileName);
    void mnuSaveData_Click(int index);
    void mnuLoadUser_Click();
    QAction *createSecureMenu();

    // The user profile file: the main window's rectangle as last taken from
    // the window or the file (twips), and the guard that keeps the resize
    // handling quiet while the reader moves and sizes the window.
    std::array<qint32, 4> MainWindowRect{};
    bool ResizeHeld = false;

    QTimer tmrMinute;
    QTimer tmrCheckMail;
    QTimer tmrDecrypt;

    // Mail retrieval: the POP3 control, the status bar and the progress bar
    // (frm_main_retrieval.cpp).
    void CheckMail();
    void mnuCheckMail_Click();
    void barStat_click();
    PopClient PopClient1;
    QStatusBar *barStat = createStatusBar();
    QProgressBar *barProgress = createProgressBar();
    MailRetrieval &retrieval();

    // Decryption sessions (frm_main_decrypt.cpp): the watcher on tmrDecrypt
    // and the "&Decrypt" menu with its control arrays; the arrays come
    // before the menu, which fills them.
    void tmrDecrypt_Timer();
    void mnuDecMail_Click(int index);
    // Asks for a decryption session from source to target (as the shared
    // request variables name them); the watcher's next tick starts it.
    void requestDecryptSession(quint8 source, quint8 target) override;
    void startDecryptTick();
    void mnuDecClip_Click(int index);
    void mnuDecInput_Click(int index);
    void mnuDecDiag_Click();
    std::array<QAction *, 4> mnuDecMail{};  // 1 Inbox, 2 Output File, 3 Auto
    std::array<QAction *, 3> mnuDecClip{};  // 0 Clipboard, 1 Inbox, 2 Output File
    std::array<QAction *, 3> mnuDecInput{}; // 1 Inbox, 2 Output File
    QAction *mnuDecDiag = nullptr;
    QMenu *mnuDecrypt = createDecryptMenu();
    QMenu *createDecryptMenu();

    // What the mail viewer asks of the main window (frm_main_viewer_link.cpp).
    void clearNewMailStatus() override;
    void startCheckMailTimer() override;
    void setMainStatusText(const QString &text) override;
    QString disconnectMail() override;
    bool decryptDiagnosticMode() const override;
    void setDecryptDiagnosticMode(bool on) override;
    void decryptNewMail(int index) override { mnuDecMail_Click(index); }
    void decryptClipboard(int index) override { mnuDecClip_Click(index); }
    void decryptInputFiles(int index) override { mnuDecInput_Click(index); }

    // The "&Window" menu (frm_main_window_menu.cpp): 0 this window, 1 the
    // mail viewer, 2 the addresses, 3 the nym registry, 4 the statistics
    // window, 5 the mail queue.
    void mnuWin_Click(int index);

    // The menu bar (frm_main_menus.cpp), in the order of its menus.
    QMenu *mnuFile = nullptr;
    QAction *mnuHome = nullptr;
    QAction *mnuAbort = nullptr;
    QAction *mnuExit = nullptr;
    QMenu *mnuTools = nullptr;
    QAction *mnuCheckMail = nullptr;
    QAction *mnuDisconnect = nullptr;
    QAction *mnuViewPGP = nullptr;
    std::array<QAction *, 2> mnuCopyKey{};
    QAction *mnuCertKey = nullptr;
    QMenu *mnuPGPClipboard = nullptr;
    QAction *mnuAddKey = nullptr;
    std::array<QAction *, 2> mnuClipDec{};
    std::array<QAction *, 3> mnuClipEnc{}, mnuClipSig{}, mnuClipES{};
    QMenu *mnuPGPFile = nullptr;
    QAction *mnuAddKeyFile = nullptr;
    std::array<QAction *, 2> mnuFileDec{};
    std::array<QAction *, 3> mnuFileEnc{}, mnuFileSig{}, mnuFileES{};
    QAction *mnuCommLine = nullptr;
    std::array<QAction *, 2> mnuWiz{};
    QMenu *mnuOptions = nullptr;
    QAction *mnuGlobal = nullptr;
    QAction *mnuUserProfile = nullptr;
    QAction *mnuRetrieval = nullptr;
    QAction *mnuMBooks = nullptr;
    std::array<QAction *, 2> mnuSaveData{};
    QAction *mnuLoadUser = nullptr;
    QMenu *mnuWindow = nullptr;
    std::array<QAction *, 6> mnuWin{};
    QMenu *mnuHelp = nullptr;
    std::array<QAction *, 4> mnuContents{};
    QAction *mnuAbout = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void createBookPanes();
    void createBookMenus();
    void createMenuBar();
    // The folder and entry of a pane's list joined to a full path.
    static QString listedPath(const DirListBox *folder, const QString &entry);
    void clearOtherList(FileListBox *other);
    void openFromList(FileListBox *list, FileListBox *clearFirst, const DirListBox *folder);
    void changeDrive(DriveListBox *drive, DirListBox *folder);
    QStatusBar *createStatusBar();
    QProgressBar *createProgressBar();
    std::shared_ptr<MailRetrieval> retrieval_;

private:
    bool startUp();
    std::unique_ptr<QLockFile> instanceLock_;
    bool ending_ = false;
};

using MainWindow = DefaultInstance<frmMain>;

} // namespace morvel
