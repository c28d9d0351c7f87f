// How a book window comes up (load, first activation and the book it
// opens), its caption and Window-menu entry, the message text box's font
// and caret keys, and how it closes.
#include "frm_mbook.h"

#include "auto_stats_check.h"
#include "book_file.h"
#include "book_names.h"
#include "dialogs.h"
#include "hourglass.h"
#include "shared_state.h"
#include "vb_number.h"

#include <QEvent>
#include <QFileInfo>
#include <QResizeEvent>
#include <QShowEvent>

namespace morvel {

namespace {
// Minimum window size in twips; Form_Resize converts both values to pixels with toPixels before
// comparing them with the window's size.
constexpr int MinWidthTwips = 4788;
constexpr int MinHeightTwips = 5484;

// May return null, so each caller checks the link before it updates the main window's Window-menu
// entry.
MainWindowLink *mainWindow()
{
    return windowLinks().mainWindow();
}
} // namespace

// The book slot used to index BookPaths, BookFontFlag and PosMBook: a Tag whose integer value is 1
// gives slot 1, and any other Tag gives slot 0.
int frmMBook::slot() const
{
    return vbValInt(Tag) == 1 ? 1 : 0;
}

// With wholeBox true, only the family from Options[20] goes to the whole box's font. In either
// case Options[20] to Options[24] set the style at the selection or caret, so new typing uses
// them. Form_Load passes true; txtMessage_Click passes false.
void frmMBook::applyMessageFont(bool wholeBox)
{
    const SharedState &s = shared();
    if (wholeBox) {
        QFont f = txtMessage->font();
        f.setFamily(s.Options[20]);
        txtMessage->setFont(f);
    }
    txtMessage->setSelFontText(s.Options[20], s.Options[21], s.Options[22], s.Options[23], s.Options[24]);
}

// Applies the same five options to all text already in the box, unlike applyMessageFont, which
// styles only the selection or caret.
void frmMBook::restyleText()
{
    const SharedState &s = shared();
    txtMessage->restyleAll(s.Options[20], s.Options[21], s.Options[22], s.Options[23], s.Options[24]);
}

// FirstActivation makes the first Form_Activate turn on LayoutReady and lay out the window.
// Tooltips are set only when Options[0] is 1.
void frmMBook::Form_Load()
{
    FirstActivation = true;
    applyMessageFont(true);
    if (vbValInt(shared().Options[0]) == 1)
        setToolTips();
}

// Each pair names a widget and its tip, so a new tip needs only a new row; the texts are converted
// from UTF-8 in the loop below.
void frmMBook::setToolTips()
{
    const std::pair<QWidget *, const char *> tips[] = {
        {cmdAddress, "Addresses"},
        {cboTo[0], "Enter recipient's address(s)"},
        {cboTo[1], "Enter CC (carbon copy) addresses here"},
        {cboTo[2], "Enter Bcc (blind carbon copy) addresses here"},
        {cmdSearch[0], "Search for Address"},
        {cmdAddTo[0], "Concatenate addresses"},
        {cboNymCommand, "Enter Nym-Commands for this nym message, if any"},
        {cboFrom, "If sending a message from your nym account, enter your full nym address -or- leave blank for "
                  "anonymous"},
        {txtSubject, "The final Subject of the message (valid for nym message and anonymous)"},
        {cboHeader[0], "Choose an additional header"},
        {cboHeader[1], "Choose an additional header"},
        {cboHeaderValue[0], "Header's text"},
        {cboHeaderValue[1], "Header's text"},
        {cboRemHead[0], "Choose an additional header for this remailer"},
        {cboRemHead[1], "Choose an additional header for this remailer"},
        {cboRemHeadVal[0], "Header's text"},
        {cboRemHeadVal[1], "Header's text"},
        {cmdSign[0], "Sign with nym account ID - Press twice to Select Key"},
        {cmdSign[1], "Sign with nym account ID - Press twice to Select Key"},
        {cmdEncrypt[0], "Encrypt to addressee - Press twice to Select Key"},
        {cmdEncrypt[1], "Encrypt to addressee - Press twice to Select Key"},
        {cboEncrypt[0], "What PGP UserID(s) should the message body be encrypted to? (optional)"},
        {cboEncrypt[1], "What PGP UserID(s) should the attachment be encrypted to? (optional)"},
        {cboSign[0], "What PGP UserID should the message body be signed with? (optional)"},
        {cboSign[1], "What PGP UserID should the attachment be signed with? (optional)"},
        {cboRemailer, "Choose a remailer"},
        {cmdRemailerAdd[0], "Add this remailer to remailer chain"},
        {cmdRemailerAdd[1], "Update entry"},
        {cmdRemailerRemove, "Remove selected remailer from chain"},
        {cmdRemailerClear, "Clear all remailers from chain"},
        {lstRemailers, "The remailers this message will be chained through"},
        {cmdRunBook, "Create mail message files"},
        {cmdAndSend, "Create mail message files and send message"},
        {cmdSend, "Send mail message (Must Run first)"},
        {cmdView, "Open View Mail Window - or - Open Mail Queue Window"},
        {chkMix, "Toggle Mixmaster/Cypherpunk remailers"},
        {cmdStats, "Open the remailer statistics book"},
        {cmdClearBook, "Clear this message book and reset default settings"},
        {cmdLoadBook[1], "Open a Message Template in this window"},
        {cmdLoadBook[0], "Load a Message Book into this window"},
        {cmdSaveBook, "Save this book"},
        {cmdSaveAsBook, "Save this book as..."},
        {chkReplay, "Save a replay file when running"},
        {chkMin, "Minimize run window"},
        {chkDiag, "Enable diagnostic mode when running"},
        {txtHeaders, "Add extra headers for your message here"},
        {txtAttach, "Enter an attachment's pathname (You must then press Add Attachment to add it to the list)"},
        {cboEncode, "How should the attachment be encoded?"},
        {cmdAttachAdd[0], "Add the attachment specified above to this message"},
        {cmdAttachAdd[1], "Update entry"},
        {cmdAttachRemove, "Remove the selected attachment from this message"},
        {cmdAttachClear, "Clear all attachments"},
        {lstAttach, "The attachments which will be sent with this message"},
        {cboArchiveFile, "What file should the text of this message be archived to? (optional)"},
        {cboArchiveFolder, "What mail folder should the text of this message be archived to? (optional)"},
        {cboArchiveEncrypt, "When archiving, what PGP UserID should this message be encrypted with? (optional)"},
        {cboWorkWork, "The work path for temporary files (choose a short name, such as c:\\tmp)"},
        {cboMailpath, "The path where mail message files should be written (Normally same as book's path - leave "
                      "blank for automatic)"},
        {barStat, "Click here for current status, or to cancel sending mail"},
        {chk8Bit, "If the text of your message includes international characters, check this box"},
    };
    for (const auto &[widget, tip] : tips)
        widget->setToolTip(QString::fromUtf8(tip));
}

// The loading block runs only while the window title is empty: UpdateCaption at its end sets the
// title, and mnuClose_Click and Form_Unload clear it again. So a book is read once per opening,
// while AutoStatsCheck runs on every activation.
void frmMBook::Form_Activate()
{
    if (windowTitle().isEmpty()) {
        Hourglass busy;
        SharedState &s = shared();
        if (FirstActivation) {
            // Form_Resize returns at once while LayoutReady is false, so the flag must be set
            // before this call.
            LayoutReady = true;
            Form_Resize();
        }
        RunSinceOpen = false;
        FillArchiveFolders();
        const int n = slot();
        // A slot with no path gets a new Blank.bk in the books folder, default work settings and
        // lists that end with an empty entry.
        if (s.BookPaths[n].isEmpty()) {
            s.BookPaths[n] = s.Settings[SetBooksFolder] + QStringLiteral("/Blank.bk");
            cmdWorkDefault_Click();
            endListsWithEmptyEntry();
        } else if (ReadBook(s.BookPaths[n]) != 0) {
            // A missing file starts an empty book under its name; a file that
            // could not be read is left alone, so a save cannot overwrite it.
            if (QFileInfo::exists(s.BookPaths[n]))
                s.BookPaths[n] = s.Settings[SetBooksFolder] + QStringLiteral("/Blank.bk");
            // The same defaults follow a failed ReadBook, whether or not the path was replaced
            // above.
            cmdWorkDefault_Click();
            endListsWithEmptyEntry();
        }
        // Copied before the slot's path may be replaced, so the status line can still name the
        // template file that was loaded.
        const QString p = s.BookPaths[n];
        if (isTemplateName(p)) {
            // A template's slot path becomes the name AutoBookName builds, passing the checked
            // state of mnuBookOpt[3]; the template's own path stays only in p.
            s.BookPaths[n] = AutoBookName(p, mnuBookOpt[3]->isChecked());
            barStat->showMessage(QStringLiteral("Template ") + p + QStringLiteral(" loaded as ") + s.BookPaths[n] +
                                 QStringLiteral("     Please use remailers responsibly."));
        } else {
            barStat->showMessage(QStringLiteral("Message Book ") + s.BookPaths[n] +
                                 QStringLiteral(" loaded.     Please use remailers responsibly."));
        }
        UpdateCaption();
        FirstActivation = false;
        // Reply text is used only when the viewer is loaded. Afterwards SavedTextLength takes the
        // new length, so the quoted reply alone does not count as an unsaved change in
        // Form_QueryUnload.
        if (!s.ReplyText.isEmpty() && s.ViewerLoaded) {
            ReplyToMessage(QStringLiteral("Viewer"));
            SavedTextLength = static_cast<int>(txtMessage->Text().size());
        } else {
            s.ReplyText.clear(); // a hand-over that finds no viewer is dropped
        }
        // Options changed since the window last looked restyle the book's text.
        if (s.BookFontFlag[n])
            restyleText();
        // The flag turns on when any of the five options differs from Arial, size 10, "False",
        // "False" and the window-text colour number. For example, Options[21] = "12" gives 12, not
        // 10, so the flag is true. The next activation then restyles the text, and clicks and keys
        // reapply the caret style.
        s.BookFontFlag[n] = !(s.Options[20] == u"Arial" && vbVal(s.Options[21]) == 10 && s.Options[22] == u"False" &&
                              s.Options[23] == u"False" && vbVal(s.Options[24]) == WindowTextColorNumber);
    }
    AutoStatsCheck();
}

// Passes true as the last argument to the main window's menu entry, where both close paths pass
// false for the same slot.
void frmMBook::UpdateCaption()
{
    const QString path = shared().BookPaths[slot()];
    setWindowTitle(bookCaption(path, SendingCaption));
    if (MainWindowLink *main = mainWindow())
        main->setBookMenuEntry(false, slot(), bookFileName(path), true);
}

void frmMBook::showEvent(QShowEvent *event)
{
    // Read before the base call, so a first show leaves loading to the ordinary activation path.
    const bool shownBefore = wasActivated();
    Form<QMainWindow>::showEvent(event);
    // Shown again after File|Close: the next activation loads a book again.
    if (shownBefore)
        QTimer::singleShot(0, this, [this] {
            if (!isUnloaded() && isVisible())
                Form_Activate();
        });
}

bool frmMBook::event(QEvent *e)
{
    // Activation after the first one re-runs Form_Activate, which loads only when the title is
    // empty.
    if (e->type() == QEvent::WindowActivate && wasActivated() && !isUnloaded() && isVisible())
        Form_Activate();
    // Menu items carry no status tips: their hover must not wipe the status line.
    if (e->type() == QEvent::StatusTip)
        return true;
    return Form<QMainWindow>::event(e);
}

void frmMBook::resizeEvent(QResizeEvent *event)
{
    Form<QMainWindow>::resizeEvent(event);
    Form_Resize();
}

// Enforces the minimum size and sizes the chain list. For example, panels 600 pixels high give 600
// × 0.14592 = 87.55, cut to 87. Panels 300 pixels high give 43, which is raised to the floor of
// 48.
void frmMBook::Form_Resize()
{
    if (!LayoutReady || isMinimized())
        return;
    const int minWidth = toPixels(MinWidthTwips);
    const int minHeight = toPixels(MinHeightTwips);
    if (width() < minWidth || height() < minHeight)
        resize(std::max(width(), minWidth), std::max(height(), minHeight));
    // The chain list takes its share of the panel's height.
    lstRemailers->setFixedHeight(std::max(48, static_cast<int>(panels->height() * 0.14592)));
}

void frmMBook::txtMessage_Click()
{
    // Only with no selection, so a clicked-in caret takes the option style without restyling
    // selected text.
    if (shared().BookFontFlag[slot()] && txtMessage->SelLength() == 0)
        applyMessageFont(false);
}

// keyCode is in and out: setting it to 0 swallows the key. When the flag is on, the font is kept
// before the key acts, with paste (V) passed as a separate case.
void frmMBook::txtMessage_KeyDown(int &keyCode, int)
{
    const SharedState &s = shared();
    if (s.BookFontFlag[slot()])
        txtMessage->keepFontBeforeKey(keyCode == vbKeyV, s.Options[20], s.Options[21], s.Options[22], s.Options[23],
                                      s.Options[24]);
    // Only codes below 41 with an empty selection go on to the caret checks below.
    if (keyCode >= 41 || txtMessage->SelLength() != 0)
        return;
    const int start = txtMessage->SelStart();
    const QString text = txtMessage->Text();
    switch (keyCode) {
    case vbKeyLeft:
    case vbKeyHome:
    case vbKeyPageUp:
        if (start == 0)
            keyCode = 0;
        break;
    case vbKeyUp:
        // Up is swallowed at position 0, or when the caret is in the first line within 50
        // characters. For example, at 10 in "Hello world" there is no CRLF before the caret, so
        // the key is swallowed. On a first line of 50 or more characters, Up passes through.
        if (start == 0 || (start < 50 && !text.left(start).contains(QStringLiteral("\r\n"))))
            keyCode = 0;
        break;
    case vbKeyRight:
    case vbKeyDown:
    case vbKeyEnd:
    case vbKeyPageDown:
        // At or past the end, the forward keys cannot move the caret and are dropped.
        if (start >= text.size())
            keyCode = 0;
        break;
    default:
        break;
    }
}

void frmMBook::txtMessage_DblClick()
{
    if (vbValInt(shared().Options[12]) != 1)
        return;
    // Works only when Options[12] is 1. Tab 1 goes to tab 3, and any other tab (2 or 3) goes to
    // tab 1.
    selectTab(selectedTab() == 1 ? 3 : 1);
}

void frmMBook::mnuClose_Click()
{
    // The file name is taken before the slot's path is cleared; the empty title lets the next
    // activation load a book again.
    const int n = slot();
    setWindowTitle(QString());
    const QString name = bookFileName(shared().BookPaths[n]);
    shared().BookPaths[n].clear();
    if (MainWindowLink *main = mainWindow())
        main->setBookMenuEntry(false, n, name, false);
    ClearBook();
    hide();
}

void frmMBook::mnuSaveandClose_Click()
{
    // A book that could not be written keeps its window, so nothing is lost.
    if (SaveOwnBook())
        mnuClose_Click();
}

// Each refusal sets cancel to 1, and the later checks still run even after an earlier one has
// cancelled.
void frmMBook::Form_QueryUnload(int &cancel, int unloadMode)
{
    SharedState &s = shared();
    if (SendActive) {
        if (MsgBox(QStringLiteral("A mail message is currently being sent.  Terminate?"),
                   vbYesNo | vbExclamation | vbDefaultButton2, QStringLiteral("Send In Progress")) == vbNo) {
            cancel = 1;
        } else {
            // Interrupt, reset and disconnect the control; the sender's own
            // state goes too, so a window kept by a later answer is free.
            mailSender().terminateSend();
            SendActive = false;
            SendAfterRun = false;
        }
    }
    // The run question comes only while tmrWait is running and RunActive is set together.
    if (tmrWait.isActive() && RunActive) {
        if (MsgBox(QStringLiteral("A run is in progress.  Abort?"), vbYesNo | vbExclamation | vbDefaultButton2,
                   QStringLiteral("DOS Session In Progress")) == vbNo) {
            cancel = 1;
        } else {
            abortRunningWorker();
        }
    }
    // At the program's end the question comes whatever the option: nothing
    // typed is dropped unasked on Exit.
    const bool ask = vbValInt(s.Options[5]) == 1 || unloadMode == vbFormOwner;
    // Asks only for a window that holds a book (non-empty title). Changes are detected by length
    // alone, comparing the text's size with SavedTextLength.
    if (ask && !windowTitle().isEmpty() && txtMessage->Text().size() != SavedTextLength) {
        const QString path = s.BookPaths[slot()];
        const int answer = MsgBox(QStringLiteral("Changes have been made to the text in this book since it was last "
                                                 "saved.\r\nSave book before closing?"),
                                  vbYesNoCancel | vbExclamation,
                                  QStringLiteral("Save Changes to ") + bookFileName(path) + QStringLiteral(" ?"));
        // Cancel, or Yes followed by a failed SaveOwnBook, keeps the window open.
        if (answer == vbCancel)
            cancel = 1;
        else if (answer == vbYes && !SaveOwnBook())
            cancel = 1;
    }
}

void frmMBook::Form_Unload(int &)
{
    SharedState &s = shared();
    const int n = slot();
    // The position is stored only in the normal state, so a minimized, maximized or full-screen
    // geometry never becomes the saved place.
    if (!isMinimized() && !isMaximized() && !isFullScreen()) {
        storeWindowPlace(s.PosMBook[n], geometryTwips());
    }
    // Later resize events then do nothing.
    LayoutReady = false;
    setWindowTitle(QString());
    const QString name = bookFileName(s.BookPaths[n]);
    s.BookPaths[n].clear();
    if (MainWindowLink *main = mainWindow())
        main->setBookMenuEntry(false, n, name, false);
}

// These two expose the remailer box's edit text to other windows; cboRemailer_Change is where
// command text in it is parsed.
QString frmMBook::channelText() const
{
    return cboRemailer->currentText();
}

void frmMBook::setChannelText(const QString &text)
{
    cboRemailer->setEditText(text);
}

} // namespace morvel
