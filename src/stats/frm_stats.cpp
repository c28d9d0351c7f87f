// The Stats Book window: its controls and menus, loading, layout, the tabs,
// the Window menu, saving the pages, closing and aborting.
#include "frm_stats.h"

#include "dialogs.h"
#include "shared_state.h"
#include "stats_layout.h"
#include "stats_pages.h"
#include "fixed_font.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QMenuBar>
#include <QPointer>
#include <cmath>

namespace morvel {

namespace {
// Heights of the pieces the layout rules leave to the window, in twips.
constexpr int StripHeight = 330;  // the tab strip
// The pages of tabs 3 and 4 start at LabelPageTop, which leaves 585 - 345 = 240 twips above them
// for Label1 or Label2.
constexpr int PageTop = 345;      // pages without a label
constexpr int LabelPageTop = 585; // pages 3 and 4, under their label
constexpr int CorvixWidth = 960;
constexpr int ButtonHeight = 330;
constexpr int StatusHeight = 270;

// Converts each value with toPixels. Width and height are clamped at zero, so a layout that leaves
// a negative extent in a small window yields an empty widget rather than a negative size; for
// example, Label2 gets pageWidth - 1100, which is negative when pageWidth is under 1100.
QRect twipsRect(int left, int top, int width, int height)
{
    return {toPixels(left), toPixels(top), std::max(0, toPixels(width)), std::max(0, toPixels(height))};
}

} // namespace

// The menus and the controls must exist before anything else runs, because buildControls ends with
// setTab(0) and tabStats_Click(0), which touch the tab strip, the pages, the labels and cmdCorvix.
frmStats::frmStats()
{
    setWindowTitle(QStringLiteral("Stats Book"));
    buildMenus();
    buildControls();
    // No smaller than the layout's least outer size: a window manager's
    // resize is not undone from inside the resize.
    setMinimumSize(toPixels(StatsMinWidth), toPixels(StatsMinHeight));
    // This size is in pixels and holds until Form_Load applies the stored twips geometry.
    resize(500, 380);
    // Unloading with vbAppWindows goes through Form_Unload, which saves the pages unless an abort
    // is under way.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        // The program ends: unloading saves the pages.
        if (!isUnloaded())
            unload(vbAppWindows);
    });
}

frmStats::~frmStats() = default;

void frmStats::buildMenus()
{
    mnuFile = menuBar()->addMenu(QStringLiteral("&File"));
    mnuSaveStats = mnuFile->addAction(QStringLiteral("&Save Book"));
    mnuSaveStats->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    mnuAbort = mnuFile->addAction(QStringLiteral("&Abort"));
    mnuClose = mnuFile->addAction(QStringLiteral("Close"));
    connect(mnuSaveStats, &QAction::triggered, this, &frmStats::mnuSaveStats_Click);
    connect(mnuAbort, &QAction::triggered, this, &frmStats::mnuAbort_Click);
    connect(mnuClose, &QAction::triggered, this, &frmStats::mnuClose_Click);

    mnuTools = menuBar()->addMenu(QStringLiteral("&Tools"));
    mnuUpdateCPunk = mnuTools->addAction(QStringLiteral("Update &Cpunk Keys"));
    mnuUpdateMix = mnuTools->addAction(QStringLiteral("Update &Mix List and Keys"));
    mnuCorvix = mnuTools->addAction(QStringLiteral("Update &Corvix"));
    mnuTools->addSeparator();
    mnuFinger = mnuTools->addAction(QStringLiteral("&Finger"));
    mnuFinger->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    connect(mnuUpdateCPunk, &QAction::triggered, this, &frmStats::mnuUpdateCPunk_Click);
    connect(mnuUpdateMix, &QAction::triggered, this, &frmStats::mnuUpdateMix_Click);
    connect(mnuCorvix, &QAction::triggered, this, &frmStats::mnuCorvix_Click);
    connect(mnuFinger, &QAction::triggered, this, &frmStats::mnuFinger_Click);

    mnuWindow = menuBar()->addMenu(QStringLiteral("&Window"));
    // The six entries are indexes 0 to 5 for mnuWin_Click, in this order; index 4 is this window.
    const char *names[6] = {"&Morvel", "&View Mail", "&Addresses", "&Nym Accounts", "&Stats Book", "Mail &Queue"};
    for (int i = 0; i < 6; ++i) {
        mnuWin[i] = mnuWindow->addAction(QString::fromLatin1(names[i]));
        // The lambda captures i by value, so each action passes its own index.
        connect(mnuWin[i], &QAction::triggered, this, [this, i] { mnuWin_Click(i); });
    }
}

void frmStats::buildControls()
{
    // The event filter on the client area makes Form_Resize run on each resize of it, and the
    // layout works from the client's size.
    client = new QWidget(this);
    setCentralWidget(client);
    client->installEventFilter(this);

    tabStats = new QWidget(client);
    // Not kept in a member: Form_Resize finds this frame by its object name, so the name and that
    // lookup must match.
    auto *pageFrame = new QFrame(tabStats);
    pageFrame->setObjectName(QStringLiteral("pageFrame"));
    pageFrame->setFrameShape(QFrame::StyledPanel);
    tabStrip = new QTabBar(tabStats);
    tabStrip->setDrawBase(false);
    tabStrip->setExpanding(false);
    // The tab indexes are fixed: 0 CPunk, 1 Mix, 2 Info, 3 Add, 4 Corvix, 5 Notes. The rest of the
    // window relies on them: page 2 takes finger replies and the Info text, Label1 belongs to tab
    // 3, and tab 4 holds the news page and its button.
    for (const char *caption : {"&CPunk", "&Mix", "&Info", "&Add", "&Corvix", "&Notes"})
        tabStrip->addTab(QString::fromLatin1(caption));
    for (int i = 0; i < 6; ++i)
        txtStats[i] = new StatsPageBox(tabStats);
    Label1 = new QLabel(QStringLiteral("Enter additional Cypherpunk remailers here (before updating):"), tabStats);
    Label2 = new QLabel(QStringLiteral("Corvix Software Updates and Info"), tabStats);
    cmdCorvix = new QPushButton(QStringLiteral("Update"), tabStats);
    connect(cmdCorvix, &QPushButton::clicked, this, &frmStats::cmdCorvix_Click);
    // The lambda owns a mutable copy of previous. It is updated after each call, so every change
    // passes along the index that was current before it.
    int previous = 0;
    connect(tabStrip, &QTabBar::currentChanged, this, [this, previous](int) mutable {
        tabStats_Click(previous);
        previous = Tab();
    });

    cmdUpdate = new QPushButton(QStringLiteral("&Update"), client);
    cmdClose = new QPushButton(QStringLiteral("Cl&ose"), client);
    connect(cmdUpdate, &QPushButton::clicked, this, &frmStats::cmdUpdate_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmStats::cmdClose_Click);
    for (int i = 0; i < 3; ++i) {
        cmdScroll[i] = new QPushButton(QStringLiteral("&%1").arg(i + 1), client);
        connect(cmdScroll[i], &QPushButton::clicked, this, [this, i] { cmdScroll_Click(i); });
    }
    // Created without a parent and then parented to the client area, so Form_Resize places it at
    // the bottom of the client like any other child; clicking it is the abort of a transfer.
    barStat = new ClickableStatusBar;
    barStat->setParent(client);
    barStat->setSizeGripEnabled(false);
    barStat->clicked = [this] { barStat_click(); };
    // The first addTab already made tab 0 current, so setTab(0) raises no currentChanged;
    // tabStats_Click is called directly to set visibility and focus.
    setTab(0);
    tabStats_Click(0);
}

int frmStats::Tab() const
{
    return tabStrip->currentIndex();
}

// Shows only the selected page. Label1 appears only on tab 3, and Label2 and cmdCorvix only on tab
// 4. When called from the currentChanged handler with the index already current, setCurrentIndex
// changes nothing.
void frmStats::setTab(int tab)
{
    tabStrip->setCurrentIndex(tab);
    for (int i = 0; i < 6; ++i)
        txtStats[i]->setVisible(i == tab);
    Label1->setVisible(tab == 3);
    Label2->setVisible(tab == 4);
    cmdCorvix->setVisible(tab == 4);
}

void frmStats::applyPageFonts()
{
    // Settings[16] selects the font size; statsPageFontSize gives the size for each page from it.
    const QString &choice = shared().Settings[16];
    for (int i = 0; i < 6; ++i) {
        // Page 4 uses the application's font in bold; every other page uses the fixed-pitch font.
        QFont font = i == 4 ? QApplication::font() : fixedPitchFont();
        if (i == 4)
            font.setBold(true);
        font.setPointSizeF(statsPageFontSize(choice, i));
        txtStats[i]->setFont(font);
    }
    // Only page 4 gets the grey base colour.
    QPalette grey = txtStats[4]->palette();
    grey.setColor(QPalette::Base, QColor(192, 192, 192));
    txtStats[4]->setPalette(grey);
}

void frmStats::Form_Load()
{
    const SharedState &s = shared();
    // The stored place is in twips, in the order PosStat[0..3].
    setGeometryTwips({s.PosStat[0], s.PosStat[1], s.PosStat[2], s.PosStat[3]}); // size only when both set
    applyPageFonts();
    // Only pages the read returned are set; the others keep their text. The error box comes after
    // whatever was read is already shown.
    const StatsPagesRead read = readStatsPages(s.ProgramDir);
    for (int i = 0; i < 6; ++i)
        if (read.pages[i])
            txtStats[i]->setText(*read.pages[i]);
    if (read.failedPage >= 0)
        MsgBox(QStringLiteral("An error occurred loading stats.\r\n") + read.error, vbCritical,
               QStringLiteral("Load Error"));
}

// Only a window tagged "Auto" with Update enabled starts an update here, and autoUpdating_ blocks
// reentry.
void frmStats::Form_Activate()
{
    // An activation while the automatic update runs (its events are let
    // run before the Tag is cleared) starts no second one.
    if (Tag != u"Auto" || !cmdUpdate->isEnabled() || autoUpdating_)
        return;
    // cmdUpdate_Click and processEvents both let events run, and the window may be deleted or
    // unloaded meanwhile. The QPointer and isUnloaded checks stop any further use of members in
    // that case.
    QPointer<frmStats> self = this;
    autoUpdating_ = true;
    cmdUpdate_Click();
    if (!self || isUnloaded())
        return;
    QCoreApplication::processEvents();
    if (!self || isUnloaded())
        return;
    autoUpdating_ = false;
    Tag.clear();
    // A minimized window that updated automatically unloads itself once the update is done.
    if (isMinimized())
        unload(vbFormCode);
}

bool frmStats::event(QEvent *e)
{
    // Activated again while open: an "Auto" tag starts the update as well.
    if (e->type() == QEvent::WindowActivate && wasActivated())
        Form_Activate();
    return Form<QMainWindow>::event(e);
}

bool frmStats::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == client && e->type() == QEvent::Resize)
        Form_Resize();
    return Form<QMainWindow>::eventFilter(watched, e);
}

void frmStats::Form_Resize()
{
    // A minimized window is not laid out.
    if (isMinimized())
        return;
    const QRect outer = outerGeometry();
    const int outerW = toTwips(outer.width()), outerH = toTwips(outer.height());
    // statsLayout gets the outer size and the client size in twips, plus whether the Corvix tab is
    // showing, and returns every extent used below.
    const StatsLayout l = statsLayout(outerW, outerH, toTwips(client->width()), toTwips(client->height()), Tab() == 4);
    // When the layout's outer size differs from the actual one, the window is resized by the
    // difference. It is converted to pixels with ceil; for example, if kTwipsPerPixel were 15, a
    // 20-twip shortfall gives 2 pixels, so the window is not left short of the layout's size.
    if (l.outerWidth != outerW || l.outerHeight != outerH) {
        const auto grow = [](int twips) { return static_cast<int>(std::ceil(twips / double(kTwipsPerPixel))); };
        resize(width() + grow(l.outerWidth - outerW), height() + grow(l.outerHeight - outerH));
    }
    tabStats->setGeometry(twipsRect(0, 0, l.tabWidth, l.tabHeight));
    // The frame starts at 330 - 15 = 315 twips, under the bottom 15 twips of the strip, and fills
    // the rest of the tab height.
    tabStats->findChild<QFrame *>(QStringLiteral("pageFrame"))
        ->setGeometry(twipsRect(0, StripHeight - 15, l.tabWidth, l.tabHeight - StripHeight + 15));
    tabStrip->setGeometry(twipsRect(0, 0, l.tabWidth, StripHeight));
    for (int i = 0; i < 6; ++i) {
        const bool labelled = i == 3 || i == 4;
        // Every page sits 60 twips in. Pages 3 and 4 start under their labels at 585 and the rest
        // at 345; each takes its own height from the layout.
        txtStats[i]->setGeometry(twipsRect(60, labelled ? LabelPageTop : PageTop, l.pageWidth, l.pageHeight[i]));
    }
    Label1->setGeometry(twipsRect(60, PageTop, l.pageWidth, LabelPageTop - PageTop));
    // Label2 is 1100 twips narrower than the pages; twipsRect clamps the width at zero.
    Label2->setGeometry(twipsRect(60, PageTop, l.pageWidth - 1100, LabelPageTop - PageTop));
    // A negative corvixLeft means the layout gives the button no place, so it keeps its last
    // geometry.
    if (l.corvixLeft >= 0)
        cmdCorvix->setGeometry(twipsRect(l.corvixLeft, StripHeight, CorvixWidth, LabelPageTop - StripHeight));
    cmdUpdate->setGeometry(twipsRect(l.updateLeft, l.buttonTop, l.buttonWidth, ButtonHeight));
    cmdClose->setGeometry(twipsRect(l.closeLeft, l.buttonTop, l.buttonWidth, ButtonHeight));
    for (int i = 0; i < 3; ++i)
        cmdScroll[i]->setGeometry(twipsRect(l.scrollLeft[i], l.buttonTop, 360, ButtonHeight));
    // The status bar spans the whole client width, 270 twips tall at its bottom.
    barStat->setGeometry(twipsRect(0, l.clientHeight - StatusHeight, l.clientWidth, StatusHeight));
}

void frmStats::tabStats_Click(int)
{
    // Works from the tab now current, not from the argument.
    const int tab = Tab();
    setTab(tab);
    // On tab 4 the button is placed from the current client width, since Form_Resize places it
    // only when the layout gives a corvixLeft.
    if (tab == 4)
        cmdCorvix->setGeometry(twipsRect(corvixButtonLeft(toTwips(client->width())), StripHeight, CorvixWidth,
                                         LabelPageTop - StripHeight));
    txtStats[tab]->setFocus();
}

void frmStats::mnuWin_Click(int index)
{
    WindowLinks &links = windowLinks();
    switch (index) {
    // Index 0 shows the main window only when a link to it exists. Index 4, this window, falls to
    // default and does nothing.
    case 0:
        if (MainWindowLink *main = links.mainWindow())
            main->showMainWindow();
        break;
    case 1: links.show(WindowKind::Viewer); break;
    case 2: links.show(WindowKind::Addresses); break;
    case 3: links.show(WindowKind::NymRegistry); break;
    case 5: links.show(WindowKind::Queue); break;
    default: break; // this window
    }
}

void frmStats::mnuSaveStats_Click()
{
    SaveStatsBook();
}

// Gathers all six pages and writes them in one call. A failure only shows a message and returns
// nothing, so callers such as cmdClose_Click carry on.
void frmStats::SaveStatsBook()
{
    StatsPages pages;
    for (int i = 0; i < 6; ++i)
        pages[i] = txtStats[i]->Text();
    const StatsPagesWrite written = writeStatsPages(shared().ProgramDir, pages);
    if (!written)
        MsgBox(QStringLiteral("An error occurred saving stats.\r\n") + written.error, vbCritical,
               QStringLiteral("Save Error"));
}

void frmStats::storeRectIfNormal()
{
    // A minimized, maximized or full-screen rect is not stored, so the saved place is always a
    // normal one.
    if (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))
        return;
    storeWindowPlace(shared().PosStat, geometryTwips());
}

void frmStats::cmdClose_Click()
{
    SaveStatsBook();
    storeRectIfNormal();
    // Close saves and hides; the window is not unloaded.
    hide();
}

void frmStats::mnuClose_Click()
{
    cmdClose_Click();
}

void frmStats::mnuAbort_Click()
{
    if (MsgBox(QStringLiteral("Close Stats Book without saving?"), vbOKCancel, QStringLiteral("Confirm Abort")) !=
        vbOK)
        return;
    // aborting_ is set before the unload so Form_Unload skips the save. When unload returns false,
    // it is reset so a later unload saves again.
    aborting_ = true;
    if (!unload(vbFormCode))
        aborting_ = false;
}

void frmStats::Form_QueryUnload(int &cancel, int unloadMode)
{
    // With no command running, the unload goes ahead.
    if (commandDepth_ == 0)
        return;
    // A command is fetching: end its fetch; the window goes when it returns.
    closeRequested_ = true;
    closeMode_ = unloadMode;
    // Ending the fetch and calling barStat_click stops the transfer; the Command destructor then
    // performs the unload with the recorded mode.
    fetch.Ending = true;
    barStat_click();
    cancel = 1;
}

void frmStats::Form_Unload(int &)
{
    // Abort is the only path that unloads without saving; placement is stored either way.
    if (!aborting_)
        SaveStatsBook();
    storeRectIfNormal();
}

frmStats::Command::Command(frmStats &form) : form_(form)
{
    // Commands nest (cmdUpdate_Click calls cmdCorvix_Click on tab 4), so this is a depth count
    // rather than a flag.
    ++form_.commandDepth_;
}

frmStats::Command::~Command()
{
    // Only the outermost command, once the depth is back at 0, performs a pending close.
    if (--form_.commandDepth_ > 0 || !form_.closeRequested_)
        return;
    // The flags are cleared first, so the unload proceeds normally and later fetches are not
    // ended.
    form_.closeRequested_ = false;
    form_.fetch.Ending = false;
    form_.unload(form_.closeMode_);
}

} // namespace morvel
