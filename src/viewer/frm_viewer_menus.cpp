// The viewer's menu tree. Entries whose commands belong to parts of the
// viewer not built yet are in place with their captions and keys and do
// nothing when chosen.
#include "frm_viewer.h"

#include "pgp_operations.h"

#include <QMenuBar>

namespace morvel {

QAction *frmViewer::addItem(QMenu *menu, const QString &caption, const QKeySequence &keys)
{
    // An empty key sequence adds no shortcut.
    QAction *item = menu->addAction(caption);
    if (!keys.isEmpty())
        item->setShortcut(keys);
    return item;
}

void frmViewer::createMenus()
{
    QMenuBar *bar = menuBar();
    // Each connection uses the window as its context, so the connections end with the window.
    const auto on = [this](QAction *item, auto handler) { connect(item, &QAction::triggered, this, handler); };

    mnuFile = bar->addMenu(QStringLiteral("&File"));
    on(addItem(mnuFile, QStringLiteral("&Save"), QKeySequence(Qt::CTRL | Qt::Key_S)), [this] { mnuSave_Click(0); });
    on(addItem(mnuFile, QStringLiteral("Save &As...")), [this] { mnuSave_Click(1); });
    // Index 0 is Move To Trash and 1 is Delete; each passes its index to mnuDelete_Click.
    mnuDelete[0] = addItem(mnuFile, QStringLiteral("Move To &Trash"));
    mnuDelete[1] = addItem(mnuFile, QStringLiteral("D&elete"));
    for (int i = 0; i < 2; ++i)
        on(mnuDelete[i], [this, i] { mnuDelete_Click(i); });
    on(addItem(mnuFile, QStringLiteral("&Print"), QKeySequence(Qt::CTRL | Qt::Key_P)), [this] { mnuPrint_Click(); });
    on(addItem(mnuFile, QStringLiteral("&New")), [this] { mnuNew_Click(); });
    mnuFile->addSeparator();
    mnuAttachments = mnuFile->addMenu(QStringLiteral("Attac&hments"));
    mnuAttach = addItem(mnuAttachments, QStringLiteral("E&xplore"), QKeySequence(Qt::CTRL | Qt::Key_H));
    on(mnuAttach, [this] { mnuAttach_Click(); });
    mnuDelAttach[0] = addItem(mnuAttachments, QStringLiteral("&Delete All"));
    mnuDelAttach[1] = addItem(mnuAttachments, QStringLiteral("&Wipe All"));
    // The two attachment delete entries and their separator start hidden.
    sepAtt = mnuAttachments->addSeparator();
    for (int i = 0; i < 2; ++i) {
        on(mnuDelAttach[i], [this, i] { mnuDelAttach_Click(i); });
        mnuDelAttach[i]->setVisible(false);
    }
    sepAtt->setVisible(false);
    // Ten attachment slots start hidden and without captions; each calls mnuAtt_click with its
    // slot number.
    for (int i = 0; i < 10; ++i) {
        mnuAtt[i] = addItem(mnuAttachments, QString());
        mnuAtt[i]->setVisible(false);
        on(mnuAtt[i], [this, i] { mnuAtt_click(i); });
    }
    // mnuFile_click runs each time the File menu is about to open.
    connect(mnuFile, &QMenu::aboutToShow, this, [this] { mnuFile_click(); });
    mnuFile->addSeparator();
    on(addItem(mnuFile, QStringLiteral("&Load Text File"), QKeySequence(Qt::CTRL | Qt::Key_O)),
       [this] { mnuReadFile_Click(0); });
    on(addItem(mnuFile, QStringLiteral("&Insert Text File"), QKeySequence(Qt::CTRL | Qt::Key_N)),
       [this] { mnuReadFile_Click(1); });
    mnuFile->addSeparator();
    mnuSelected = mnuFile->addMenu(QStringLiteral("Selected Messa&ges"));
    QMenu *moveTo = mnuSelected->addMenu(QStringLiteral("&Move To"));
    QMenu *copyTo = mnuSelected->addMenu(QStringLiteral("&Copy To"));
    // There are fifteen move and copy slots. Slot 0 (Trash) and slot 1 (Inbox) are shown; slots 2
    // to 14 start blank and hidden and are filled by RefreshFolderList. The slot number goes to
    // mnuMove_Click or mnuCopy_Click.
    for (int i = 0; i < 15; ++i) {
        const QString caption = i == 0 ? QStringLiteral("Trash") : i == 1 ? QStringLiteral("Inbox") : QString();
        mnuMove[i] = addItem(moveTo, caption);
        mnuCopy[i] = addItem(copyTo, caption);
        mnuMove[i]->setVisible(i < 2);
        mnuCopy[i]->setVisible(i < 2);
        on(mnuMove[i], [this, i] { mnuMove_Click(i); });
        on(mnuCopy[i], [this, i] { mnuCopy_Click(i); });
    }
    // DecryptSelected gets 4 from this entry.
    on(addItem(mnuSelected, QStringLiteral("&Decrypt")), [this] { DecryptSelected(4); });
    mnuSelected->addSeparator();
    // Save As passes 0 and Append As passes 1 to mnuSaveSel_Click.
    on(addItem(mnuSelected, QStringLiteral("&Save As...")), [this] { mnuSaveSel_Click(0); });
    on(addItem(mnuSelected, QStringLiteral("&Append As...")), [this] { mnuSaveSel_Click(1); });
    mnuSelected->addSeparator();
    // Delete, Delete Raw and Delete Decrypt pass 0, 1 and 2 to mnuDeleteSel_Click.
    mnuDeleteSel[0] = addItem(mnuSelected, QStringLiteral("D&elete"));
    mnuDeleteSel[1] = addItem(mnuSelected, QStringLiteral("Delete &Raw"));
    mnuDeleteSel[2] = addItem(mnuSelected, QStringLiteral("Delete De&crypt"));
    for (int i = 0; i < 3; ++i)
        on(mnuDeleteSel[i], [this, i] { mnuDeleteSel_Click(i); });
    mnuSelected->addSeparator();
    mnuWipe[0] = addItem(mnuSelected, QStringLiteral("&Wipe"));
    mnuWipe[1] = addItem(mnuSelected, QStringLiteral("Wi&pe Decrypt"));
    for (int i = 0; i < 2; ++i)
        on(mnuWipe[i], [this, i] { mnuWipe_Click(i); });
    on(addItem(mnuFile, QStringLiteral("I&mport Messages")), [this] { mnuImport_Click(); });
    mnuFile->addSeparator();
    // Both Inbox commands end in switchInboxRoot.
    on(addItem(mnuFile, QStringLiteral("&Default Inbox")), [this] { mnuHome_Click(); });
    on(addItem(mnuFile, QStringLiteral("Change &Inbox Path")), [this] { mnuChangeDrik_Click(); });
    mnuFile->addSeparator();
    on(addItem(mnuFile, QStringLiteral("Empt&y Trash")), [this] { mnuEmpty_Click(); });
    on(addItem(mnuFile, QStringLiteral("E&xit")), [this] { mnuExit_Click(); });

    mnuEdit = bar->addMenu(QStringLiteral("&Edit"));
    // This order gives mnuEditArray_Click its index. Only Copy Append, index 2, gets a key, F8.
    const QStringList edits = {QStringLiteral("Und&o"), QStringLiteral("&Copy"), QStringLiteral("Copy App&end"),
                               QStringLiteral("Cu&t"), QStringLiteral("&Paste")};
    for (int i = 0; i < edits.size(); ++i)
        on(addItem(mnuEdit, edits[i], i == 2 ? QKeySequence(Qt::Key_F8) : QKeySequence()),
           [this, i] { mnuEditArray_Click(i); });
    mnuEdit->addSeparator();
    on(addItem(mnuEdit, QStringLiteral("&Find"), QKeySequence(Qt::CTRL | Qt::Key_F)), [this] { mnuFind_Click(); });
    on(addItem(mnuEdit, QStringLiteral("Find &Next"), QKeySequence(Qt::CTRL | Qt::Key_G)),
       [this] { mnuFindNext_Click(); });
    mnuEdit->addSeparator();
    on(addItem(mnuEdit, QStringLiteral("Copy &Message"), QKeySequence(Qt::CTRL | Qt::Key_Y)),
       [this] { mnuClipMsg_Click(); });
    on(addItem(mnuEdit, QStringLiteral("Select &All Text"), QKeySequence(Qt::CTRL | Qt::Key_A)),
       [this] { mnuSelAll_Click(); });
    // Qt flips the check mark before mnuLock_Click runs.
    mnuLock = addItem(mnuEdit, QStringLiteral("&Lock Text"), QKeySequence(Qt::CTRL | Qt::Key_L));
    mnuLock->setCheckable(true);
    on(mnuLock, [this] { mnuLock_Click(); });

    mnuFolder = bar->addMenu(QStringLiteral("F&older"));
    // Ctrl+T selects all messages, since Ctrl+A is already Select All Text in the Edit menu.
    mnuSelAllMsg = addItem(mnuFolder, QStringLiteral("Select &All Messages"), QKeySequence(Qt::CTRL | Qt::Key_T));
    on(mnuSelAllMsg, [this] { mnuSelAllMsg_Click(); });
    mnuFolder->addSeparator();
    on(addItem(mnuFolder, QStringLiteral("&Update Index")), [this] { mnuUpdate_Click(); });
    mnuFolder->addSeparator();
    const QStringList folds = {QStringLiteral("&New Folder"), QStringLiteral("&Rename Folder"),
                               QStringLiteral("&Delete Folder")};
    // New, Rename and Delete Folder pass 0, 1 and 2, the indexes mnuFold_Click tests.
    for (int i = 0; i < folds.size(); ++i)
        on(addItem(mnuFolder, folds[i]), [this, i] { mnuFold_Click(i); });
    on(addItem(mnuFolder, QStringLiteral("&Rebuild Index")), [this] { mnuRebuild_Click(); });

    mnuViewMenu = bar->addMenu(QStringLiteral("&View"));
    mnuDecrypt[0] = addItem(mnuViewMenu, QStringLiteral("&Decrypted Message"));
    mnuDecrypt[1] = addItem(mnuViewMenu, QStringLiteral("&Raw Message"));
    // Both entries are checkable and run the same mnuDecrypt_Click, which gets no index.
    for (QAction *item : mnuDecrypt) {
        item->setCheckable(true);
        on(item, [this] { mnuDecrypt_Click(); });
    }
    mnuViewMenu->addSeparator();
    mnuFullText = addItem(mnuViewMenu, QStringLiteral("Full &Text"));
    mnuFullText->setCheckable(true);
    on(mnuFullText, [this] { mnuFullText_Click(); });
    mnuViewMenu->addSeparator();
    on(addItem(mnuViewMenu, QStringLiteral("Message &Info")), [this] { mnuInfo_Click(); });
    on(addItem(mnuViewMenu, QStringLiteral("&Retrieval Log")), [this] { mnuViewLog_Click(); });
    // mnuView_Click runs each time the View menu is about to open.
    connect(mnuViewMenu, &QMenu::aboutToShow, this, [this] { mnuView_Click(); });

    mnuTools = bar->addMenu(QStringLiteral("&Tools"));
    on(addItem(mnuTools, QStringLiteral("Check &Email"), QKeySequence(Qt::CTRL | Qt::Key_E)),
       [this] { mnuCheckMail_Click(); });
    on(addItem(mnuTools, QStringLiteral("&Abort Retrieval")), [this] { mnuAbortRetrieve_Click(); });
    on(addItem(mnuTools, QStringLiteral("Disco&nnect")), [this] { mnuDisconnect_Click(); });
    mnuTools->addSeparator();
    // The decrypt submenu and then the PGP entries are placed between separators, in that order.
    createDecryptMenus();
    mnuTools->addSeparator();
    createPgpMenus();
    mnuTools->addSeparator();
    const QStringList clips = {QStringLiteral("&Save Clipboard"), QStringLiteral("Append Clip&board"),
                               QStringLiteral("&Load Clipboard")};
    // Save Clipboard gets F9 and Append Clipboard gets Shift+F9. Load Clipboard gets the empty
    // sequence, so it has no key. Each passes its index, 0 to 2, to mnuWriteClip_Click.
    const QList<QKeySequence> clipKeys = {QKeySequence(Qt::Key_F9), QKeySequence(Qt::SHIFT | Qt::Key_F9), {}};
    for (int i = 0; i < clips.size(); ++i)
        on(addItem(mnuTools, clips[i], clipKeys[i]), [this, i] { mnuWriteClip_Click(i); });

    mnuWindow = bar->addMenu(QStringLiteral("&Window"));
    const QStringList wins = {QStringLiteral("&Morvel"),       QStringLiteral("&View Mail"),
                              QStringLiteral("&Addresses"),    QStringLiteral("&Nym Accounts"),
                              QStringLiteral("&Stats Book"),   QStringLiteral("Mail &Queue")};
    for (int i = 0; i < wins.size(); ++i) {
        mnuWin[i] = addItem(mnuWindow, wins[i]);
        on(mnuWin[i], [this, i] { mnuWin_Click(i); });
    }
    // The View Mail entry, index 1, is checked.
    mnuWin[1]->setCheckable(true);
    mnuWin[1]->setChecked(true);

    mnuHelp = bar->addMenu(QStringLiteral("&Help"));
    const QStringList langs = {QStringLiteral("&English"), QStringLiteral("&French"), QStringLiteral("&German"),
                               QStringLiteral("&Spanish")};
    // Each language entry passes its index, from 0 for English to 3 for Spanish, to
    // mnuContents_Click.
    for (int i = 0; i < langs.size(); ++i)
        on(addItem(mnuHelp, langs[i]), [this, i] { mnuContents_Click(i); });
}

void frmViewer::createDecryptMenus()
{
    // Connects a new entry to a member function that takes an int, always called with the fixed
    // index given here.
    const auto item = [this](QMenu *menu, const QString &caption, auto handler, int index,
                             const QKeySequence &keys = {}) {
        connect(addItem(menu, caption, keys), &QAction::triggered, this,
                [this, handler, index] { (this->*handler)(index); });
    };
    QMenu *dec = mnuTools->addMenu(QStringLiteral("&Decrypt"));
    QMenu *decSel = dec->addMenu(QStringLiteral("&Selected Messages"));
    // The indexes are: Selected Messages 1 and 2, New Email 1 to 3, Clipboard 0 to 2, Input
    // File(s) 1 and 2.
    item(decSel, QStringLiteral("To &Current Folder"), &frmViewer::mnuDecSelect_Click, 1);
    item(decSel, QStringLiteral("To &Output File"), &frmViewer::mnuDecSelect_Click, 2);
    QMenu *decMail = dec->addMenu(QStringLiteral("&New Email"));
    item(decMail, QStringLiteral("To &Inbox"), &frmViewer::mnuDecMail_Click, 1);
    item(decMail, QStringLiteral("To &Output File"), &frmViewer::mnuDecMail_Click, 2);
    // Ctrl+D is New Email To Auto; Ctrl+B below is Clipboard To Clipboard.
    item(decMail, QStringLiteral("To &Auto"), &frmViewer::mnuDecMail_Click, 3, QKeySequence(Qt::CTRL | Qt::Key_D));
    QMenu *decClip = dec->addMenu(QStringLiteral("&Clipboard"));
    item(decClip, QStringLiteral("To &Clipboard"), &frmViewer::mnuDecClip_Click, 0, QKeySequence(Qt::CTRL | Qt::Key_B));
    item(decClip, QStringLiteral("To &Inbox"), &frmViewer::mnuDecClip_Click, 1);
    item(decClip, QStringLiteral("To &Output File"), &frmViewer::mnuDecClip_Click, 2);
    QMenu *decInput = dec->addMenu(QStringLiteral("Input &File(s)"));
    item(decInput, QStringLiteral("To &Inbox"), &frmViewer::mnuDecInput_Click, 1);
    item(decInput, QStringLiteral("To &Output File"), &frmViewer::mnuDecInput_Click, 2);
    mnuDecDiag = addItem(dec, QStringLiteral("Dia&gnostic Mode"));
    mnuDecDiag->setCheckable(true);
    // The handler inverts the check mark itself.
    connect(mnuDecDiag, &QAction::triggered, this, [this] {
        // Qt toggles a checkable action before triggered is emitted. This undoes that toggle, so
        // mnuDecDiag_Click finds the mark as it was before the click.
        mnuDecDiag->setChecked(!mnuDecDiag->isChecked());
        mnuDecDiag_Click();
    });
}

void frmViewer::createPgpMenus()
{
    // RunPGPOperation is a free function, so the lambdas connected below capture only their
    // numbers, not the window.
    const auto on = [this](QAction *action, auto handler) { connect(action, &QAction::triggered, this, handler); };
    on(addItem(mnuTools, QStringLiteral("&View PGP Keyring")), [this] { mnuViewRing_Click(); });
    on(addItem(mnuTools, QStringLiteral("Copy &Key")), [this] { mnuCopyKey_Click(0); });
    on(addItem(mnuTools, QStringLiteral("Dele&te Key")), [this] { mnuCopyKey_Click(1); });
    // One PGP operation on the clipboard or a file, to the clipboard or a file.
    const auto pgp = [&](QMenu *menu, const QString &caption, int op, int source, int target) {
        // op is the operation: 0 Decrypt, 1 Encrypt, 2 Sign, 3 the combined one, 4 Add Key. source
        // is 0 for the clipboard and 1 for a file, and target is the index in its caption list.
        // For example, PGP File > Sign > To Binary File calls RunPGPOperation(2, 1, 2).
        on(addItem(menu, caption), [op, source, target] { RunPGPOperation(op, source, target); });
    };
    const QStringList decryptTargets = {QStringLiteral("To &Clipboard"), QStringLiteral("To &File")};
    const QStringList targets = {QStringLiteral("To &Clipboard"), QStringLiteral("To &ASCII File"),
                                 QStringLiteral("To &Binary File")};
    for (int source = 0; source < 2; ++source) {
        QMenu *menu = mnuTools->addMenu(source == 0 ? QStringLiteral("PGP &Clipboard") : QStringLiteral("PGP &File"));
        pgp(menu, QStringLiteral("&Add Key To Keyring"), 4, source, 0);
        QMenu *dec = menu->addMenu(QStringLiteral("&Decrypt"));
        // Decrypt has two targets, 0 for the clipboard and 1 for a file; Add Key always passes
        // target 0.
        for (int t = 0; t < decryptTargets.size(); ++t)
            pgp(dec, decryptTargets[t], 0, source, t);
        const QStringList ops = {QStringLiteral("&Encrypt"), QStringLiteral("&Sign"),
                                 source == 0 ? QStringLiteral("Sign &and Encrypt") : QStringLiteral("Encrypt &and Sign")};
        for (int op = 1; op <= 3; ++op) {
            QMenu *sub = menu->addMenu(ops[op - 1]);
            for (int t = 0; t < targets.size(); ++t)
                pgp(sub, targets[t], op, source, t);
        }
    }
}

} // namespace morvel
