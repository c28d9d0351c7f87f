// The viewer's menu tree. Entries whose commands belong to parts of the
// viewer not built yet are in place with their captions and keys and do
// nothing when chosen.
#include "frm_viewer.h"

#include <QMenuBar>

namespace morvel {

QAction *frmViewer::addItem(QMenu *menu, const QString &caption, const QKeySequence &keys)
{
    QAction *item = menu->addAction(caption);
    if (!keys.isEmpty())
        item->setShortcut(keys);
    return item;
}

void frmViewer::createMenus()
{
    QMenuBar *bar = menuBar();
    const auto on = [this](QAction *item, auto handler) { connect(item, &QAction::triggered, this, handler); };

    mnuFile = bar->addMenu(QStringLiteral("&File"));
    addItem(mnuFile, QStringLiteral("&Save"), QKeySequence(Qt::CTRL | Qt::Key_S));
    addItem(mnuFile, QStringLiteral("Save &As..."));
    addItem(mnuFile, QStringLiteral("Move To &Trash"));
    addItem(mnuFile, QStringLiteral("D&elete"));
    on(addItem(mnuFile, QStringLiteral("&Print"), QKeySequence(Qt::CTRL | Qt::Key_P)), [this] { mnuPrint_Click(); });
    on(addItem(mnuFile, QStringLiteral("&New")), [this] { mnuNew_Click(); });
    mnuFile->addSeparator();
    QMenu *attach = mnuFile->addMenu(QStringLiteral("Attac&hments"));
    addItem(attach, QStringLiteral("E&xplore"), QKeySequence(Qt::CTRL | Qt::Key_H));
    addItem(attach, QStringLiteral("&Delete All"));
    addItem(attach, QStringLiteral("&Wipe All"));
    attach->addSeparator();
    for (int i = 0; i < 10; ++i)
        addItem(attach, QString())->setVisible(false);
    mnuFile->addSeparator();
    addItem(mnuFile, QStringLiteral("&Load Text File"), QKeySequence(Qt::CTRL | Qt::Key_O));
    addItem(mnuFile, QStringLiteral("&Insert Text File"), QKeySequence(Qt::CTRL | Qt::Key_N));
    mnuFile->addSeparator();
    mnuSelected = mnuFile->addMenu(QStringLiteral("Selected Messa&ges"));
    QMenu *moveTo = mnuSelected->addMenu(QStringLiteral("&Move To"));
    QMenu *copyTo = mnuSelected->addMenu(QStringLiteral("&Copy To"));
    for (int i = 0; i < 15; ++i) {
        const QString caption = i == 0 ? QStringLiteral("Trash") : i == 1 ? QStringLiteral("Inbox") : QString();
        mnuMove[i] = addItem(moveTo, caption);
        mnuCopy[i] = addItem(copyTo, caption);
        mnuMove[i]->setVisible(i < 2);
        mnuCopy[i]->setVisible(i < 2);
    }
    addItem(mnuSelected, QStringLiteral("&Decrypt"));
    mnuSelected->addSeparator();
    addItem(mnuSelected, QStringLiteral("&Save As..."));
    addItem(mnuSelected, QStringLiteral("&Append As..."));
    mnuSelected->addSeparator();
    addItem(mnuSelected, QStringLiteral("D&elete"));
    addItem(mnuSelected, QStringLiteral("Delete &Raw"));
    addItem(mnuSelected, QStringLiteral("Delete De&crypt"));
    mnuSelected->addSeparator();
    addItem(mnuSelected, QStringLiteral("&Wipe"));
    addItem(mnuSelected, QStringLiteral("Wi&pe Decrypt"));
    addItem(mnuFile, QStringLiteral("I&mport Messages"));
    mnuFile->addSeparator();
    on(addItem(mnuFile, QStringLiteral("&Default Inbox")), [this] { mnuHome_Click(); });
    on(addItem(mnuFile, QStringLiteral("Change &Inbox Path")), [this] { mnuChangeDrik_Click(); });
    mnuFile->addSeparator();
    on(addItem(mnuFile, QStringLiteral("Empt&y Trash")), [this] { mnuEmpty_Click(); });
    on(addItem(mnuFile, QStringLiteral("E&xit")), [this] { mnuExit_Click(); });

    mnuEdit = bar->addMenu(QStringLiteral("&Edit"));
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
    addItem(mnuEdit, QStringLiteral("Copy &Message"), QKeySequence(Qt::CTRL | Qt::Key_Y));
    on(addItem(mnuEdit, QStringLiteral("Select &All Text"), QKeySequence(Qt::CTRL | Qt::Key_A)),
       [this] { mnuSelAll_Click(); });
    mnuLock = addItem(mnuEdit, QStringLiteral("&Lock Text"), QKeySequence(Qt::CTRL | Qt::Key_L));
    mnuLock->setCheckable(true);
    on(mnuLock, [this] { mnuLock_Click(); });

    mnuFolder = bar->addMenu(QStringLiteral("F&older"));
    addItem(mnuFolder, QStringLiteral("Select &All Messages"), QKeySequence(Qt::CTRL | Qt::Key_T));
    mnuFolder->addSeparator();
    on(addItem(mnuFolder, QStringLiteral("&Update Index")), [this] { mnuUpdate_Click(); });
    mnuFolder->addSeparator();
    const QStringList folds = {QStringLiteral("&New Folder"), QStringLiteral("&Rename Folder"),
                               QStringLiteral("&Delete Folder")};
    for (int i = 0; i < folds.size(); ++i)
        on(addItem(mnuFolder, folds[i]), [this, i] { mnuFold_Click(i); });
    on(addItem(mnuFolder, QStringLiteral("&Rebuild Index")), [this] { mnuRebuild_Click(); });

    mnuViewMenu = bar->addMenu(QStringLiteral("&View"));
    mnuDecrypt[0] = addItem(mnuViewMenu, QStringLiteral("&Decrypted Message"));
    mnuDecrypt[1] = addItem(mnuViewMenu, QStringLiteral("&Raw Message"));
    for (QAction *item : mnuDecrypt)
        item->setCheckable(true);
    mnuViewMenu->addSeparator();
    addItem(mnuViewMenu, QStringLiteral("Full &Text"));
    mnuViewMenu->addSeparator();
    on(addItem(mnuViewMenu, QStringLiteral("Message &Info")), [this] { mnuInfo_Click(); });
    on(addItem(mnuViewMenu, QStringLiteral("&Retrieval Log")), [this] { mnuViewLog_Click(); });
    connect(mnuViewMenu, &QMenu::aboutToShow, this, [this] { mnuView_Click(); });

    mnuTools = bar->addMenu(QStringLiteral("&Tools"));
    on(addItem(mnuTools, QStringLiteral("Check &Email"), QKeySequence(Qt::CTRL | Qt::Key_E)),
       [this] { mnuCheckMail_Click(); });
    on(addItem(mnuTools, QStringLiteral("&Abort Retrieval")), [this] { mnuAbortRetrieve_Click(); });
    on(addItem(mnuTools, QStringLiteral("Disco&nnect")), [this] { mnuDisconnect_Click(); });
    mnuTools->addSeparator();
    QMenu *dec = mnuTools->addMenu(QStringLiteral("&Decrypt"));
    QMenu *decSel = dec->addMenu(QStringLiteral("&Selected Messages"));
    addItem(decSel, QStringLiteral("To &Current Folder"));
    addItem(decSel, QStringLiteral("To &Output File"));
    QMenu *decMail = dec->addMenu(QStringLiteral("&New Email"));
    addItem(decMail, QStringLiteral("To &Inbox"));
    addItem(decMail, QStringLiteral("To &Output File"));
    addItem(decMail, QStringLiteral("To &Auto"), QKeySequence(Qt::CTRL | Qt::Key_D));
    QMenu *decClip = dec->addMenu(QStringLiteral("&Clipboard"));
    addItem(decClip, QStringLiteral("To &Clipboard"), QKeySequence(Qt::CTRL | Qt::Key_B));
    addItem(decClip, QStringLiteral("To &Inbox"));
    addItem(decClip, QStringLiteral("To &Output File"));
    QMenu *decInput = dec->addMenu(QStringLiteral("Input &File(s)"));
    addItem(decInput, QStringLiteral("To &Inbox"));
    addItem(decInput, QStringLiteral("To &Output File"));
    mnuDecDiag = addItem(dec, QStringLiteral("Dia&gnostic Mode"));
    mnuDecDiag->setCheckable(true);
    mnuTools->addSeparator();
    addItem(mnuTools, QStringLiteral("&View PGP Keyring"));
    addItem(mnuTools, QStringLiteral("Copy &Key"));
    addItem(mnuTools, QStringLiteral("Dele&te Key"));
    mnuTools->addMenu(QStringLiteral("PGP &Clipboard"));
    mnuTools->addMenu(QStringLiteral("PGP &File"));
    mnuTools->addSeparator();
    addItem(mnuTools, QStringLiteral("&Save Clipboard"), QKeySequence(Qt::Key_F9));
    addItem(mnuTools, QStringLiteral("Append Clip&board"), QKeySequence(Qt::SHIFT | Qt::Key_F9));
    addItem(mnuTools, QStringLiteral("&Load Clipboard"));

    mnuWindow = bar->addMenu(QStringLiteral("&Window"));
    const QStringList wins = {QStringLiteral("&Morvel"),       QStringLiteral("&View Mail"),
                              QStringLiteral("&Addresses"),    QStringLiteral("&Nym Accounts"),
                              QStringLiteral("&Stats Book"),   QStringLiteral("Mail &Queue")};
    for (int i = 0; i < wins.size(); ++i) {
        mnuWin[i] = addItem(mnuWindow, wins[i]);
        on(mnuWin[i], [this, i] { mnuWin_Click(i); });
    }
    mnuWin[1]->setCheckable(true);
    mnuWin[1]->setChecked(true);

    mnuHelp = bar->addMenu(QStringLiteral("&Help"));
    const QStringList langs = {QStringLiteral("&English"), QStringLiteral("&French"), QStringLiteral("&German"),
                               QStringLiteral("&Spanish")};
    for (int i = 0; i < langs.size(); ++i)
        on(addItem(mnuHelp, langs[i]), [this, i] { mnuContents_Click(i); });
}

} // namespace morvel
