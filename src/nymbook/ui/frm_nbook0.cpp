// The nym book window's controls, menus and layout, its tool tips and how
// the other windows reach it.
#include "frm_nbook0.h"

#include "clickable_status_bar.h"
#include "editable_combo.h"
#include "key_preview.h"
#include "shared_state.h"
#include "vb_number.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace morvel {

// The order matters: connectHandlers connects the buttons, menus and boxes that buildControls and
// buildMenus create, so both must run first. SetToolTips also reads cmdRun and cmdAndOpen, which
// buildControls does not create, so it belongs after the constructor has finished.
frmNBook0::frmNBook0()
{
    buildControls();
    buildMenus();
    connectHandlers();
    tmrWait = new QTimer(this);
    buildRunControls();
}

// A Replace All Phrases wait still running returns and touches nothing.
frmNBook0::~frmNBook0()
{
    wakeCollectWait();
}

void frmNBook0::buildControls()
{
    // Every control and layout below hangs from this central widget, which the window owns, so Qt
    // deletes them with the window.
    auto *central = new QWidget(this);
    setCentralWidget(central);
    auto *outer = new QVBoxLayout(central);

    // Account part.
    auto *account = new QGridLayout;
    // From and the UserID row share one grid. From spans columns 1 to 3, the UserID field and its
    // key button take columns 1 and 2, and Send Key sits in column 3.
    cboFrom = editableCombo(central);
    txtUserID = new QLineEdit(central);
    chkSendKey = new QCheckBox(QStringLiteral("Send Key"), central);
    account->addWidget(new QLabel(QStringLiteral("From:"), central), 0, 0);
    account->addWidget(cboFrom, 0, 1, 1, 3);
    account->addWidget(new QLabel(QStringLiteral("UserID:"), central), 1, 0);
    cmdFindKey = new QPushButton(QStringLiteral("*"), central);
    // Twice the width of a W plus 8 pixels keeps the button just wide enough for its one character
    // in any font; with an 11-pixel W it is 30 pixels.
    cmdFindKey->setFixedWidth(cmdFindKey->fontMetrics().horizontalAdvance(QStringLiteral("W")) * 2 + 8);
    auto *userId = new QHBoxLayout;
    userId->addWidget(txtUserID, 1);
    userId->addWidget(cmdFindKey);
    account->addLayout(userId, 1, 1, 1, 2);
    account->addWidget(chkSendKey, 1, 3);
    // Only column 1 grows, so the labels and Send Key keep their size when the window widens.
    account->setColumnStretch(1, 1);
    outer->addLayout(account);

    auto *boxes = new QHBoxLayout;
    chkNymCommands = new QCheckBox(QStringLiteral("Add Nym-Commands"), central);
    chkReplyBlock = new QCheckBox(QStringLiteral("Add Reply-Block"), central);
    chkReplay = new QCheckBox(QStringLiteral("Rep"), central);
    chkMin = new QCheckBox(QStringLiteral("Min"), central);
    chkDiag = new QCheckBox(QStringLiteral("Diag"), central);
    chkNull = new QCheckBox(central);
    // focusSink moves the focus here, so the box only has to exist and take the focus, not to be
    // seen.
    chkNull->setFixedSize(1, 1); // only takes the focus away from option boxes
    for (QWidget *w : {static_cast<QWidget *>(chkNymCommands), static_cast<QWidget *>(chkReplyBlock)})
        boxes->addWidget(w);
    // The stretch pushes the run-option boxes to the right edge, away from the two part switches.
    boxes->addStretch();
    for (QWidget *w : {chkReplay, chkMin, chkDiag, chkNull})
        boxes->addWidget(w);
    outer->addLayout(boxes);

    // Nym-Commands.
    frameNC = new QGroupBox(QStringLiteral("     Nym-Commands"), central);
    auto *nc = new QGridLayout(frameNC);
    optCreate = new QRadioButton(QStringLiteral("Create?"), frameNC);
    optDelete = new QRadioButton(QStringLiteral("Delete"), frameNC);
    // Create is the starting choice, so the two radio buttons never start out both unchecked.
    optCreate->setChecked(true);
    txtName = new QLineEdit(frameNC);
    txtNymComm = new QLineEdit(frameNC);
    nc->addWidget(optCreate, 0, 0);
    nc->addWidget(optDelete, 0, 1);
    nc->addWidget(new QLabel(QStringLiteral("Name:"), frameNC), 0, 2);
    nc->addWidget(txtName, 0, 3, 1, 5);
    nc->addWidget(new QLabel(QStringLiteral("N-C:"), frameNC), 1, 0);
    nc->addWidget(txtNymComm, 1, 1, 1, 7);
    auto *switches = new QHBoxLayout;
    // Box i carries switch word i, and SetToolTips uses the same index order for its per-box tips.
    for (int i = 0; i < NymSwitchCount; ++i) {
        chkNymComm[i] = new QCheckBox(NymSwitchWords[i], frameNC);
        switches->addWidget(chkNymComm[i]);
    }
    switches->addStretch();
    nc->addLayout(switches, 2, 0, 1, 8);
    // Column 3, which holds the Name field, takes the frame's extra width.
    nc->setColumnStretch(3, 1);
    outer->addWidget(frameNC);

    // Reply blocks.
    frameRB = new QGroupBox(QStringLiteral("     Reply-Block"), central);
    auto *rb = new QGridLayout(frameRB);
    cboBlock = new QComboBox(frameRB);
    // Room for three characters: a two-digit block number from blockLabel with its star.
    cboBlock->setMinimumContentsLength(3);
    FlipBar = new QScrollBar(Qt::Horizontal, frameRB);
    // The bar runs from 0 to 10 in steps of one and starts at 5, so either arrow can move it at
    // once, and each change reaches FlipBar_Change.
    FlipBar->setRange(0, 10);
    FlipBar->setPageStep(1);
    FlipBar->setValue(5);
    FlipBar->setFixedWidth(56);
    chkActive = new QCheckBox(QStringLiteral("Active"), frameRB);
    txtProb = new QLineEdit(frameRB);
    txtComment = new QLineEdit(frameRB);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Block:"), frameRB));
    top->addWidget(cboBlock);
    top->addWidget(FlipBar);
    top->addWidget(chkActive);
    top->addWidget(new QLabel(QStringLiteral("Prob:"), frameRB));
    top->addWidget(txtProb);
    top->addWidget(new QLabel(QStringLiteral("Comment:"), frameRB));
    top->addWidget(txtComment, 1);
    rb->addLayout(top, 0, 0, 1, 2);

    auto *chain = new QGridLayout;
    chain->addWidget(new QLabel(QStringLiteral("Remailers"), frameRB), 0, 0, 1, 4);
    cboRemailer = editableCombo(frameRB);
    cboLatent = editableCombo(frameRB);
    cboHd = editableCombo(frameRB);
    cboHd->addItems({QStringLiteral("Remix-To"), QStringLiteral("Encrypt-To"), QStringLiteral("Remail-To"),
                     QStringLiteral("Encrypt-Subject: "), QStringLiteral("ExampleHdr1: xxxx ::ExampleHdr2: yyyy"),
                     QStringLiteral("Remix-To ::ExampleHdr3: zzzz")});
    // The header choices are only suggestions: an editable combo would show its first item after
    // addItems, and setEditText empties that text again.
    cboHd->setEditText(QString());
    txtPass = new QLineEdit(frameRB);
    chain->addWidget(cboRemailer, 1, 0, 1, 4);
    chain->addWidget(new QLabel(QStringLiteral("Latent-Time:"), frameRB), 2, 0);
    chain->addWidget(cboLatent, 2, 1);
    chain->addWidget(new QLabel(QStringLiteral("Hd"), frameRB), 2, 2);
    chain->addWidget(cboHd, 2, 3);
    chain->addWidget(new QLabel(QStringLiteral("Encrypt-Key:"), frameRB), 3, 0);
    cmdRandom = new QPushButton(QStringLiteral("R"), frameRB);
    cmdRandom->setFixedWidth(cmdRandom->fontMetrics().horizontalAdvance(QStringLiteral("W")) * 2 + 8);
    auto *pass = new QHBoxLayout;
    pass->addWidget(txtPass, 1);
    pass->addWidget(cmdRandom);
    chain->addLayout(pass, 3, 1, 1, 3);
    auto *buttons = new QHBoxLayout;
    cmdAdd = new QPushButton(QStringLiteral("Add"), frameRB);
    cmdSet = new QPushButton(QStringLiteral("Set"), frameRB);
    cmdRemove = new QPushButton(QStringLiteral("Remove"), frameRB);
    cmdClear = new QPushButton(QStringLiteral("Clear"), frameRB);
    for (QPushButton *b : {cmdAdd, cmdSet, cmdRemove, cmdClear})
        buttons->addWidget(b);
    chain->addLayout(buttons, 4, 0, 1, 4);
    lstRemailers = new QListWidget(frameRB);
    // The green background is what the Set and Remove tool tips call the green box.
    lstRemailers->setStyleSheet(QStringLiteral("QListWidget { background: #d8f5d8; }"));
    chain->addWidget(lstRemailers, 5, 0, 1, 4);
    // Columns 1 and 3 hold the Latent-Time and Hd combos and share the extra width.
    chain->setColumnStretch(1, 1);
    chain->setColumnStretch(3, 1);
    rb->addLayout(chain, 1, 0);

    auto *finals = new QGridLayout;
    finals->addWidget(new QLabel(QStringLiteral("Final Headers"), frameRB), 0, 0, 1, 2);
    cboToHead = editableCombo(frameRB);
    // The combo stays editable, so a final header missing from this list can still be typed.
    cboToHead->addItems({QStringLiteral("Request-Remailing-To:"), QStringLiteral("Anon-Post-To:"),
                         QStringLiteral("Post-To:"), QStringLiteral("Anon-To:"), QStringLiteral("Remail-To:"),
                         QStringLiteral("Null:")});
    cboTo = editableCombo(frameRB);
    finals->addWidget(cboToHead, 1, 0);
    finals->addWidget(cboTo, 1, 1);
    const QString xheads[2] = {QStringLiteral("Newsgroups:"), QStringLiteral("Subject:")};
    // Two extra-header rows: a name combo and a value field in rows 2 and 3, and a whole-line
    // field in rows 4 and 5 across both columns.
    for (int i = 0; i < 2; ++i) {
        cboXHead[i] = editableCombo(frameRB);
        cboXHead[i]->addItem(xheads[i]);
        txtXHead[i] = new QLineEdit(frameRB);
        txtXXHead[i] = new QLineEdit(frameRB);
        finals->addWidget(cboXHead[i], 2 + i, 0);
        finals->addWidget(txtXHead[i], 2 + i, 1);
        finals->addWidget(txtXXHead[i], 4 + i, 0, 1, 2);
    }
    // The header names keep a modest width; the values take the rest.
    for (QComboBox *name : {cboToHead, cboXHead[0], cboXHead[1]}) {
        // With AdjustToMinimumContentsLengthWithIcon the width follows the 20-character minimum
        // rather than the longest item.
        name->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        name->setMinimumContentsLength(20);
    }
    cboTo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // The address combo asks for 14 characters, then takes the remaining width through column
    // stretch 1.
    cboTo->setMinimumContentsLength(14);
    finals->setColumnStretch(1, 1);
    // Row 6 is empty and takes the spare height, which keeps the header rows at the top.
    finals->setRowStretch(6, 1);
    rb->addLayout(finals, 1, 1);
    rb->setColumnStretch(0, 1);
    rb->setColumnStretch(1, 1);
    // Stretch 1 gives the Reply-Block frame all the height that the window gains.
    outer->addWidget(frameRB, 1);

    // The frame's buttons.
    auto *row = new QHBoxLayout;
    cmdLoadBook = new QPushButton(QStringLiteral("Load"), central);
    cmdSaveBook = new QPushButton(QStringLiteral("Save"), central);
    cmdSaveAsBook = new QPushButton(QStringLiteral("Save As"), central);
    cmdSaveCloseBook = new QPushButton(QStringLiteral("Save/Close"), central);
    cmdClose = new QPushButton(QStringLiteral("Close"), central);
    cmdStats = new QPushButton(QStringLiteral("Stats"), central);
    cmdUpdate = new QPushButton(QStringLiteral("&Update"), central);
    for (QPushButton *b : {cmdLoadBook, cmdSaveBook, cmdSaveAsBook, cmdSaveCloseBook, cmdClose, cmdUpdate})
        row->addWidget(b);
    // The stretch separates Stats from the book buttons and holds it at the right end.
    row->addStretch();
    row->addWidget(cmdStats);
    // Takes the room of the hidden frames, so the rest stays together.
    outer->addStretch(0);
    outer->addLayout(row);

    // The custom bar reports clicks, which connectHandlers passes on to barStat_click.
    barStat = new ClickableStatusBar;
    // A label of its own, so that menu hints passing over the bar do not
    // wipe the window's status text.
    barText = new QLabel(barStat);
    barStat->addWidget(barText, 1);
    setStatusBar(barStat);
}

void frmNBook0::buildMenus()
{
    QMenuBar *bar = menuBar();
    // Menu actions are only created here; connectHandlers joins them to their handlers.
    mnuFile = bar->addMenu(QStringLiteral("&File"));
    mnuLoad = mnuFile->addAction(QStringLiteral("Load Book"));
    mnuReload = mnuFile->addAction(QStringLiteral("&Reload Book"));
    mnuSave = mnuFile->addAction(QStringLiteral("Save Book"));
    mnuSaveAs = mnuFile->addAction(QStringLiteral("Save Book As"));
    mnuFile->addSeparator();
    mnuClose = mnuFile->addAction(QStringLiteral("Close"));
    mnuSaveandClose = mnuFile->addAction(QStringLiteral("Save and Close"));

    mnuEdit = bar->addMenu(QStringLiteral("&Edit"));
    mnuUndo = mnuEdit->addAction(QStringLiteral("Undo"));
    mnuCopy = mnuEdit->addAction(QStringLiteral("Copy"));
    mnuCut = mnuEdit->addAction(QStringLiteral("Cut"));
    mnuPaste = mnuEdit->addAction(QStringLiteral("Paste"));
    mnuCopyPass = mnuEdit->addAction(QStringLiteral("&Copy Passphrases"));
    mnuCopyCPass = mnuEdit->addAction(QStringLiteral("Co&py For Decrypt"));
    mnuEdit->addSeparator();
    mnuCopyBlock = mnuEdit->addAction(QStringLiteral("Copy &Reply-Block"));
    mnuPasteBlock = mnuEdit->addAction(QStringLiteral("Paste Reply-&Block"));
    mnuEdit->addSeparator();
    mnuRefresh = mnuEdit->addAction(QStringLiteral("Replace All &Phrases"));
    mnuEdit->addSeparator();
    mnuClearBlock = mnuEdit->addAction(QStringLiteral("C&lear Reply-Block"));
    mnuClearAllBlocks = mnuEdit->addAction(QStringLiteral("Clear &All Reply-Blocks"));
    mnuClearBook = mnuEdit->addAction(QStringLiteral("Clear B&ook"));

    mnuRun = bar->addMenu(QStringLiteral("&Book"));
    mnuBookOpts = mnuRun->addAction(QStringLiteral("&Options..."));
    QMenu *runOptions = mnuRun->addMenu(QStringLiteral("&Run Options"));
    mnuRep = runOptions->addAction(QStringLiteral("Create &Replay File"));
    mnuMin = runOptions->addAction(QStringLiteral("&Minimize DOS"));
    mnuDiag = runOptions->addAction(QStringLiteral("&Diagnostic Mode"));
    runOptions->addSeparator();
    mnuMixmaster = runOptions->addAction(QStringLiteral("&Mixmaster On Open"));
    mnuQueue = runOptions->addAction(QStringLiteral("&Queue On Send"));
    mnuRemix = runOptions->addAction(QStringLiteral("Remi&x Compliant"));
    mnuEnum = runOptions->addAction(QStringLiteral("&Enumerate Reply-Blocks"));
    // All seven run options show a check mark, but connectHandlers joins only Rep, Min and Diag to
    // handlers.
    for (QAction *a : {mnuRep, mnuMin, mnuDiag, mnuMixmaster, mnuQueue, mnuRemix, mnuEnum})
        a->setCheckable(true);

    mnuTools = bar->addMenu(QStringLiteral("&Tools"));
    mnuViewRing = mnuTools->addAction(QStringLiteral("&View PGP Keyring"));
    mnuMakeKey = mnuTools->addAction(QStringLiteral("Create PGP &Key"));
    mnuTools->addSeparator();
    mnuUpdateNyms = mnuTools->addAction(QStringLiteral("Update Nym Accounts"));
    mnuDECINI = mnuTools->addAction(QStringLiteral("E&xport to DEC.INI"));

    QMenu *window = bar->addMenu(QStringLiteral("&Window"));
    const char *windows[6] = {"&Morvel", "&View Mail", "&Addresses", "&Nym Accounts", "&Stats Book", "Mail &Queue"};
    // The lambda keeps its own copy of i, so each entry calls mnuWin_Click with its position in
    // this array, from 0 for Morvel to 5 for Mail Queue.
    for (int i = 0; i < 6; ++i) {
        mnuWin[i] = window->addAction(QString::fromLatin1(windows[i]));
        connect(mnuWin[i], &QAction::triggered, this, [this, i] { mnuWin_Click(i); });
    }
    QMenu *help = bar->addMenu(QStringLiteral("&Help"));
    const char *languages[4] = {"&English", "&French", "&German", "&Spanish"};
    // As with the windows, mnuContents_Click gets the language's position, from 0 for English to 3
    // for Spanish.
    for (int i = 0; i < 4; ++i) {
        mnuContents[i] = help->addAction(QString::fromLatin1(languages[i]));
        connect(mnuContents[i], &QAction::triggered, this, [this, i] { mnuContents_Click(i); });
    }
}

void frmNBook0::connectHandlers()
{
    // click and trigger wrap a member function in a lambda that drops the signal's checked
    // argument. Because this is the context object, the connection ends when the window is
    // destroyed.
    auto click = [this](QPushButton *b, void (frmNBook0::*handler)()) {
        connect(b, &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
    };
    auto trigger = [this](QAction *a, void (frmNBook0::*handler)()) {
        connect(a, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    };
    // Buttons and menu items that do the same job share one handler: Load and Load Book both call
    // OpenNymBook, and the save and close buttons match their menu items.
    click(cmdLoadBook, &frmNBook0::OpenNymBook);
    click(cmdSaveBook, &frmNBook0::cmdSaveBook_Click);
    click(cmdSaveAsBook, &frmNBook0::cmdSaveAsBook_Click);
    click(cmdSaveCloseBook, &frmNBook0::cmdSaveCloseBook_Click);
    click(cmdClose, &frmNBook0::cmdClose_Click);
    click(cmdStats, &frmNBook0::cmdStats_Click);
    click(cmdAdd, &frmNBook0::cmdAdd_Click);
    click(cmdSet, &frmNBook0::cmdSet_Click);
    click(cmdRemove, &frmNBook0::cmdRemove_Click);
    click(cmdClear, &frmNBook0::cmdClear_Click);
    trigger(mnuLoad, &frmNBook0::OpenNymBook);
    trigger(mnuReload, &frmNBook0::mnuReload_Click);
    trigger(mnuSave, &frmNBook0::cmdSaveBook_Click);
    trigger(mnuSaveAs, &frmNBook0::cmdSaveAsBook_Click);
    trigger(mnuClose, &frmNBook0::cmdClose_Click);
    trigger(mnuSaveandClose, &frmNBook0::cmdSaveCloseBook_Click);
    trigger(mnuClearBlock, &frmNBook0::mnuClearBlock_Click);
    trigger(mnuClearAllBlocks, &frmNBook0::mnuClearAllBlocks_Click);
    trigger(mnuClearBook, &frmNBook0::mnuClearBook_Click);
    trigger(mnuBookOpts, &frmNBook0::mnuBookOpts_Click);
    trigger(mnuRep, &frmNBook0::mnuRep_Click);
    trigger(mnuMin, &frmNBook0::mnuMin_Click);
    trigger(mnuDiag, &frmNBook0::mnuDiag_Click);
    trigger(mnuViewRing, &frmNBook0::mnuViewRing_Click);
    trigger(mnuMakeKey, &frmNBook0::mnuMakeKey_Click);
    trigger(mnuUpdateNyms, &frmNBook0::mnuUpdateNyms_Click);
    trigger(mnuDECINI, &frmNBook0::mnuDECINI_Click);
    trigger(mnuCopyPass, &frmNBook0::mnuCopyPass_Click);
    trigger(mnuCopyCPass, &frmNBook0::mnuCopyCPass_Click);
    trigger(mnuUndo, &frmNBook0::mnuUndo_Click);
    trigger(mnuCopy, &frmNBook0::mnuCopy_Click);
    trigger(mnuCut, &frmNBook0::mnuCut_Click);
    trigger(mnuPaste, &frmNBook0::mnuPaste_Click);
    trigger(mnuCopyBlock, &frmNBook0::mnuCopyBlock_Click);
    trigger(mnuPasteBlock, &frmNBook0::mnuPasteBlock_Click);
    trigger(mnuRefresh, &frmNBook0::mnuRefresh_Click);
    click(cmdRandom, &frmNBook0::cmdRandom_Click);
    click(cmdFindKey, &frmNBook0::cmdFindKey_Click);
    // The status bar takes its click reaction as a callback rather than through a signal.
    barStat->clicked = [this] { barStat_click(); };
    // The key preview hands each key code to Form_KeyPress by reference.
    new KeyPreview(this, [this](int &keyAscii) { Form_KeyPress(keyAscii); });
    connect(cmdUpdate, &QPushButton::clicked, this, [this] { cmdUpdate_click(); });
    // mnuRun_click runs each time the Book menu is about to open, before its items are seen.
    connect(mnuRun, &QMenu::aboutToShow, this, &frmNBook0::mnuRun_click);

    // The receiver acts on every change of the text; the user's choice from
    // the list alone fills the key id.
    connect(cboFrom, &QComboBox::editTextChanged, this, &frmNBook0::cboFrom_Change);
    // activated fires only on the user's choice from the list, not when code sets the text.
    connect(cboFrom, &QComboBox::activated, this, &frmNBook0::cboFrom_Click);
    // toggled also fires when code changes a box with setChecked, not only on clicks, so these
    // handlers run when the window fills the boxes itself.
    connect(chkNymCommands, &QCheckBox::toggled, this, &frmNBook0::chkNymCommands_Click);
    connect(chkReplyBlock, &QCheckBox::toggled, this, &frmNBook0::chkReplyBlock_Click);
    connect(chkReplay, &QCheckBox::toggled, this, &frmNBook0::chkReplay_click);
    connect(chkMin, &QCheckBox::toggled, this, &frmNBook0::chkMin_Click);
    connect(chkDiag, &QCheckBox::toggled, this, &frmNBook0::chkDiag_Click);
    // As with cboFrom, only the user's choice of a block reaches cboBlock_Click; setting the index
    // from code does not.
    connect(cboBlock, &QComboBox::activated, this, &frmNBook0::cboBlock_Click);
    connect(chkActive, &QCheckBox::toggled, this, &frmNBook0::chkActive_Click);
    // currentRowChanged also fires when code changes the current row, and it reports -1 when no
    // row is current.
    connect(lstRemailers, &QListWidget::currentRowChanged, this, &frmNBook0::lstRemailers_Click);
    // valueChanged also fires on setValue, not only on the user's clicks.
    connect(FlipBar, &QScrollBar::valueChanged, this, &frmNBook0::FlipBar_Change);
}

void frmNBook0::SetToolTips()
{
    // Each pair is a control and its tip, set in the loop below; the second extra-header row
    // copies the first row's tips afterwards.
    const std::pair<QWidget *, const char *> tips[] = {
        {cboFrom, "Enter your FULL nym account address (or desired address) here"},
        {txtUserID, "Enter the PGP UserID for this account's key  (Optional)"},
        {chkSendKey, "Submit PGP key in configuration request (Required only when creating an account or changing "
                     "the key)"},
        {chkNymCommands, "Include a Nym-Commands update in this configuration request?  (Required for account "
                         "creation)"},
        {optCreate, "Click here to create or edit your nym account"},
        {optDelete, "Click here to delete your nym account"},
        {txtName, "What full alias name should be associated with this account?"},
        {txtNymComm, "Other Nym-Commands not listed below"},
        {chkNymComm[0], "Should the nym-server send you an acknowledgement each time it mails a message from this "
                        "account? (Default: yes)"},
        {chkNymComm[1], "Should the nym-server sign your outgoing messages with it's own public key? (Default: no)"},
        {chkNymComm[2], "Should the nym-server encrypt your incoming mail with your public key before remailing it "
                        "to you? (Default: yes)"},
        {chkNymComm[3], "Should the nym-server split messages into 10K uniform-sized pieces? (Default: no)"},
        {chkNymComm[4], "Should the nym-server display your public key when someone fingers this account? "
                        "(Default: no)"},
        {chkNymComm[5], "Should messages which do not include your address in the To/CC headers be discarded? "
                        "(Default: no)"},
        {chkNymComm[6], "Leave unchecked.  Uncheck this box to re-enable your account when it has been disabled. "
                        "(Default: no)"},
        {chkReplyBlock, "Submit a new reply block for this account?  (Required for account creation)"},
        {cboBlock, "Select a reply block to edit"},
        {chkActive, "IMPORTANT: To include this reply-block, press this button in.  To disable it's addition, "
                    "leave it out."},
        {txtComment, "Add any comments here - this field has no effect"},
        {txtProb, "Add a probability variable and value for this reply-block here (Optional)"},
        {cboRemailer, "Select a remailer to add to this reply-block's chain"},
        {cmdAdd, "Click here to add the remailer to left to this reply-block's chain"},
        {cmdSet, "Select a remailer in the green box, update the setting, then click here to apply the changes"},
        {cmdRemove, "Select a remailer in the green box, then click here to remove it from this reply-block's "
                    "chain"},
        {cmdClear, "Click here to clear this reply-block's remailer chain"},
        {cboLatent, "Select an optional latency for this remailer before pressing Add"},
        {cboHd, "Add an additonal remailer header here"},
        {txtPass, "Select an optional conventional passphrase for this remailer before pressing Add"},
        {cmdRandom, "Click here to add a random 128 bit passphrase"},
        {lstRemailers, "This reply-block's remailers  Click here to select a remailer"},
        {cboToHead, "Select a final remailer header  (Required)"},
        {cboTo, "Specify a final email address (or mail2news gateway or newsgroup) where mail should be sent"},
        {cboXHead[0], "Select an additional final header"},
        {txtXHead[0], "Specify the additional header's value here"},
        {txtXXHead[0], "Specify an additional header and value here, example  X-Header: My Reply Block"},
        {cmdStats, "Open the remailer statistics book"},
        {cmdLoadBook, "Load a Nym Book into this window"},
        {cmdSaveBook, "Save this book"},
        {cmdSaveAsBook, "Save this book as..."},
        {cmdSaveCloseBook, "Save book and close window"},
        {cmdClose, "Close window"},
        {chkReplay, "Save a replay file when running"},
        {chkMin, "Minimize run window"},
        {chkDiag, "Enable diagnostic mode when running"},
        {barStat, "Click here for status"},
        {cmdRun, "Create nym configuration request Message Book"},
        {cmdAndOpen, "Create nym configuration request Message Book and open it"},
        {cmdFindKey, "Select Nym Account Key"},
        {cmdUpdate, "Update Nym Accounts Registry for this account"},
    };
    for (const auto &[widget, tip] : tips)
        widget->setToolTip(QString::fromUtf8(tip));
    // The second header row has the same role, so it takes the first row's tips rather than texts
    // of its own.
    cboXHead[1]->setToolTip(cboXHead[0]->toolTip());
    txtXHead[1]->setToolTip(txtXHead[0]->toolTip());
    txtXXHead[1]->setToolTip(txtXXHead[0]->toolTip());
}

QString frmNBook0::channelText() const
{
    // For the editable From combo, currentText is the typed text, so the channel follows what the
    // user has entered.
    return cboFrom->currentText();
}

void frmNBook0::setChannelText(const QString &text)
{
    // setEditText changes the text without picking a list item, so editTextChanged reaches
    // cboFrom_Change but activated does not fire.
    cboFrom->setEditText(text);
}

int frmNBook0::slot() const
{
    // Tag is read as a whole number and checked against NymBookPaths. A negative or too large
    // value gives slot 0; for example, Tag 3 with two paths gives 0.
    const long long n = vbValInt(Tag);
    return n >= 0 && n < static_cast<long long>(shared().NymBookPaths.size()) ? static_cast<int>(n) : 0;
}

QString frmNBook0::bookPath() const
{
    // When Tag is bad this is slot 0's path, so the index never leaves the table.
    return shared().NymBookPaths[slot()];
}

QString frmNBook0::statusText() const
{
    return barText->text();
}

void frmNBook0::setStatusText(const QString &text)
{
    barText->setText(text);
}

bool frmNBook0::event(QEvent *e)
{
    // Every showing initialises a window whose caption is empty; the first
    // one goes through the forms runtime.
    if ((e->type() == QEvent::Show || e->type() == QEvent::WindowActivate) && wasActivated())
        QTimer::singleShot(0, this, [this] {
            // The call runs from a zero-delay timer after this event is done. By then the window
            // may have been unloaded, and in that case it does nothing.
            if (!isUnloaded())
                Form_Activate();
        });
    // The base class always gets the event, whether or not Form_Activate was queued.
    return Form<QMainWindow>::event(e);
}

void frmNBook0::focusSink()
{
    // The 1x1 box gives the window a focus target that shows almost nothing.
    chkNull->setFocus();
}

} // namespace morvel
