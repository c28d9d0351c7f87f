// The nym book file in the window: reading (parsed first, applied only when
// the whole file was read), writing, opening a chosen book, and the command
// receiver on cboFrom.
#include "frm_nbook0.h"

#include "clickable_status_bar.h"
#include "dialogs.h"
#include "file_lookup.h"
#include "hourglass.h"
#include "shared_state.h"
#include "vb_number.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>

namespace morvel {

namespace {
// Filter pairs are separated by '|': description, then pattern. Index 1 is the Nym Books pair and
// index 2 is All Files, which is what OpenNymBook's filterIndex selects.
const QString NymBookFilter = QStringLiteral("Nym Books (*.NBK)|*.nbk|All Files (*.*)|*.*");

// Check values as the file keeps them: 0 off, 1 on, 2 greyed.
Qt::CheckState checkState(int value)
{
    // Any other stored value shows as unchecked, for example 3 or -1.
    return value == 1 ? Qt::Checked : value == 2 ? Qt::PartiallyChecked : Qt::Unchecked;
}

// Inverse of checkState, so a greyed box written out as 2 reads back greyed.
int checkValue(const QCheckBox *box)
{
    switch (box->checkState()) {
    case Qt::Checked:
        return 1;
    case Qt::PartiallyChecked:
        return 2;
    default:
        return 0;
    }
}

// Keeps only the last path part: "books/Work.nbk" gives "Work.nbk".
QString fileNameOf(const QString &path)
{
    return QFileInfo(path).fileName();
}
} // namespace

// Overwrites only the account fields and settings of book and leaves its block arrays untouched.
// document() relies on this to join the controls with doc_'s blocks.
void frmNBook0::readAccount(NymBook &book) const
{
    book.From = cboFrom->currentText();
    book.UserID = txtUserID->text();
    book.SendKey = checkValue(chkSendKey);
    book.NymComm = checkValue(chkNymCommands);
    // Only optDelete's state is stored; on showing, false selects optCreate.
    book.Delete = optDelete->isChecked();
    book.Name = txtName->text();
    book.NC = txtNymComm->text();
    // Switches and chkNymComm pair by index i, both NymSwitchCount long.
    for (int i = 0; i < NymSwitchCount; ++i)
        book.Switches[i] = checkValue(chkNymComm[i]);
    book.ReplyBlock = checkValue(chkReplyBlock);
    NymBookSettings &s = book.settings;
    s.Replay = chkReplay->isChecked();
    s.Min = chkMin->isChecked();
    s.Diag = chkDiag->isChecked();
    // The run-menu check marks travel in the book's settings beside the boxes.
    s.Mix = mnuMixmaster->isChecked();
    s.Queue = mnuQueue->isChecked();
    s.Remix = mnuRemix->isChecked();
    s.Enum = mnuEnum->isChecked();
}

// Inverse of readAccount: puts a book's account fields into the controls. Reply blocks are shown
// separately by ReadNymBook.
void frmNBook0::showAccount(const NymBook &book)
{
    // Goes through setFromText so that the book's From text is never taken as a channel command by
    // cboFrom_Change.
    setFromText(book.From);
    txtUserID->setText(book.UserID);
    chkSendKey->setCheckState(checkState(book.SendKey));
    {
        // The frames follow the boxes when the reader calls their handlers.
        const QSignalBlocker a(chkNymCommands), b(chkReplyBlock);
        // ReadNymBook and Form_Activate call chkReplyBlock_Click and chkNymCommands_Click
        // themselves once everything is shown, so blocking here only keeps those handlers from
        // running early.
        chkNymCommands->setCheckState(checkState(book.NymComm));
        chkReplyBlock->setCheckState(checkState(book.ReplyBlock));
    }
    (book.Delete ? optDelete : optCreate)->setChecked(true);
    txtName->setText(book.Name);
    txtNymComm->setText(book.NC);
    for (int i = 0; i < NymSwitchCount; ++i)
        chkNymComm[i]->setCheckState(checkState(book.Switches[i]));
    const NymBookSettings &s = book.settings;
    {
        // Set as read: the Min/Diag exclusion is for clicks.
        const QSignalBlocker a(chkReplay), b(chkMin), c(chkDiag);
        // While blocked, the order of these three does not matter, because no click handler sees
        // an intermediate state.
        chkReplay->setChecked(s.Replay);
        chkMin->setChecked(s.Min);
        chkDiag->setChecked(s.Diag);
    }
    // Menu check marks are restored without blockers: setChecked on a checkable QAction emits
    // toggled, not triggered, so handlers connected to triggered do not run here.
    mnuMixmaster->setChecked(s.Mix);
    mnuQueue->setChecked(s.Queue);
    mnuRemix->setChecked(s.Remix);
    mnuEnum->setChecked(s.Enum);
}

// cboFrom_Change writes the edit text directly instead, because it runs inside the receiver
// already.
void frmNBook0::setFromText(const QString &text)
{
    // Code that sets the account never runs the command receiver.
    const QSignalBlocker block(cboFrom);
    cboFrom->setEditText(text);
}

// The book as it would be saved: doc_'s stored blocks plus the account as the controls show it
// now. Callers that need the visible block included run StoreReplyBlock first.
NymBook frmNBook0::document() const
{
    NymBook book = doc_;
    readAccount(book);
    return book;
}

int frmNBook0::ReadNymBook(const QString &fileName)
{
    NymBookReadResult read;
    {
        // The hourglass covers only the parse and is gone before any message box appears.
        Hourglass busy;
        read = readNymBookFile(fileName, document(), FirstActivation);
    }
    switch (read.status) {
    case NymBookReadStatus::Missing:
        MsgBox(nymBookNotFoundText(fileName), vbCritical, QStringLiteral("File Not Found"));
        return 1;
    case NymBookReadStatus::NotANymBook:
        MsgBox(nymBookNotCompatibleText(fileName), vbExclamation, QStringLiteral("Format Not Compatible"));
        return 1;
    case NymBookReadStatus::Failed:
        MsgBox(nymBookReadErrorText(fileName, read.error), vbCritical, QStringLiteral("Read Error"));
        return 1;
    case NymBookReadStatus::Read:
        break;
    }
    // Only the two block arrays go into doc_. The account fields go to the controls, from which
    // readAccount takes them back later.
    doc_.BlockFields = read.book.BlockFields;
    doc_.BlockChains = read.book.BlockChains;
    // Order matters: controls first, then the block labels, then the two click handlers bring the
    // frames in line with the boxes set while blocked. After that block 1 is shown with its first
    // entry selected.
    showAccount(read.book);
    relabelBlocks();
    chkReplyBlock_Click();
    chkNymCommands_Click();
    // CurrentBlock counts from 1, because row 0 of the block arrays is the reply-block clipboard.
    CurrentBlock = 1;
    ShowReplyBlock();
    selectBlockEntry(0);
    setStatusText(QStringLiteral("Nym Book ") + fileName + QStringLiteral(" loaded."));
    return 0;
}

// Returns true on success, or false after an error box. After a successful write the main window
// refreshes its book lists.
bool frmNBook0::WriteNymBook(const QString &fileName)
{
    Result written;
    {
        Hourglass busy;
        // Options are kept as text. The wipe flag is on only when option 11 converts to exactly 1.
        const bool wipeTemp = vbVal(shared().Options[11]) == 1;
        // The bytes come from document(), so the account is taken from the controls at this moment
        // and the blocks from doc_.
        written = writeNymBookFile(fileName, nymBookBytes(document(), wipeTemp, shared().AppVersion,
                                                          QDate::currentDate()));
    }
    if (!written) {
        MsgBox(nymBookWriteErrorText(fileName, written.errorString), vbCritical, QStringLiteral("Write Error"));
        return false;
    }
    // Without a main window the write still counts as a success.
    if (MainWindowLink *main = windowLinks().mainWindow())
        main->refreshBookLists();
    return true;
}

void frmNBook0::setCaptionFor(const QString &path)
{
    setWindowTitle(fileBaseName(fileNameOf(path)) + QStringLiteral(" - Nym Book"));
}

// slot() identifies this book window's entry in the main window's book menu.
void frmNBook0::setMenuEntry(const QString &caption, bool visible)
{
    if (MainWindowLink *main = windowLinks().mainWindow())
        main->setBookMenuEntry(true, slot(), caption, visible);
}

// The dialog opens in the current book's folder with its name preselected. The window adopts the
// chosen file only after it has been read successfully.
void frmNBook0::OpenNymBook()
{
    const QString book = bookPath();
    FileDialogRequest request;
    request.title = QStringLiteral("Open Nym Book");
    request.filter = NymBookFilter;
    request.flags = cdlOFNFileMustExist | cdlOFNHideReadOnly;
    request.initDir = QFileInfo(book).path();
    // Compared in upper case, so ".nbk" and ".NBK" both pick the Nym Books filter and preselect
    // the base name. Any other extension picks All Files and keeps the full name.
    if (fileExtension(book).toUpper() == u"NBK") {
        request.fileName = fileBaseName(fileNameOf(book));
        request.filterIndex = 1;
    } else {
        request.fileName = fileNameOf(book);
        request.filterIndex = 2;
    }
    const std::optional<QString> chosen = dialogs().openFile(request);
    // Cancelling the dialog leaves the window unchanged.
    if (!chosen)
        return;
    // applyExtensionRule can change the chosen name, or return empty to abandon the open.
    const QString path = applyExtensionRule(*chosen);
    if (path.isEmpty())
        return;
    // Checked again because the name may have changed after the dialog's must-exist test.
    if (!QFileInfo(path).isFile()) {
        MsgBox(QStringLiteral("The specified book file was not found."), vbCritical, QStringLiteral("File Not Found"));
        return;
    }
    setStatusText(QStringLiteral("Loading '") + path + QStringLiteral("'..."));
    // The path, caption and menu entry change only after a good read. On failure ReadNymBook has
    // already shown its message, so only the loading text is cleared.
    if (ReadNymBook(path) == 0) {
        shared().NymBookPaths[slot()] = path;
        setCaptionFor(path);
        setMenuEntry(fileNameOf(path), true);
    } else {
        setStatusText(QString());
    }
}

// Other windows write commands into cboFrom as text. Text that parses as no command is ordinary
// typing and is left alone.
void frmNBook0::cboFrom_Change()
{
    const std::optional<ChannelCommand> command = parseChannelCommand(cboFrom->currentText());
    if (!command)
        return;
    // Senders pass the combo's own text, so the account stays as it was.
    cboFrom->setEditText(command->rest);
    // S reloads the remailer list and A refills the book lists at any time. M refills only when no
    // run is going. R reloads the book named in shared slot 2.
    switch (command->letter.unicode()) {
    case u'S':
        if (!RunInProgress)
            LoadRemailerList();
        break;
    case u'A':
        FillNymBookLists();
        break;
    case u'M':
        if (!RunInProgress)
            FillNymBookLists();
        break;
    case u'R': {
        if (isMinimized())
            setWindowState(windowState() & ~Qt::WindowMinimized);
        // A reload is refused while waiting for a session, while running, or while an open is
        // pending after a run.
        if (WaitingForSession || RunInProgress || OpenAfterRun) {
            MsgBox(QStringLiteral("Cannot reload this window while running."), vbCritical, QStringLiteral("Load Error"));
            break;
        }
        const QString caption = windowTitle();
        // The title is cleared during the read and restored if the read fails.
        setWindowTitle(QString());
        // Slot 2 is emptied at once, so the path it carries is used only once, whether or not the
        // read succeeds.
        const QString path = shared().NymBookPaths[2];
        shared().NymBookPaths[2].clear();
        if (ReadNymBook(path) == 0) {
            shared().NymBookPaths[slot()] = path;
            setCaptionFor(path);
            setMenuEntry(fileNameOf(path), true);
            setStatusText(QStringLiteral("Nym Book ") + path + QStringLiteral(" loaded."));
        } else {
            // The failed read changed nothing: the window keeps its book.
            setWindowTitle(caption);
        }
        break;
    }
    default:
        break;
    }
}

} // namespace morvel
