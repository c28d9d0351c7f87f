// The book window's smaller controls: double-clicks and label clicks that
// switch panels, the run-option boxes and their menu, the buttons and
// Window menu entries that show other windows, the options, help, key
// certification, clipboard decryption, printing and the attachment browser.
#include "frm_mbook.h"

#include "decrypt_session.h"
#include "dialogs.h"
#include "folder_helpers.h"
#include "pgp_operations.h"
#include "printer.h"
#include "text_helpers.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QMenuBar>
#include <cstdlib>
#include <functional>

namespace morvel {

namespace {
// Runs an action on one kind of event of a widget.
class EventAction : public QObject {
public:
    // The filter is parented to its widget, so it is deleted together with it.
    EventAction(QWidget *target, QEvent::Type type, std::function<void()> action)
        : QObject(target), type_(type), action_(std::move(action))
    {
        target->installEventFilter(this);
    }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == type_)
            action_();
        // Returning false lets the widget still receive every event after the action has run.
        return false;
    }

private:
    QEvent::Type type_;
    std::function<void()> action_;
};
} // namespace

// Full text takes the message text out of the panel's layout and sizes it by hand to the whole
// frame. Leaving full text puts it back just before the key row, with stretch 1. The inLayout test
// makes repeated calls harmless.
void frmMBook::fitFullText(bool full)
{
    auto *panel = static_cast<QVBoxLayout *>(BFrame[0]->layout());
    const bool inLayout = panel->indexOf(txtMessage) >= 0;
    if (full) {
        if (inLayout)
            panel->removeWidget(txtMessage);
        // 24 twips, to the next whole pixel; the frame clips the overhang.
        constexpr int overhang = (24 + kTwipsPerPixel - 1) / kTwipsPerPixel;
        // Outside the layout the size stays fixed, so the Resize filter on the frame calls this
        // again while tab 3 is shown.
        txtMessage->setGeometry(0, 0, BFrame[0]->width() + overhang, BFrame[0]->height());
    } else if (!inLayout) {
        panel->insertWidget(panel->indexOf(messageKeys), txtMessage, 1);
    }
}

void frmMBook::BFrame_DblClick(int index)
{
    // Frame 0 gives |0 - 1| + 1 = 2 and frame 1 gives 1, so double-clicking either panel selects
    // the tab that shows the other.
    selectTab(std::abs(index - 1) + 1);
}

void frmMBook::lblPlus_Click(int)
{
    selectTab(2);
}

void frmMBook::lblWork_Click()
{
    selectTab(2);
}

void frmMBook::cboWorkWork_Change()
{
    // The Work label follows every change of the work path text.
    lblWork->setText(QStringLiteral("Work:") + cboWorkWork->currentText());
}

void frmMBook::chkDiag_Click()
{
    // Diagnostic mode and minimized DOS exclude each other: checking one box unchecks the other.
    if (chkDiag->isChecked())
        chkMin->setChecked(false);
    FocusTextBox();
}

void frmMBook::chkMin_Click()
{
    if (chkMin->isChecked() && chkDiag->isChecked())
        chkDiag->setChecked(false);
    FocusTextBox();
}

void frmMBook::chkReplay_Click()
{
    FocusTextBox();
}

void frmMBook::mnuRunOption_Click(int index)
{
    // Slot 0 is empty so the menu index picks the box directly; an index outside 1 to 3 does
    // nothing. Toggling the box updates the menu check through its toggled handler.
    QCheckBox *boxes[] = {nullptr, chkReplay, chkMin, chkDiag};
    if (index >= 1 && index <= 3)
        boxes[index]->setChecked(!boxes[index]->isChecked());
}

void frmMBook::cmdView_Click()
{
    FocusTextBox();
    // In queue mode the button shows the queue.
    mnuWin_Click(cmdView->text() == u"V&iew" ? 1 : 5);
}

void frmMBook::cmdAddress_Click()
{
    mnuWin_Click(2);
}

void frmMBook::cmdStats_Click()
{
    windowLinks().show(WindowKind::Stats);
}

void frmMBook::mnuWin_Click(int index)
{
    // The Stats Book entry, index 4, goes through the Stats button; every other index goes to
    // showWindowMenuTarget.
    if (index == 4)
        cmdStats_Click();
    else
        showWindowMenuTarget(index);
}

void frmMBook::mnuBookOpts_Click()
{
    windowLinks().show(WindowKind::BookOptions);
}

void frmMBook::mnuContents_Click(int index)
{
    ShowHelp(index);
}

void frmMBook::mnuCertKey_Click()
{
    RunPGPOperation(5, 1, 0);
}

void frmMBook::mnuDecClip_Click(int index)
{
    // Nothing happens unless ConfirmAbortDecrypt agrees. Index 0, 1 and 2 follow the menu
    // captions: clipboard, inbox and output file.
    if (!ConfirmAbortDecrypt())
        return;
    if (MainWindowLink *main = windowLinks().mainWindow())
        main->requestDecryptSession(0, quint8(index));
}

void frmMBook::mnuPrint_Click()
{
    // An empty line opens the page, then the whole text.
    const PrintOutcome printed = printText(u'\n' + txtMessage->toPlainText(), txtMessage->font());
    // A failed print shows the error text of the result; a successful one shows nothing.
    if (!printed.result)
        MsgBox(QStringLiteral("An error occurred printing text.\r") + printed.result.errorString, vbCritical,
               QStringLiteral("Print Error"));
}

void frmMBook::cmdABrowse_Click()
{
    FileDialogRequest request;
    request.title = QStringLiteral("Open Attachment");
    request.filter = QStringLiteral("All Files (*.*)|*.*");
    request.filterIndex = 1;
    request.flags = cdlOFNPathMustExist | cdlOFNHideReadOnly;
    // The dialog starts from the current attachment text as split by ParsePath. A cancel leaves
    // the text unchanged, and a chosen file replaces it.
    request.initDir = StripSlash(ParsePath(txtAttach->text(), 0));
    request.fileName = ParsePath(txtAttach->text(), 1);
    const std::optional<QString> chosen = dialogs().openFile(request);
    if (chosen)
        txtAttach->setText(*chosen);
}

void frmMBook::buildWindowControls()
{
    // Double-clicking a panel shows the other one; the tab markers and the
    // work label lead to the extra panel.
    for (int i = 0; i < 2; ++i)
        new EventAction(BFrame[i], QEvent::MouseButtonDblClick, [this, i] { BFrame_DblClick(i); });
    new EventAction(BFrame[0], QEvent::Resize, [this] {
        if (selectedTab() == 3)
            fitFullText(true);
    });
    for (int i = 0; i < 3; ++i)
        new EventAction(lblPlus[i], QEvent::MouseButtonRelease, [this, i] { lblPlus_Click(i); });
    new EventAction(lblWork, QEvent::MouseButtonRelease, [this] { lblWork_Click(); });
    connect(cboWorkWork, &QComboBox::editTextChanged, this, [this] { cboWorkWork_Change(); });
    // Called once so the label matches the text the box starts with.
    cboWorkWork_Change();

    // Each box keeps its run-option menu check in step. This works for changes from code as well,
    // because toggled fires on every change of state.
    connect(chkDiag, &QCheckBox::toggled, this, [this](bool on) {
        mnuRunOption[3]->setChecked(on);
        chkDiag_Click();
    });
    connect(chkMin, &QCheckBox::toggled, this, [this](bool on) {
        mnuRunOption[2]->setChecked(on);
        chkMin_Click();
    });
    connect(chkReplay, &QCheckBox::toggled, this, [this](bool on) {
        mnuRunOption[1]->setChecked(on);
        chkReplay_Click();
    });

    // The attachment browser beside the attachment box.
    cmdABrowse = new QPushButton(QStringLiteral("Browse"), BFrame[1]);
    // The attachment box is stretched over columns 1 and 2 of its row and Browse goes into column
    // 3. If the frame has no grid layout, the button is not placed.
    if (auto *grid = qobject_cast<QGridLayout *>(BFrame[1]->layout())) {
        int row = 0, column = 0, rows = 0, columns = 0;
        grid->getItemPosition(grid->indexOf(txtAttach), &row, &column, &rows, &columns);
        grid->addWidget(txtAttach, row, 1, 1, 2);
        grid->addWidget(cmdABrowse, row, 3);
    }
    connect(cmdABrowse, &QPushButton::clicked, this, [this] { cmdABrowse_Click(); });

    // Addresses and Stats sit at the right end of the bottom row.
    cmdAddress = new QPushButton(QStringLiteral("Addr"), cmdSaveBook->parentWidget());
    cmdStats = new QPushButton(QStringLiteral("St&ats"), cmdSaveBook->parentWidget());
    // The last item of the bottom-row parent's layout is taken as the row. Both buttons are
    // inserted at the same index, so the order becomes Addr, Stats, then the Replay box.
    if (auto *row = qobject_cast<QBoxLayout *>(cmdSaveBook->parentWidget()->layout()->itemAt(
            cmdSaveBook->parentWidget()->layout()->count() - 1)->layout())) {
        const int at = row->indexOf(chkReplay);
        row->insertWidget(at, cmdStats);
        row->insertWidget(at, cmdAddress);
    }
    connect(cmdAddress, &QPushButton::clicked, this, [this] { cmdAddress_Click(); });
    connect(cmdStats, &QPushButton::clicked, this, [this] { cmdStats_Click(); });

    // File: printing.
    mnuPrint = new QAction(QStringLiteral("&Print Text"), mnuFile);
    mnuFile->insertAction(mnuSaveandClose, mnuPrint);
    mnuFile->insertSeparator(mnuSaveandClose);
    connect(mnuPrint, &QAction::triggered, this, [this] { mnuPrint_Click(); });

    // Edit: Find and Find Next; the Edit menu stands between File and Book.
    menuBar()->insertMenu(mnuRun->menuAction(), mnuEdit);
    mnuFind = mnuEdit->addAction(QStringLiteral("&Find"));
    mnuFind->setShortcut(QKeySequence(QStringLiteral("Ctrl+F")));
    mnuFindNext = mnuEdit->addAction(QStringLiteral("Find &Next"));
    mnuFindNext->setShortcut(QKeySequence(Qt::Key_F3));
    connect(mnuFind, &QAction::triggered, this, [this] { mnuFind_Click(); });
    connect(mnuFindNext, &QAction::triggered, this, [this] { mnuFindNext_Click(); });

    // Book: the run options and the book options dialog.
    mnuRun->addSeparator();
    QMenu *runOptions = mnuRun->addMenu(QStringLiteral("&Run Options"));
    const char *runCaptions[] = {"Create &Replay File", "&Minimize DOS", "&Diagnostic Mode"};
    for (int i = 1; i <= 3; ++i) {
        QAction *item = runOptions->addAction(QLatin1String(runCaptions[i - 1]));
        item->setCheckable(true);
        mnuRunOption[i] = item;
        // The check box decides the check mark: undo the menu's own turn.
        connect(item, &QAction::triggered, this, [this, item, i] {
            item->setChecked(!item->isChecked());
            mnuRunOption_Click(i);
        });
    }
    mnuBookOpts = mnuRun->addAction(QStringLiteral("&Options..."));
    connect(mnuBookOpts, &QAction::triggered, this, [this] { mnuBookOpts_Click(); });

    // Tools: clipboard decryption and key certification.
    menuBar()->addMenu(mnuTools);
    QMenu *decrypt = mnuTools->addMenu(QStringLiteral("D&ecrypt Clipboard"));
    const char *decCaptions[] = {"To &Clipboard", "To &Inbox", "To &Output File"};
    for (int i = 0; i < 3; ++i) {
        mnuDecClip[i] = decrypt->addAction(QLatin1String(decCaptions[i]));
        connect(mnuDecClip[i], &QAction::triggered, this, [this, i] { mnuDecClip_Click(i); });
    }
    mnuCertKey = mnuTools->addAction(QStringLiteral("Certify (&Sign) Key"));
    connect(mnuCertKey, &QAction::triggered, this, [this] { mnuCertKey_Click(); });

    mnuWindow = menuBar()->addMenu(QStringLiteral("&Window"));
    const char *windows[] = {"&Morvel", "&View Mail", "&Addresses", "&Nym Accounts", "&Stats Book", "Mail &Queue"};
    // The order of the entries gives the indexes that mnuWin_Click and cmdView_Click use.
    for (int i = 0; i < 6; ++i) {
        mnuWin[i] = mnuWindow->addAction(QLatin1String(windows[i]));
        connect(mnuWin[i], &QAction::triggered, this, [this, i] { mnuWin_Click(i); });
    }
    mnuHelp = menuBar()->addMenu(QStringLiteral("&Help"));
    const char *languages[] = {"&English", "&French", "&German", "&Spanish"};
    for (int i = 0; i < 4; ++i) {
        mnuContents[i] = mnuHelp->addAction(QLatin1String(languages[i]));
        connect(mnuContents[i], &QAction::triggered, this, [this, i] { mnuContents_Click(i); });
    }
}

} // namespace morvel
