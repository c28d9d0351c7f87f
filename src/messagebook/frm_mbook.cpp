// The book window's controls and their layout.
#include "frm_mbook.h"

#include "editable_combo.h"
#include "elided_label.h"
#include "fixed_font.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QVBoxLayout>

namespace morvel {

namespace {
// The label is owned by its parent widget.
QLabel *label(const QString &text, QWidget *parent)
{
    return new QLabel(text, parent);
}
} // namespace

// The build calls create the widgets that the connections below use. They must run after outer
// exists, because buildBottomRow adds its row to central's layout.
frmMBook::frmMBook()
{
    auto *central = new QWidget(this);
    setCentralWidget(central);
    auto *outer = new QVBoxLayout(central);
    // No bottom margin, so the bottom row sits close to the status bar.
    outer->setContentsMargins(4, 4, 4, 0);

    auto *tabRow = new QHBoxLayout;
    tabMB = new QTabBar(central);
    tabMB->addTab(QStringLiteral("Messa&ge"));
    tabMB->addTab(QStringLiteral("E&xtra"));
    tabMB->addTab(QStringLiteral("Fu&ll Text"));
    tabRow->addWidget(tabMB);
    // One dark-red label per entry of lblPlus, placed after the tabs. They start empty.
    for (QLabel *&plus : lblPlus) {
        plus = new QLabel(central);
        plus->setStyleSheet(QStringLiteral("color: #800000"));
        tabRow->addWidget(plus);
    }
    tabRow->addStretch();
    outer->addLayout(tabRow);

    // Only two pages are added for three tabs. tabMB_Click, run on currentChanged, decides what
    // each tab shows.
    panels = new QStackedWidget(central);
    BFrame[0] = new QWidget(panels);
    BFrame[1] = new QWidget(panels);
    panels->addWidget(BFrame[0]);
    panels->addWidget(BFrame[1]);
    outer->addWidget(panels, 1);
    // The message panel must be built first, because it creates cboEncrypt[1] and cboSign[1],
    // which buildExtraPanel then places in its grid.
    buildMessagePanel();
    buildExtraPanel();
    buildBottomRow(central);
    buildMenus();
    buildBookCommands();
    buildWindowControls();
    buildAttachMenu();

    barStat = new ClickableStatusBar;
    setStatusBar(barStat);

    connect(tabMB, &QTabBar::currentChanged, this, [this] { tabMB_Click(); });
    connect(cboRemailer, &QComboBox::editTextChanged, this, [this] { cboRemailer_Change(); });
    connect(chkMix, &QCheckBox::toggled, this, [this] { chkMix_Click(); });
    connect(chkQue, &QCheckBox::toggled, this, [this] { chkQue_Click(); });
    // Each radio button passes its own index 0 to 2, the same number as its id in the button
    // group.
    for (int i = 0; i < 3; ++i)
        connect(optArchive[i], &QRadioButton::clicked, this, [this, i] { optArchive_Click(i); });
    connect(cmdWorkDefault, &QPushButton::clicked, this, [this] { cmdWorkDefault_Click(); });
    connect(cmdArchiveBrowse, &QPushButton::clicked, this, [this] { cmdArchiveBrowse_Click(); });
    // The text box's events arrive through callback members that are set directly, not through
    // signals.
    txtMessage->Click = [this] { txtMessage_Click(); };
    txtMessage->KeyDown = [this](int &code, int shift) { txtMessage_KeyDown(code, shift); };
    txtMessage->DblClick = [this] { txtMessage_DblClick(); };
    // A repeating timer. It is not started here.
    tmrWait.setSingleShot(false);
    connect(&tmrWait, &QTimer::timeout, this, [this] { tmrWait_Timer(); });
    barStat->clicked = [this] { barStat_click(); };
    buildTextTools();
    // The bottom row's buttons may shrink to their captions, so that the
    // whole row fits a small screen.
    for (QPushButton *b : central->findChildren<QPushButton *>(Qt::FindDirectChildrenOnly))
        b->setMinimumWidth(b->fontMetrics().horizontalAdvance(QString(b->text()).remove(u'&')) + 16);
    resize(640, 560);
}

frmMBook::~frmMBook() = default;

void frmMBook::buildMessagePanel()
{
    // Grid rows: 0 to 2 hold the addresses, 3 From and N-C, 4 Subject, 5 and 6 the custom headers,
    // 7 the remailer and Mix row, 8 and 9 the remailer headers, and 10 the chain list. Columns 1
    // and 3 take the spare width.
    QWidget *panel = BFrame[0];
    auto *v = new QVBoxLayout(panel);
    v->setContentsMargins(2, 2, 2, 2);

    messageTop = new QWidget(panel);
    auto *g = new QGridLayout(messageTop);
    g->setContentsMargins(0, 0, 0, 0);
    const char *toLabels[] = {"To:", "CC:", "Bcc:"};
    for (int i = 0; i < 3; ++i) {
        cboTo[i] = editableCombo(messageTop);
        g->addWidget(label(QLatin1String(toLabels[i]), messageTop), i, 0);
        g->addWidget(cboTo[i], i, 1, 1, 3);
    }
    cboFrom = editableCombo(messageTop);
    cboNymCommand = editableCombo(messageTop);
    g->addWidget(label(QStringLiteral("From:"), messageTop), 3, 0);
    g->addWidget(cboFrom, 3, 1);
    g->addWidget(label(QStringLiteral("N-C:"), messageTop), 3, 2);
    g->addWidget(cboNymCommand, 3, 3);
    txtSubject = new QLineEdit(messageTop);
    g->addWidget(label(QStringLiteral("Subject:"), messageTop), 4, 0);
    g->addWidget(txtSubject, 4, 1, 1, 3);
    for (int i = 0; i < 2; ++i) {
        cboHeader[i] = editableCombo(messageTop);
        cboHeaderValue[i] = editableCombo(messageTop);
        g->addWidget(cboHeader[i], 5 + i, 0, 1, 2);
        g->addWidget(cboHeaderValue[i], 5 + i, 2, 1, 2);
    }

    cboRemailer = editableCombo(messageTop);
    g->addWidget(label(QStringLiteral("Remailer:"), messageTop), 7, 0);
    g->addWidget(cboRemailer, 7, 1);
    auto *mixRow = new QHBoxLayout;
    chkMix = new QCheckBox(QStringLiteral("&Mix"), messageTop);
    lblGarbage1 = label(QStringLiteral("Garbage:"), messageTop);
    cboGarbage = editableCombo(messageTop);
    // Preset garbage sizes. The combo stays editable, so other values can be typed.
    cboGarbage->addItems({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("5"),
                          QStringLiteral("7"), QStringLiteral("10"), QStringLiteral("15"), QStringLiteral("20"),
                          QStringLiteral("25"), QStringLiteral("30"), QStringLiteral("50")});
    cboGarbage->setMinimumContentsLength(4);
    lblGarbage2 = label(QStringLiteral("K"), messageTop);
    txtChains = new QLineEdit(messageTop);
    txtChains->setMaximumWidth(50);
    // The chains field starts hidden.
    txtChains->hide();
    mixRow->addWidget(chkMix);
    mixRow->addWidget(lblGarbage1);
    mixRow->addWidget(cboGarbage);
    mixRow->addWidget(lblGarbage2);
    mixRow->addWidget(txtChains);
    mixRow->addStretch();
    g->addLayout(mixRow, 7, 2, 1, 2);
    for (int i = 0; i < 2; ++i) {
        cboRemHead[i] = editableCombo(messageTop);
        cboRemHead[i]->addItems({QStringLiteral("Latent-Time:"), QStringLiteral("Cutmarks:"), QStringLiteral("CC:")});
        cboRemHeadVal[i] = editableCombo(messageTop);
        g->addWidget(cboRemHead[i], 8 + i, 0, 1, 2);
        g->addWidget(cboRemHeadVal[i], 8 + i, 2, 1, 2);
    }
    // The two remailer header slots start on different presets.
    cboRemHead[0]->setEditText(QStringLiteral("Latent-Time:"));
    cboRemHead[1]->setEditText(QStringLiteral("Cutmarks:"));
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    lstRemailers = new QListWidget(messageTop);
    // A fixed-pitch font lets the padded remailer fields of the chain lines line up in columns.
    lstRemailers->setFont(fixedPitchFont());
    lstRemailers->setStyleSheet(QStringLiteral("QListWidget { background: rgb(0,128,128); color: white; }"));
    auto *chainRow = new QHBoxLayout;
    chainRow->addWidget(lstRemailers, 1);
    chainRow->addLayout(buildChainButtons(messageTop));
    g->addLayout(chainRow, 10, 0, 1, 4);
    v->addWidget(messageTop);

    txtMessage = new RichTextBox(panel);
    v->addWidget(txtMessage, 1);

    messageKeys = new QWidget(panel);
    auto *keys = new QHBoxLayout(messageKeys);
    keys->setContentsMargins(0, 0, 0, 0);
    lblEncryptText = label(QStringLiteral("Encrypt:"), messageKeys);
    lblSignText = label(QStringLiteral("Sign:"), messageKeys);
    for (int i = 0; i < 2; ++i) {
        // Slot 0 of each pair belongs to the message panel's key row. Slot 1 is parented to the
        // extra panel, where buildExtraPanel places it.
        cboEncrypt[i] = editableCombo(i == 0 ? messageKeys : BFrame[1]);
        cboSign[i] = editableCombo(i == 0 ? messageKeys : BFrame[1]);
    }
    keys->addWidget(lblEncryptText);
    keys->addWidget(cboEncrypt[0], 1);
    keys->addWidget(lblSignText);
    keys->addWidget(cboSign[0], 1);
    v->addWidget(messageKeys);
}

void frmMBook::buildExtraPanel()
{
    QWidget *panel = BFrame[1];
    auto *g = new QGridLayout(panel);
    g->setContentsMargins(2, 2, 2, 2);
    int row = 0;
    g->addWidget(label(QStringLiteral("Headers:"), panel), row++, 0);
    txtHeaders = new QPlainTextEdit(panel);
    txtHeaders->setMaximumHeight(70);
    g->addWidget(txtHeaders, row++, 0, 1, 4);

    g->addWidget(label(QStringLiteral("Attachment:"), panel), row, 0);
    txtAttach = new QLineEdit(panel);
    g->addWidget(txtAttach, row++, 1, 1, 3);
    cboEncode = new QComboBox(panel);
    cboEncode->addItems(encodingChoices());
    g->addWidget(label(QStringLiteral("Encrypt:"), panel), row, 0);
    g->addWidget(cboEncrypt[1], row, 1);
    g->addWidget(label(QStringLiteral("Sign:"), panel), row, 2);
    g->addWidget(cboSign[1], row++, 3);
    g->addWidget(label(QStringLiteral("Encode:"), panel), row, 0);
    g->addWidget(cboEncode, row++, 1);
    lstAttach = new QListWidget(panel);
    lstAttach->setMaximumHeight(70);
    g->addWidget(lstAttach, row++, 0, 1, 4);
    // The attachment buttons take the current row, and the next row follows after them.
    buildAttachButtons(g, row++);

    g->addWidget(label(QStringLiteral("Mailpath:"), panel), row, 0);
    cboMailpath = editableCombo(panel);
    g->addWidget(cboMailpath, row++, 1, 1, 3);
    // The label carries the work path: a long one is shortened, not let
    // widen the label column and squeeze the fields.
    lblWork = new ElidedLabel(QStringLiteral("Workpath:"), panel);
    g->addWidget(lblWork, row, 0);
    cboWorkWork = editableCombo(panel);
    g->addWidget(cboWorkWork, row, 1, 1, 2);
    cmdWorkDefault = new QPushButton(QStringLiteral("Default Settings"), panel);
    g->addWidget(cmdWorkDefault, row++, 3);

    chkDelMail = new QCheckBox(QStringLiteral("Delete Mail Files After Sending/Queuing"), panel);
    // Tristate, so the box holds three states instead of two.
    chkDelMail->setTristate(true);
    chkWipeBook = new QCheckBox(QStringLiteral("Wipe Book File After Run"), panel);
    chkWipeTemp = new QCheckBox(QStringLiteral("Wipe Temporary Files (slower)"), panel);
    chk8Bit = new QCheckBox(QStringLiteral("8-Bit International Text"), panel);
    g->addWidget(chkDelMail, row, 0, 1, 2);
    g->addWidget(chkWipeBook, row++, 2, 1, 2);
    g->addWidget(chkWipeTemp, row, 0, 1, 2);
    g->addWidget(chk8Bit, row++, 2, 1, 2);

    g->addWidget(label(QStringLiteral("Message Archive:"), panel), row++, 0, 1, 2);
    auto *group = new QButtonGroup(panel);
    const char *captions[] = {"Copy to Folder:", "Archive to File:", "Log to File:"};
    auto *options = new QHBoxLayout;
    for (int i = 0; i < 3; ++i) {
        optArchive[i] = new QRadioButton(QLatin1String(captions[i]), panel);
        // The group makes the three options exclusive, with ids 0 to 2.
        group->addButton(optArchive[i], i);
        options->addWidget(optArchive[i]);
    }
    options->addStretch();
    g->addLayout(options, row++, 0, 1, 4);
    cboArchiveFolder = editableCombo(panel);
    cboArchiveFile = editableCombo(panel);
    cmdArchiveBrowse = new QPushButton(QStringLiteral("Browse"), panel);
    // The folder and file combos share one cell. Only the folder combo shows at first, matching
    // option 0 being checked below.
    g->addWidget(cboArchiveFolder, row, 0, 1, 3);
    g->addWidget(cboArchiveFile, row, 0, 1, 3);
    g->addWidget(cmdArchiveBrowse, row++, 3);
    g->addWidget(label(QStringLiteral("Encrypt:"), panel), row, 0);
    cboArchiveEncrypt = editableCombo(panel);
    g->addWidget(cboArchiveEncrypt, row++, 1, 1, 3);
    g->setRowStretch(row, 1);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    optArchive[0]->setChecked(true);
    cboArchiveFile->hide();
    cmdArchiveBrowse->hide();
}

void frmMBook::buildBottomRow(QWidget *central)
{
    auto *row = new QHBoxLayout;
    chkQue = new QCheckBox(QStringLiteral("&Que"), central);
    chkReplay = new QCheckBox(QStringLiteral("Rep"), central);
    chkMin = new QCheckBox(QStringLiteral("Min"), central);
    chkDiag = new QCheckBox(QStringLiteral("Diag"), central);
    row->addWidget(chkQue);
    cmdRunBook = new QPushButton(QStringLiteral("&Run"), central);
    cmdAndSend = new QPushButton(QStringLiteral("&& Se&nd"), central);
    cmdSend = new QPushButton(QStringLiteral("Sen&d"), central);
    cmdView = new QPushButton(QStringLiteral("V&iew"), central);
    // This button saves the window's own book through SaveOwnBook.
    cmdSaveBook = new QPushButton(QStringLiteral("S"), central);
    // The book file commands' own buttons; shown once their commands exist.
    cmdSaveAsBook = new QPushButton(QStringLiteral("Save &As"), central);
    cmdLoadBook[0] = new QPushButton(QStringLiteral("&Load"), central);
    cmdLoadBook[1] = new QPushButton(QStringLiteral("Load &Template"), central);
    cmdClearBook = new QPushButton(QStringLiteral("&Clear"), central);
    // Created but left out of the row, so they take no space until shown.
    for (QPushButton *b : {cmdSaveAsBook, cmdLoadBook[0], cmdLoadBook[1], cmdClearBook})
        b->hide();
    for (QPushButton *b : {cmdRunBook, cmdAndSend, cmdSend, cmdView, cmdSaveBook})
        row->addWidget(b);
    connect(cmdRunBook, &QPushButton::clicked, this, [this] { cmdRunBook_Click(); });
    connect(cmdAndSend, &QPushButton::clicked, this, [this] { cmdAndSend_Click(); });
    connect(cmdSend, &QPushButton::clicked, this, [this] { cmdSend_Click(); });
    connect(cmdView, &QPushButton::clicked, this, [this] { cmdView_Click(); });
    connect(cmdSaveBook, &QPushButton::clicked, this, [this] { SaveOwnBook(); });
    row->addStretch();
    row->addWidget(chkReplay);
    row->addWidget(chkMin);
    row->addWidget(chkDiag);
    // This cast relies on central's layout being the QVBoxLayout the constructor created.
    static_cast<QVBoxLayout *>(central->layout())->addLayout(row);
}

void frmMBook::buildMenus()
{
    mnuFile = menuBar()->addMenu(QStringLiteral("&File"));
    QMenu *file = mnuFile;
    // Both File items run their own handlers. Closing without saving is a separate item.
    mnuSaveandClose = file->addAction(QStringLiteral("Sa&ve and Close"));
    mnuClose = file->addAction(QStringLiteral("&Close"));
    connect(mnuSaveandClose, &QAction::triggered, this, [this] { mnuSaveandClose_Click(); });
    connect(mnuClose, &QAction::triggered, this, [this] { mnuClose_Click(); });

    // The Edit and Tools menus join the menu bar with their commands.
    mnuEdit = new QMenu(QStringLiteral("&Edit"), this);
    mnuTools = new QMenu(QStringLiteral("&Tools"), this);
    mnuRun = menuBar()->addMenu(QStringLiteral("&Book"));
    QMenu *book = mnuRun;
    mnuMakeOut = book->addAction(QStringLiteral("Run Book"));
    connect(mnuMakeOut, &QAction::triggered, this, [this] { mnuMakeOut_Click(); });
    buildSendMenu(book);
    buildQueueCommands(book);
    // Shows the AutoRemailers list that parseBook keeps apart from the window's sections.
    mnuShowAUTO = book->addAction(QStringLiteral("Show AUTO Re&mailers"));
    connect(mnuShowAUTO, &QAction::triggered, this, [this] { mnuShowAUTO_Click(); });
    book->addSeparator();
    // The index of each caption is the number passed to mnuBookOpt_Click and the slot in
    // mnuBookOpt.
    const char *captions[] = {"&Auto Split Lines", "Q&ueue On Send", "Remailer &Test", "Autoname On &Load"};
    for (int i = 0; i < 4; ++i) {
        mnuBookOpt[i] = book->addAction(QLatin1String(captions[i]));
        mnuBookOpt[i]->setCheckable(true);
        QAction *item = mnuBookOpt[i];
        // The handler turns the check over itself: undo the menu's own turn.
        connect(item, &QAction::triggered, this, [this, item, i] {
            item->setChecked(!item->isChecked());
            mnuBookOpt_Click(i);
        });
    }
}

} // namespace morvel
