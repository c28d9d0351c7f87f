// The nym book window's life: load, the initialisation that each showing
// with an empty caption runs, save, save as, reload, close and unload, and
// the commands that only open other windows.
#include "frm_nbook0.h"

#include "dialogs.h"
#include "file_lookup.h"
#include "folder_helpers.h"
#include "frm_keys.h"
#include "hourglass.h"
#include "shared_state.h"
#include "vb_number.h"

#include <QComboBox>
#include <QFileInfo>
#include <QTimer>

namespace morvel {

// Tooltips are set only when option 9 converts to 1.
void frmNBook0::Form_Load()
{
    if (vbVal(shared().Options[9]) == 1)
        SetToolTips();
    // Key preview on, an empty pool; what was pooled before stays unused.
    collector.load();
    collector.KeyPreview = true;
    // FirstActivation makes Form_Activate fill cboBlock only once. ReadNymBook also passes it to
    // readNymBookFile.
    FirstActivation = true;
}

void frmNBook0::Form_Activate()
{
    // A non-empty title means the window already holds a book, so activations after showing do
    // nothing. Close and unload clear the title, so the next showing initialises the window again.
    if (!windowTitle().isEmpty())
        return;
    Hourglass busy;
    if (FirstActivation) {
        // Blocked so that adding the items fires no block-change handler before any block is
        // shown.
        const QSignalBlocker block(cboBlock);
        for (int n = 1; n <= NymBlockCount; ++n)
            cboBlock->addItem(QString::number(n));
        FirstActivation = false;
    }
    FillNymBookLists();
    LoadRemailerList();
    QString &path = shared().NymBookPaths[slot()];
    // Without a stored path the window starts on Blank.nbk in the books folder without reading it.
    // A failed read still leaves the caption and menu on the stored path.
    if (path.isEmpty())
        path = shared().Settings[SetNymBooksFolder] + QStringLiteral("/Blank.nbk");
    else
        (void)ReadNymBook(path);
    setCaptionFor(path);
    setMenuEntry(QFileInfo(path).fileName(), true);
    selectBlockEntry(0);
    CurrentBlock = 1;
    ShowReplyBlock();
    chkReplyBlock_Click();
    chkNymCommands_Click();
}

// StoreReplyBlock first, so the block on screen is in doc_ before document() is written.
void frmNBook0::cmdSaveBook_Click()
{
    StoreReplyBlock();
    const QString path = bookPath();
    setStatusText(QStringLiteral("Writing ") + path + QStringLiteral("..."));
    if (WriteNymBook(path))
        setStatusText(QStringLiteral("Nym Book '") + path + QStringLiteral("' saved."));
    else
        setStatusText(QString());
}

void frmNBook0::cmdSaveAsBook_Click()
{
    StoreReplyBlock();
    const QString book = bookPath();
    FileDialogRequest request;
    request.title = QStringLiteral("Save Nym Book");
    request.filter = QStringLiteral("Nym Books (*.NBK)|*.nbk|All Files (*.*)|*.*");
    request.initDir = QFileInfo(book).path();
    if (fileExtension(book).toUpper() == u"NBK") {
        request.fileName = fileBaseName(QFileInfo(book).fileName());
        request.filterIndex = 1;
    } else {
        request.fileName = QFileInfo(book).fileName();
        request.filterIndex = 2;
    }
    request.flags = cdlOFNHideReadOnly | cdlOFNPathMustExist | 0x8000;
    // The overwrite prompt is added only when option 3 converts to 1.
    if (vbVal(shared().Options[3]) == 1)
        request.flags |= cdlOFNOverwritePrompt;
    QString name;
    // Retry from CheckDOSPath reopens the dialog. Abort, a cancelled dialog or an empty name give
    // up, and any other answer goes on with name.
    for (;;) {
        const std::optional<QString> chosen = dialogs().saveFile(request);
        if (!chosen)
            return;
        name = applyExtensionRule(*chosen);
        if (name.isEmpty())
            return;
        const int check = CheckDOSPath(name, vbAbortRetryIgnore | vbExclamation | vbDefaultButton2);
        if (check == vbAbort)
            return;
        if (check != vbRetry)
            break;
    }
    setStatusText(QStringLiteral("Writing ") + name + QStringLiteral("..."));
    if (!WriteNymBook(name)) {
        // The window keeps its book and its name.
        setStatusText(QString());
        return;
    }
    setStatusText(QStringLiteral("Nym Book ") + name + QStringLiteral(" saved."));
    // The window takes the new name only after a successful write, so a failed Save As keeps its
    // old book path.
    shared().NymBookPaths[slot()] = name;
    setCaptionFor(name);
    setMenuEntry(QFileInfo(name).fileName(), true);
}

void frmNBook0::mnuReload_Click()
{
    // Confirmation is asked only when option 5 converts to 1. Cancel keeps the current edits.
    if (vbVal(shared().Options[5]) == 1 &&
        MsgBox(QStringLiteral("Reload book?"), vbOKCancel | vbQuestion, QStringLiteral("Confirm Clear")) == vbCancel)
        return;
    const QString path = bookPath();
    // A missing file is reported here and leaves the window unchanged.
    if (!QFileInfo(path).isFile()) {
        MsgBox(nymBookNotFoundText(path), vbCritical, QStringLiteral("File Not Found"));
        return;
    }
    setStatusText(QStringLiteral("Loading ") + path + QStringLiteral("..."));
    if (ReadNymBook(path) == 0)
        setStatusText(QStringLiteral("Nym Book ") + path + QStringLiteral(" loaded."));
    else
        setStatusText(QString());
}

void frmNBook0::savePosition()
{
    // Only the normal-state geometry is stored, so a minimised or maximised window keeps the last
    // normal place.
    if (windowState() != Qt::WindowNoState)
        return;
    storeWindowPlace(shared().PosNBook, geometryTwips());
}

// Clearing the title and the path slot makes the next showing start over on Blank.nbk.
void frmNBook0::cmdClose_Click()
{
    setWindowTitle(QString());
    shared().NymBookPaths[slot()].clear();
    savePosition();
    setMenuEntry(QString(), false);
    ResetAccountFields();
    hide();
}

void frmNBook0::cmdSaveCloseBook_Click()
{
    StoreReplyBlock();
    const QString path = bookPath();
    setStatusText(QStringLiteral("Writing ") + path + QStringLiteral("..."));
    // On a failed write the function returns before cmdClose_Click, so nothing is cleared.
    if (!WriteNymBook(path)) {
        // A book that could not be written stays open with its edits.
        setStatusText(QString());
        return;
    }
    setStatusText(QStringLiteral("Nym Book '") + path + QStringLiteral("' saved."));
    cmdClose_Click();
}

void frmNBook0::Form_QueryUnload(int &cancel, int)
{
    // The question is asked only during a running run. While merely waiting for a session,
    // RunInProgress is false and the window unloads without asking.
    if (!(tmrWait->isActive() && RunInProgress))
        return;
    if (MsgBox(QStringLiteral("A run is in progress.  Abort?"), vbYesNo | vbExclamation | vbDefaultButton2,
               QStringLiteral("DOS Session In Progress")) == vbNo) {
        // Setting cancel to 1 keeps the window open and the run going.
        cancel = 1;
        return;
    }
    // The worker is stopped before the session is freed.
    abortNymRun();
}

void frmNBook0::Form_Unload(int &)
{
    // Ends a pending Replace All Phrases wait, so its loop sees the unload and returns.
    wakeCollectWait();
    savePosition();
    setWindowTitle(QString());
    shared().NymBookPaths[slot()].clear();
    setMenuEntry(QString(), false);
}

void frmNBook0::cmdStats_Click()
{
    windowLinks().show(WindowKind::Stats);
}

void frmNBook0::mnuBookOpts_Click()
{
    windowLinks().show(WindowKind::BookOptions);
}

void frmNBook0::mnuViewRing_Click()
{
    (void)PickKey(QStringLiteral("View Keyring"), QString());
}

void frmNBook0::mnuWin_Click(int index)
{
    // Entry 4 is the stats window; every other index goes to showWindowMenuTarget.
    if (index == 4)
        cmdStats_Click();
    else
        showWindowMenuTarget(index);
}

void frmNBook0::mnuContents_Click(int index)
{
    ShowHelp(index);
}

} // namespace morvel
