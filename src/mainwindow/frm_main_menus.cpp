// The main window's menu bar: File, Tools, Options, Window and Help. Each
// entry carries its name (the object name; an element of a control array
// is "name(index)") and is wired to its handler with its index. Entries
// whose menus are built elsewhere (the Decrypt menu, Secure Mode, the book
// entries) are put in their places here.
#include "frm_main.h"

#include <QMenu>
#include <QMenuBar>

namespace morvel {

namespace {

// Gives the object name of an element of a control array; for example, arrayName("mnuDelete", 2)
// gives "mnuDelete(2)".
QString arrayName(const char *name, int index)
{
    return QString::fromLatin1(name) + u'(' + QString::number(index) + u')';
}

// Sets the object name and returns the same action, so a call can wrap addAction directly.
QAction *named(QAction *action, const QString &name)
{
    action->setObjectName(name);
    return action;
}

// Names both the menu and its menuAction, so a lookup by name finds the submenu and also its entry
// in the parent menu.
QMenu *namedMenu(QMenu *menu, const QString &name)
{
    menu->setObjectName(name);
    menu->menuAction()->setObjectName(name);
    return menu;
}

// Separators are named too, so every action in the bar can be found by name.
void separator(QMenu *menu, const char *name)
{
    named(menu->addSeparator(), QString::fromLatin1(name));
}

} // namespace

// This method dereferences actions and menus made before it runs: mnuOpenBook, mnuDefault,
// mnuDelete, mnuHidden with its entries, mnuDecrypt (from createDecryptMenu), mnuSecure and both
// book arrays. All of them must exist before it is called.
void frmMain::createMenuBar()
{
    QMenuBar *bar = menuBar();
    // An entry of the menu, wired to a handler without an index.
    const auto item = [this](QMenu *menu, const char *name, const QString &caption, auto handler) {
        QAction *a = named(menu->addAction(caption), QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
        return a;
    };
    // Element index of a control array, wired to its handler with the index.
    const auto element = [this](QMenu *menu, const char *name, int index, const QString &caption, auto handler) {
        QAction *a = named(menu->addAction(caption), arrayName(name, index));
        connect(a, &QAction::triggered, this, [this, handler, index] { (this->*handler)(index); });
        return a;
    };
    // Adds an action made elsewhere and only names it; no handler is connected here, so the action
    // keeps whatever wiring it was given when it was made.
    const auto put = [](QMenu *menu, QAction *action, const QString &name) {
        menu->addAction(named(action, name));
    };

    // File
    mnuFile = namedMenu(bar->addMenu(QStringLiteral("&File")), QStringLiteral("mnuFile"));
    put(mnuFile, mnuOpenBook, QStringLiteral("mnuOpenBook"));
    put(mnuFile, mnuDefault, QStringLiteral("mnuDefault"));
    separator(mnuFile, "sepFile9");
    for (int i = 0; i < 4; ++i)
        put(mnuFile, mnuDelete[i], arrayName("mnuDelete", i));
    // The panes' pop-up menu, never shown in the File menu itself.
    namedMenu(mnuHidden, QStringLiteral("mnuHidden"));
    named(mnuConOpen, QStringLiteral("mnuConOpen"));
    // Index 1 is taken as the separator after mnuConOpen, so reordering the pop-up menu's entries
    // would put this name on the wrong action.
    named(mnuHidden->actions().at(1), QStringLiteral("sepCon1"));
    for (int i = 0; i < 4; ++i)
        named(mnuConDelete[i], arrayName("mnuConDelete", i));
    // The pop-up menu is added under File and its entry is then hidden, so it has a place in the
    // bar's tree but never shows in the File menu.
    mnuFile->addMenu(mnuHidden);
    mnuHidden->menuAction()->setVisible(false);
    separator(mnuFile, "sepFile5");
    mnuHome = item(mnuFile, "mnuHome", QStringLiteral("&Home Directory"), &frmMain::mnuHome_Click);
    separator(mnuFile, "sepFile1");
    mnuAbort = item(mnuFile, "mnuAbort", QStringLiteral("&Abort"), &frmMain::mnuAbort_Click);
    mnuExit = item(mnuFile, "mnuExit", QStringLiteral("E&xit"), &frmMain::mnuExit_Click);

    // Tools
    mnuTools = namedMenu(bar->addMenu(QStringLiteral("&Tools")), QStringLiteral("mnuTools"));
    mnuCheckMail = item(mnuTools, "mnuCheckMail", QStringLiteral("Check &Email"), &frmMain::mnuCheckMail_Click);
    mnuCheckMail->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    mnuDisconnect = item(mnuTools, "mnuDisconnect", QStringLiteral("&Abort Retrieval"), &frmMain::mnuDisconnect_Click);
    separator(mnuTools, "sepTools4");
    // The Decrypt menu (frm_main_decrypt.cpp): its submenus in order, then
    // the diagnostic switch.
    mnuTools->addMenu(namedMenu(mnuDecrypt, QStringLiteral("mnuDecrypt")));
    // Positions 0 to 2 are the New Email, Clipboard and Input File(s) submenus, in the order
    // createDecryptMenu adds them. Any entry inserted before them there would shift these names
    // onto the wrong submenus.
    const QList<QAction *> decrypt = mnuDecrypt->actions();
    namedMenu(decrypt.at(0)->menu(), QStringLiteral("mnuNewEmail"));
    namedMenu(decrypt.at(1)->menu(), QStringLiteral("mnuDecClipboard(1)"));
    namedMenu(decrypt.at(2)->menu(), QStringLiteral("mnuDecFiles"));
    // These index ranges match what createDecryptMenu filled in: mail 1 to 3, clipboard 0 to 2 and
    // input 1 to 2. Elements outside these ranges are not touched.
    for (int i = 1; i <= 3; ++i)
        named(mnuDecMail[i], arrayName("mnuDecMail", i));
    for (int i = 0; i <= 2; ++i)
        named(mnuDecClip[i], arrayName("mnuDecClip", i));
    for (int i = 1; i <= 2; ++i)
        named(mnuDecInput[i], arrayName("mnuDecInput", i));
    named(mnuDecDiag, QStringLiteral("mnuDecDiag"));
    separator(mnuTools, "sepTools3");
    mnuViewPGP = item(mnuTools, "mnuViewPGP", QStringLiteral("&View PGP Keyring"), &frmMain::mnuViewPGP_Click);
    mnuCopyKey[0] = element(mnuTools, "mnuCopyKey", 0, QStringLiteral("Copy &Key"), &frmMain::mnuCopyKey_Click);
    mnuCopyKey[1] = element(mnuTools, "mnuCopyKey", 1, QStringLiteral("Dele&te Key"), &frmMain::mnuCopyKey_Click);
    mnuCertKey = item(mnuTools, "mnuCertKey", QStringLiteral("Certify (&Sign) Key"), &frmMain::mnuCertKey_Click);

    // The order sets the index each handler receives: 0 is the clipboard, 1 an ASCII file and 2 a
    // binary file.
    const QString targets[] = {QStringLiteral("To &Clipboard"), QStringLiteral("To &ASCII File"),
                               QStringLiteral("To &Binary File")};
    // The three targets of an operation on the clipboard or a file.
    const auto threeTargets = [&](QMenu *parent, const char *menuName, const QString &caption, const char *name,
                                  std::array<QAction *, 3> &items, void (frmMain::*handler)(int)) {
        // Builds one submenu under parent with the three target entries, storing them in items in
        // index order and wiring each to handler with its index.
        QMenu *sub = namedMenu(parent->addMenu(caption), QString::fromLatin1(menuName));
        for (int i = 0; i < 3; ++i)
            items[i] = element(sub, name, i, targets[i], handler);
    };
    // Decryption to the clipboard or a file.
    const auto twoTargets = [&](QMenu *parent, const char *menuName, const char *name,
                                std::array<QAction *, 2> &items, void (frmMain::*handler)(int)) {
        // The caption is always "&Decrypt"; index 0 goes to the clipboard and index 1 to a file.
        QMenu *sub = namedMenu(parent->addMenu(QStringLiteral("&Decrypt")), QString::fromLatin1(menuName));
        items[0] = element(sub, name, 0, QStringLiteral("To &Clipboard"), handler);
        items[1] = element(sub, name, 1, QStringLiteral("To &File"), handler);
    };

    mnuPGPClipboard = namedMenu(mnuTools->addMenu(QStringLiteral("PGP &Clipboard")), QStringLiteral("mnuPGPClipboard"));
    mnuAddKey = item(mnuPGPClipboard, "mnuAddKey", QStringLiteral("Add &Key To Keyring"), &frmMain::mnuAddKey_Click);
    twoTargets(mnuPGPClipboard, "mnuClipDecrypt", "mnuClipDec", mnuClipDec, &frmMain::mnuClipDec_Click);
    threeTargets(mnuPGPClipboard, "mnuClipEncrypt", QStringLiteral("&Encrypt"), "mnuClipEnc", mnuClipEnc,
                 &frmMain::mnuClipEnc_Click);
    threeTargets(mnuPGPClipboard, "mnuClipSign", QStringLiteral("&Sign"), "mnuClipSig", mnuClipSig,
                 &frmMain::mnuClipSig_Click);
    threeTargets(mnuPGPClipboard, "mnuClipEnSig", QStringLiteral("Encrypt &and Sign"), "mnuClipES", mnuClipES,
                 &frmMain::mnuClipES_Click);

    mnuPGPFile = namedMenu(mnuTools->addMenu(QStringLiteral("PGP &File")), QStringLiteral("mnuPGPFile"));
    mnuAddKeyFile =
        item(mnuPGPFile, "mnuAddKeyFile", QStringLiteral("Add &Key To Keyring"), &frmMain::mnuAddKeyFile_Click);
    twoTargets(mnuPGPFile, "mnuFileDecrypt", "mnuFileDec", mnuFileDec, &frmMain::mnuFileDec_Click);
    threeTargets(mnuPGPFile, "mnuFileEncrypt", QStringLiteral("&Encrypt"), "mnuFileEnc", mnuFileEnc,
                 &frmMain::mnuFileEnc_Click);
    threeTargets(mnuPGPFile, "mnuFileSign", QStringLiteral("&Sign"), "mnuFileSig", mnuFileSig,
                 &frmMain::mnuFileSig_Click);
    threeTargets(mnuPGPFile, "mnuFileEncSig", QStringLiteral("Encrypt &and Sign"), "mnuFileES", mnuFileES,
                 &frmMain::mnuFileES_Click);

    separator(mnuTools, "sepTools8");
    mnuCommLine = item(mnuTools, "mnuCommLine", QStringLiteral("Command &Line"), &frmMain::mnuCommLine_Click);
    mnuCommLine->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    QMenu *wizards = namedMenu(mnuTools->addMenu(QStringLiteral("&Wizards")), QStringLiteral("mnuToolWiz"));
    // The wizard's index reaches mnuWiz_Click: 0 installs PGP and 1 installs Mixmaster, as the
    // captions say.
    mnuWiz[0] = element(wizards, "mnuWiz", 0, QStringLiteral("Install &PGP"), &frmMain::mnuWiz_Click);
    mnuWiz[1] = element(wizards, "mnuWiz", 1, QStringLiteral("Install &Mixmaster"), &frmMain::mnuWiz_Click);

    // Options
    mnuOptions = namedMenu(bar->addMenu(QStringLiteral("O&ptions")), QStringLiteral("mnuOptions"));
    mnuGlobal = item(mnuOptions, "mnuGlobal", QStringLiteral("&Global Settings"), &frmMain::mnuGlobal_Click);
    mnuUserProfile = item(mnuOptions, "mnuUserProfile", QStringLiteral("&User Profile"), &frmMain::mnuUserProfile_Click);
    mnuRetrieval = item(mnuOptions, "mnuRetrieval", QStringLiteral("&Retrieval"), &frmMain::mnuRetrieval_Click);
    mnuMBooks = item(mnuOptions, "mnuMBooks", QStringLiteral("&Books"), &frmMain::mnuMBooks_Click);
    separator(mnuOptions, "sepOptions4");
    // Both entries share mnuSaveData_Click; index 0 is Save and index 1 is Save As.
    mnuSaveData[0] =
        element(mnuOptions, "mnuSaveData", 0, QStringLiteral("&Save User Data"), &frmMain::mnuSaveData_Click);
    mnuSaveData[1] =
        element(mnuOptions, "mnuSaveData", 1, QStringLiteral("Save User Data &As"), &frmMain::mnuSaveData_Click);
    mnuLoadUser = item(mnuOptions, "mnuLoadUser", QStringLiteral("&Load User Data"), &frmMain::mnuLoadUser_Click);
    separator(mnuOptions, "sepOptions1");
    // mnuSecure is built elsewhere and only placed here, after the last separator of Options.
    put(mnuOptions, mnuSecure, QStringLiteral("mnuSecure"));

    // Window
    mnuWindow = namedMenu(bar->addMenu(QStringLiteral("&Window")), QStringLiteral("mnuWindow"));
    const QString windows[] = {QStringLiteral("&Morvel"),      QStringLiteral("&View Mail"),
                               QStringLiteral("&Addresses"),   QStringLiteral("&Nym Accounts"),
                               QStringLiteral("&Stats Book"),  QStringLiteral("Mail &Queue")};
    // Indices 0 to 5 follow the captions' order and are what mnuWin_Click receives.
    for (int i = 0; i < 6; ++i)
        mnuWin[i] = element(mnuWindow, "mnuWin", i, windows[i], &frmMain::mnuWin_Click);
    // The first entry is this window, always checked.
    mnuWin[0]->setCheckable(true);
    mnuWin[0]->setChecked(true);
    // Any uncheck is undone at once. The inner setChecked(true) emits toggled once more, and that
    // second call finds the action already checked, so it changes nothing and the chain stops.
    connect(mnuWin[0], &QAction::toggled, mnuWin[0], [w = mnuWin[0]] { w->setChecked(true); });
    mnuWin[1]->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    mnuWin[4]->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    mnuWin[5]->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    separator(mnuWindow, "sepWindow1");
    // The message-book entries come first, then the nym-book entries, all below the separator;
    // setBookMenuEntry later sets their captions and visibility.
    for (int i = 0; i < static_cast<int>(mnuMBooksArray.size()); ++i)
        put(mnuWindow, mnuMBooksArray[i], arrayName("mnuMBooksArray", i));
    for (int i = 0; i < static_cast<int>(mnuNBooksArray.size()); ++i)
        put(mnuWindow, mnuNBooksArray[i], arrayName("mnuNBooksArray", i));

    // Help
    mnuHelp = namedMenu(bar->addMenu(QStringLiteral("&Help")), QStringLiteral("mnuHelp"));
    const QString languages[] = {QStringLiteral("&English"), QStringLiteral("&French"), QStringLiteral("&German"),
                                 QStringLiteral("&Spanish")};
    // The language index 0 to 3 reaches mnuContents_Click, which passes it on to ShowHelp.
    for (int i = 0; i < 4; ++i)
        mnuContents[i] = element(mnuHelp, "mnuContents", i, languages[i], &frmMain::mnuContents_Click);
    separator(mnuHelp, "sepHelp1");
    mnuAbout = item(mnuHelp, "mnuAbout", QStringLiteral("&About"), &frmMain::mnuAbout_Click);
}

} // namespace morvel
