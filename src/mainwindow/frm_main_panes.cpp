// The book panes of the main window: the tab strip with the message folder
// and nym folder tabs, their drive, folder and file lists, how the lists
// follow the drive and folder, how a click in one list clears the other,
// and what a double click and a right click do.
#include "frm_main.h"

#include "dialogs.h"
#include "frm_about.h"
#include "text_helpers.h"

#include <QCheckBox>
#include <QCursor>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

namespace morvel {

namespace {

const QString MessagePattern = QStringLiteral("*.bk;*.bk_");
const QString AllFilesPattern = QStringLiteral("*.*");
const QString TemplatePattern = QStringLiteral("*.tbk");
const QString NymPattern = QStringLiteral("*.nbk");

// The window's inner size at design time, in twips.
constexpr int DesignWidth = 3912;
constexpr int DesignHeight = 6576;

void place(QWidget *w, int left, int top, int width, int height)
{
    w->setGeometry(toPixels(left), toPixels(top), toPixels(width), toPixels(height));
}

template <class W>
W *control(QWidget *page, const QString &toolTip = {})
{
    auto *w = new W(page);
    w->setToolTip(toolTip);
    return w;
}

} // namespace

void frmMain::createBookPanes()
{
    // The client area below the menu bar; the layout places every control
    // in it (Form_Resize), at its design place until then.
    auto *panes = new QWidget(this);
    setCentralWidget(panes);

    tabMorvel = new TabStrip(panes);
    tabMorvel->addTab(QStringLiteral("&Message Folder"));
    tabMorvel->addTab(QStringLiteral("&Nym Folder"));
    // The tab strip is DesignHeight - 444 = 6132 twips tall, so it ends 24 twips above the
    // buttons, which start at DesignHeight - 420 = 6156.
    place(tabMorvel, 0, 0, DesignWidth, DesignHeight - 444);
    tabMorvel->Click = [this] { tabMorvel_Click(); };
    tabMorvel->DblClick = [this] { tabMorvel_DblClick(); };

    // Both tabs alike: left column drive, folder and lower file list, right
    // column the message books with the check box that widens them.
    QWidget *m = tabMorvel->page(0);
    drvMessage = control<DriveListBox>(m);
    dirMessage = control<DirListBox>(m, QStringLiteral("Select your Message Book Folder"));
    lblTemps = control<QLabel>(m);
    lblTemps->setText(QStringLiteral("Templates:"));
    filTemplates =
        control<FileListBox>(m, QStringLiteral("Choose a Message Template to compose a new message or..."));
    lblMB = control<QLabel>(m);
    lblMB->setText(QStringLiteral("Message Books:"));
    chkMessage = control<QCheckBox>(m, QStringLiteral("Show all files in message book folder"));
    filMessage = control<FileListBox>(m, QStringLiteral("Choose a message book to open"));

    QWidget *n = tabMorvel->page(1);
    drvNym = control<DriveListBox>(n);
    dirNym = control<DirListBox>(n, QStringLiteral("Select your Nym Book Folder"));
    lblNB = control<QLabel>(n);
    lblNB->setText(QStringLiteral("Nym Books:"));
    filNym = control<FileListBox>(n, QStringLiteral("Select a Nym Book to open"));
    lblNymMB = control<QLabel>(n);
    lblNymMB->setText(QStringLiteral("Message Books:"));
    chkNym = control<QCheckBox>(n, QStringLiteral("Show all files in message book folder"));
    filNymMessage = control<FileListBox>(n, QStringLiteral("Choose a Message Book to open"));

    // Each tuple's controls are children of their own tab page, so both tabs get the same twip
    // positions, each within its own page; the left column's lower list runs from 1940 to 6044.
    for (auto [drive, folder, label, lower, upperLabel, check, upper] :
         {std::tuple{drvMessage, dirMessage, lblTemps, filTemplates, lblMB, chkMessage, filMessage},
          std::tuple{drvNym, dirNym, lblNB, filNym, lblNymMB, chkNym, filNymMessage}}) {
        place(drive, 60, 420, 1872, 288);
        place(folder, 60, 720, 1872, 936);
        place(label, 60, 1680, 1872, 255);
        place(lower, 60, 1940, 1872, 4104);
        place(upperLabel, 2040, 396, 1600, 204);
        // Wide enough for the box's indicator, ending at the tab's edge.
        place(check, DesignWidth - 228, 396, 228, 204);
        // Width 1812 puts the right edge at 3852, 60 twips short of the tab's edge, matching the
        // left column's 60-twip margin.
        place(upper, 2040, 600, 1872 - 60, 5448);
    }


    // All handlers are wired before the first dirMessage_Change and dirNym_Change calls below, and
    // the check boxes already exist, so those calls can read isChecked().
    drvMessage->Change = [this] { drvMessage_Change(); };
    drvNym->Change = [this] { drvNym_Change(); };
    dirMessage->Change = [this] { dirMessage_Change(); };
    dirNym->Change = [this] { dirNym_Change(); };
    connect(chkMessage, &QCheckBox::toggled, this, [this] { chkMessage_Click(); });
    connect(chkNym, &QCheckBox::toggled, this, [this] { chkNym_Click(); });
    filMessage->Click = [this] { filMessage_Click(); };
    filTemplates->Click = [this] { filTemplates_Click(); };
    filNymMessage->Click = [this] { filNymMessage_Click(); };
    filNym->Click = [this] { filNym_Click(); };
    filMessage->DblClick = [this] { filMessage_DblClick(); };
    filTemplates->DblClick = [this] { filTemplates_DblClick(); };
    filNymMessage->DblClick = [this] { filNymMessage_DblClick(); };
    filNym->DblClick = [this] { filNym_DblClick(); };
    filMessage->MouseDown = [this](int b, int s, int x, int y) { filMessage_MouseDown(b, s, x, y); };
    filTemplates->MouseDown = [this](int b, int s, int x, int y) { filTemplates_MouseDown(b, s, x, y); };
    filNymMessage->MouseDown = [this](int b, int s, int x, int y) { filNymMessage_MouseDown(b, s, x, y); };
    filNym->MouseDown = [this](int b, int s, int x, int y) { filNym_MouseDown(b, s, x, y); };
    // The file lists follow the folder lists from the start.
    dirMessage_Change();
    dirNym_Change();

    // The buttons under the tabs, a third of the width each, in the strip
    // between the tabs and the status bar.
    const int buttonWidth = std::abs(DesignWidth / 3 - 100);
    const int buttonTop = DesignHeight - 420;
    const int buttonHeight = 216;
    cmdDefault = control<QPushButton>(panes, QStringLiteral("Open default template"));
    cmdDefault->setText(QStringLiteral("&Default"));
    place(cmdDefault, 60, buttonTop, buttonWidth, buttonHeight);
    cmdOpen = control<QPushButton>(panes, QStringLiteral("Open the selected book or template"));
    cmdOpen->setText(QStringLiteral("&Open"));
    // The left edges are 60, 1314 and 2568: each button is 1204 wide with 50-twip gaps, and the
    // last one ends at 3772.
    place(cmdOpen, buttonWidth + 110, buttonTop, buttonWidth, buttonHeight);
    cmdExit = control<QPushButton>(panes, QStringLiteral("Close Window"));
    cmdExit->setText(QStringLiteral("E&xit"));
    // The retrieval view also sets the window icon back to this button's icon once there is no new
    // mail.
    cmdExit->setIcon(programIcon());
    place(cmdExit, 2 * buttonWidth + 160, buttonTop, buttonWidth, buttonHeight);
    connect(cmdDefault, &QPushButton::clicked, this, [this] { cmdDefault_Click(); });
    connect(cmdOpen, &QPushButton::clicked, this, [this] { cmdOpen_Click(); });
    connect(cmdExit, &QPushButton::clicked, this, [this] { cmdExit_Click(); });
}

void frmMain::createBookMenus()
{
    // Indexed 0 to 3; the menu actions and the pop-up actions take their captions from here and
    // pass the same index to their handlers.
    const QStringList deleteCaptions = {QStringLiteral("D&elete"), QStringLiteral("Delete &Set"),
                                        QStringLiteral("&Wipe"), QStringLiteral("Wi&pe Set")};
    mnuOpenBook = new QAction(QStringLiteral("&Open in New Window"), this);
    connect(mnuOpenBook, &QAction::triggered, this, [this] { mnuOpenBook_Click(); });
    mnuDefault = new QAction(QStringLiteral("Open &Default"), this);
    connect(mnuDefault, &QAction::triggered, this, [this] { mnuDefault_Click(); });
    // The loop bound of 4 must not exceed the size of deleteCaptions or of mnuDelete.
    for (int i = 0; i < 4; ++i) {
        mnuDelete[i] = new QAction(deleteCaptions[i], this);
        connect(mnuDelete[i], &QAction::triggered, this, [this, i] { mnuDelete_Click(i); });
    }

    // The menu is not added to any menu bar here; the lists' right-click handler shows it with
    // popup.
    mnuHidden = new QMenu(QStringLiteral("Hidden"), this);
    mnuConOpen = mnuHidden->addAction(QStringLiteral("&Open in New Window"));
    connect(mnuConOpen, &QAction::triggered, this, [this] { mnuConOpen_Click(); });
    mnuHidden->addSeparator();
    for (int i = 0; i < 4; ++i) {
        mnuConDelete[i] = mnuHidden->addAction(deleteCaptions[i]);
        connect(mnuConDelete[i], &QAction::triggered, this, [this, i] { mnuConDelete_Click(i); });
    }

    // The book windows' entries of the Window menu, hidden until used.
    for (int i = 0; i < static_cast<int>(mnuMBooksArray.size()); ++i) {
        mnuMBooksArray[i] = new QAction(QString(), this);
        mnuMBooksArray[i]->setVisible(false);
        connect(mnuMBooksArray[i], &QAction::triggered, this, [this, i] { mnuMBooksArray_Click(i); });
    }
    for (int i = 0; i < static_cast<int>(mnuNBooksArray.size()); ++i) {
        mnuNBooksArray[i] = new QAction(QString(), this);
        mnuNBooksArray[i]->setVisible(false);
        connect(mnuNBooksArray[i], &QAction::triggered, this, [this, i] { mnuNBooksArray_Click(i); });
    }
}

// ---- Drives and folders

void frmMain::changeDrive(DriveListBox *drive, DirListBox *folder)
{
    // The folder list moves to the new drive's root; a false return means the drive could not be
    // read.
    const QString root = drive->Drive();
    if (folder->setPath(root))
        return;
    // The drive stays on the folder that is still shown.
    MsgBox(QStringLiteral("The drive ") + root + QStringLiteral(" cannot be read."), vbExclamation,
           QStringLiteral("Drive Error"));
    // The drive list goes back to the drive of the folder still shown, so the drive and folder
    // lists stay in agreement after the error.
    drive->showDriveOf(folder->Path());
}

void frmMain::drvMessage_Change()
{
    changeDrive(drvMessage, dirMessage);
}

void frmMain::drvNym_Change()
{
    changeDrive(drvNym, dirNym);
}

// The drive list follows the folder first. The template list always uses TemplatePattern, while
// the message-book list uses the pattern chosen by the check box.
void frmMain::dirMessage_Change()
{
    drvMessage->showDriveOf(dirMessage->Path());
    filTemplates->setPath(dirMessage->Path());
    filTemplates->setPattern(TemplatePattern);
    filMessage->setPath(dirMessage->Path());
    filMessage->setPattern(chkMessage->isChecked() ? AllFilesPattern : MessagePattern);
}

void frmMain::dirNym_Change()
{
    drvNym->showDriveOf(dirNym->Path());
    filNymMessage->setPath(dirNym->Path());
    filNymMessage->setPattern(chkNym->isChecked() ? AllFilesPattern : MessagePattern);
    filNym->setPath(dirNym->Path());
    filNym->setPattern(NymPattern);
}

// Only the pattern and the label change; the folder and the template list stay as they are.
void frmMain::chkMessage_Click()
{
    const bool all = chkMessage->isChecked();
    filMessage->setPattern(all ? AllFilesPattern : MessagePattern);
    lblMB->setText(all ? QStringLiteral("All Files:") : QStringLiteral("Message Books:"));
}

void frmMain::chkNym_Click()
{
    const bool all = chkNym->isChecked();
    filNymMessage->setPattern(all ? AllFilesPattern : MessagePattern);
    lblNymMB->setText(all ? QStringLiteral("All Files:") : QStringLiteral("Message Books:"));
}

// ---- Clicks: at most one list of a pane holds a selection

void frmMain::clearOtherList(FileListBox *other)
{
    // If clearing the other list raises that list's Click, its handler calls back here; the flag
    // makes that inner call return, so the list just clicked is not cleared in turn.
    if (ClearingSelection)
        return;
    ClearingSelection = true;
    // Every row is deselected whatever its state; an empty list loops zero times.
    for (int i = 0; i < other->ListCount(); ++i)
        other->setSelected(i, false);
    ClearingSelection = false;
}

void frmMain::filMessage_Click()
{
    // The lists are paired: message books with templates, and nym message books with nym books.
    clearOtherList(filTemplates);
}

void frmMain::filTemplates_Click()
{
    clearOtherList(filMessage);
}

void frmMain::filNymMessage_Click()
{
    clearOtherList(filNym);
}

void frmMain::filNym_Click()
{
    clearOtherList(filNymMessage);
}

// ---- Double clicks open the current entry, reusing a busy book window

QString frmMain::listedPath(const DirListBox *folder, const QString &entry)
{
    // The folder path, with StripSlash applied, is joined to the entry name with '/', for example
    // "C:/Books" and "a.bk" give "C:/Books/a.bk".
    return StripSlash(folder->Path()) + u'/' + entry;
}

void frmMain::openFromList(FileListBox *list, FileListBox *clearFirst, const DirListBox *folder)
{
    // The paired list loses its current index before anything opens, so a later Open does not act
    // on a stale entry.
    if (clearFirst)
        clearFirst->setListIndex(-1);
    // An index of -1 means no current entry, and then nothing opens.
    if (list->ListIndex() > -1)
        OpenBookFile(listedPath(folder, list->List(list->ListIndex())), false);
}

void frmMain::filMessage_DblClick()
{
    openFromList(filMessage, filTemplates, dirMessage);
}

void frmMain::filTemplates_DblClick()
{
    openFromList(filTemplates, filMessage, dirMessage);
}

void frmMain::filNymMessage_DblClick()
{
    openFromList(filNymMessage, filNym, dirNym);
}

void frmMain::filNym_DblClick()
{
    // No list is cleared here, so filNymMessage keeps its current entry when a nym book is opened.
    openFromList(filNym, nullptr, dirNym);
}

// ---- A right click opens the pop-up menu; the selection stays

void frmMain::filMessage_MouseDown(int button, int, int, int)
{
    // Only button 2 opens the menu, at the cursor; the other arguments are ignored and the
    // selection is left as it is.
    if (button == 2)
        mnuHidden->popup(QCursor::pos());
}

void frmMain::filTemplates_MouseDown(int button, int shift, int x, int y)
{
    // All four lists share the same pop-up menu.
    filMessage_MouseDown(button, shift, x, y);
}

void frmMain::filNymMessage_MouseDown(int button, int shift, int x, int y)
{
    filMessage_MouseDown(button, shift, x, y);
}

void frmMain::filNym_MouseDown(int button, int shift, int x, int y)
{
    filMessage_MouseDown(button, shift, x, y);
}

} // namespace morvel
