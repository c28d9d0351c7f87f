// The viewer window's controls, its load and its unload.
#include "frm_viewer.h"

#include "folder_helpers.h"
#include "shared_state.h"
#include "text_helpers.h"
#include "vb_number.h"
#include "fixed_font.h"

#include <QApplication>
#include <QAbstractItemView>
#include <QPainter>
#include <QStyle>

namespace morvel {

namespace {

// "Courier New" stands for the system's fixed-width font, so columns line up.
QFont namedFont(const QString &name, double size = 0)
{
    // The name is compared without regard to case, so "courier new" also gets the fixed-pitch
    // font; any other name is used as given. A size of zero or less keeps the font's default point
    // size.
    QFont font = name.compare(u"Courier New", Qt::CaseInsensitive) == 0 ? fixedPitchFont(name) : QFont(name);
    if (size > 0)
        font.setPointSizeF(size);
    return font;
}

} // namespace

frmViewer::frmViewer()
{
    setWindowTitle(QStringLiteral("Mail Viewer"));
    createControls();
    createMenus();
    // The folder timer ticks every 10 seconds until refreshFolderSoon sets a new interval and tag,
    // and the drag timer every 400 ms; neither timer is started here.
    tmrUpdate.setInterval(10000);
    tmrOLE.setInterval(400);
    connect(&tmrUpdate, &QTimer::timeout, this, &frmViewer::tmrUpdate_Timer);
    connect(&tmrOLE, &QTimer::timeout, this, &frmViewer::tmrOLE_Timer);
    // Wide enough for a whole row of the message list.
    resize(toPixels(12600), toPixels(8400));
}

frmViewer::~frmViewer()
{
    // Form_Unload removes the filter too; Qt ignores the removal of a filter that is not
    // installed, so this call is harmless after an unload.
    qApp->removeEventFilter(this);
}

void frmViewer::createControls()
{
    auto *client = new QWidget(this);
    setCentralWidget(client);
    // One fixed-pitch font serves the two caption labels and the message list, so the captions sit
    // in the same character columns as the rows.
    const QFont fixed = namedFont(QStringLiteral("Courier New"), 9);

    lblTop0 = new QLabel(QStringLiteral("Folder"), client);
    lblTop0->setFont(fixed);
    lstDrik = new QListWidget(client);
    lstDrik->setFont(QFont(QStringLiteral("Times New Roman")));
    lblTop1 = new QLabel(QStringLiteral("Type Subject                          Kb  Sender            Date"), client);
    lblTop1->setFont(fixed);
    auto *mailList = new MailListWidget(client);
    // MailListWidget::startDrag calls this in place of QListWidget's own drag, so the viewer
    // builds the drag from the selection and the list never removes dragged rows itself.
    mailList->onStartDrag = [this] { startMailDrag(); };
    lstMail = mailList;
    lstMail->setFont(fixed);
    lstMail->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lstMail->setDragEnabled(true);
    lstMail->setDragDropMode(QAbstractItemView::DragOnly);
    lblTMode = new QLabel(client);
    lblTMode->setFont(fixed);
    lblTMode->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lblTMode->hide(); // shown in the full-text layout, where the list is covered
    chkHeader = new QCheckBox(QStringLiteral("&Headers"), client);
    chkHeader->setChecked(true);
    chkDecrypt = new QCheckBox(QStringLiteral("&Decrypt"), client);
    imgTrash = new QLabel(client);
    imgTrash->setPixmap(trashPixmap(false));
    imgTrash->setToolTip(QStringLiteral("Trash"));
    imgDelete = new QLabel(client);
    imgDelete->setPixmap(style()->standardIcon(QStyle::SP_DialogDiscardButton).pixmap(20, 20));
    imgDelete->setToolTip(QStringLiteral("Delete"));
    // Button 0 is the up arrow (previous message) and 1 the down arrow (next); i is captured by
    // value, so each button passes its own index to imgFlip_Click.
    for (int i = 0; i < 2; ++i) {
        imgFlip[i] = new QToolButton(client);
        imgFlip[i]->setArrowType(i == 0 ? Qt::UpArrow : Qt::DownArrow);
        imgFlip[i]->setAutoRaise(true);
        imgFlip[i]->setToolTip(i == 0 ? QStringLiteral("Previous message") : QStringLiteral("Next message"));
        connect(imgFlip[i], &QToolButton::clicked, this, [this, i] { imgFlip_Click(i); });
    }
    lblStat = new QLabel(client);
    lblReply = new QLabel(QStringLiteral("Reply via:"), client);
    cboReply = new QComboBox(client);
    // The status line and the reply box use the small dialog font.
    QFont small = font();
    small.setPointSizeF(8);
    for (QWidget *w : {static_cast<QWidget *>(lblStat), static_cast<QWidget *>(lblReply),
                       static_cast<QWidget *>(cboReply)})
        w->setFont(small);
    // The drop-down list may be wider than the box, so long entries show whole; the width is in
    // the same units as the window size in the constructor.
    cboReply->view()->setMinimumWidth(toPixels(2400));
    txtMail = new RichTextBox(client);
    // Mail can hold markup: the pane shows plain text only.
    txtMail->setAcceptRichText(false);
    txtMail->setLineWrapMode(QTextEdit::WidgetWidth);

    // Rows of lstMail may be dropped on these.
    for (QWidget *target : {static_cast<QWidget *>(imgTrash), static_cast<QWidget *>(imgDelete),
                            static_cast<QWidget *>(chkDecrypt), static_cast<QWidget *>(lstDrik)})
        target->setAcceptDrops(true);
    // Folder rows accept dropped messages but are never dragged themselves.
    lstDrik->setDragDropMode(QAbstractItemView::DropOnly);
    // activated fires only on a user's choice, not when code sets the index.
    connect(cboReply, &QComboBox::activated, this, [this] { cboReply_Click(); });
    // toggled also fires when code calls setChecked, so a programmatic change of either box runs
    // its handler too.
    connect(chkDecrypt, &QCheckBox::toggled, this, [this] { chkDecrypt_click(); });
    connect(chkHeader, &QCheckBox::toggled, this, [this] { chkHeader_click(); });
    connect(lstDrik, &QListWidget::currentRowChanged, this, [this] { lstDrik_Click(); });
    watchFolderClicks();
    connect(lstMail, &QListWidget::currentRowChanged, this, [this] {
        // SelectionGuard is held around code that moves the current row (as in mnuNew_Click), so
        // the move does not display a message.
        if (!SelectionGuard)
            lstMail_Click();
    });
    // A click on the row that is already current shows it again when the
    // pane holds something else (the retrieval log, a new or loaded text).
    connect(lstMail, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        const int row = lstMail->row(item);
        // Example: after mnuViewLog_Click ShownIndex is -1, so a click on current row 3 gives 3 !=
        // -1 and shows that message again.
        if (!SelectionGuard && row == lstMail->currentRow() && row != ShownIndex)
            lstMail_Click();
    });
}

QPixmap frmViewer::trashPixmap(bool full) const
{
    QPixmap pix = style()->standardIcon(QStyle::SP_TrashIcon).pixmap(20, 20);
    // Without a trash icon from the style, a plain outline is drawn instead.
    if (pix.isNull()) {
        pix = QPixmap(20, 20);
        pix.fill(Qt::transparent);
        QPainter p(&pix);
        p.drawRect(4, 4, 12, 14);
    }
    if (full) {
        QPainter p(&pix);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(200, 40, 40));
        p.setPen(Qt::NoPen);
        // The full bin gets a red dot, 9 pixels wide at x 11, so it reaches the right edge of the
        // 20-pixel square.
        p.drawEllipse(QRectF(11, 0, 9, 9));
    }
    return pix;
}

// The text pane's font and colour from the book options.
void frmViewer::applyDisplayFont()
{
    const SharedState &s = shared();
    // An empty name falls back to Arial and a size not above zero to 10 points; bold and italic
    // need the exact text "True".
    const QString fontName = s.Options[20].isEmpty() ? QStringLiteral("Arial") : s.Options[20];
    QFont font = namedFont(fontName, vbVal(s.Options[21]) > 0 ? vbVal(s.Options[21]) : 10);
    font.setBold(s.Options[22] == u"True");
    font.setItalic(s.Options[23] == u"True");
    txtMail->setFont(font);
    // setCurrentFont makes text typed later use the same font, not only the text already there.
    txtMail->setCurrentFont(font);
    txtMail->setTextColor(colorFromNumber(vbValInt(s.Options[24])));
}

void frmViewer::restyleText()
{
    const SharedState &s = shared();
    txtMail->restyleAll(s.Options[20], s.Options[21], s.Options[22], s.Options[23], s.Options[24]);
}

void frmViewer::Form_Load()
{
    SharedState &s = shared();
    // ViewerBusy stays true for the whole load, so handlers reached during it can see that a load
    // is running.
    ViewerBusy = true;
    // Key preview: the window sees keys before its controls (and the list's
    // right button and the status line's double-click).
    qApp->installEventFilter(this);

    applyDisplayFont();
    // The flag is false only when every option matches the default: the name exactly "Arial", not
    // bold, not italic, 10 points and the window text colour. An empty name therefore sets the
    // flag, even though applyDisplayFont shows it as Arial.
    s.ViewerFontFlag = !(s.Options[20] == u"Arial" && s.Options[22] == u"False" && s.Options[23] == u"False"
                         && vbVal(s.Options[21]) == 10 && vbVal(s.Options[24]) == WindowTextColorNumber);

    setGeometryTwips({s.PosView[0], s.PosView[1], s.PosView[2], s.PosView[3]}); // size only when both set

    // The Inbox path from RetText[1] without its trailing slash; when that is empty, Inbox under
    // the program folder; when the folder cannot be ensured, the program folder itself.
    CurrentFolder = StripSlash(s.RetText[1]);
    if (CurrentFolder.isEmpty())
        CurrentFolder = s.ProgramDir + QStringLiteral("/Inbox");
    if (!EnsureDir(CurrentFolder))
        CurrentFolder = s.ProgramDir;
    // InboxFolder keeps the root as it was opened, while CurrentFolder follows the folder picked
    // later.
    InboxFolder = CurrentFolder;
    updateTrashPicture();
    RefreshFolderList();
    LoadFolder(1);
    // The diagnostic menu item mirrors the main window's mode, and only when a main window exists.
    if (MainWindowLink *main = windowLinks().mainWindow())
        mnuDecDiag->setChecked(main->decryptDiagnosticMode());
    ViewerBusy = false;
    // loaded_ is set only after the whole load, which is what lets Form_Unload decide whether an
    // index is saved.
    loaded_ = true;
    s.ViewerLoaded = true;
}

void frmViewer::Form_Unload(int &)
{
    SharedState &s = shared();
    qApp->removeEventFilter(this);
    ViewerBusy = true;
    s.ViewerLoaded = false;
    FullTextView = false;
    tmrUpdate.stop();
    // An unload that comes before a finished load writes no index.
    if (loaded_)
        SaveIndex(CurrentFolder);
    // The list is emptied only after its index has been saved.
    store.MessageList.clear();
    // The place is stored only for a normal window, so the geometry of a minimized, maximized or
    // full-screen window never replaces the remembered one.
    if (!(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))) {
        storeWindowPlace(s.PosView, geometryTwips());
    }
}

} // namespace morvel
