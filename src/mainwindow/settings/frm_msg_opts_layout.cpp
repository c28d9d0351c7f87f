// The book options dialog's controls and their places (see frm_msg_opts.h).
#include "frm_msg_opts.h"

#include "dialog_parts.h"

#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace morvel {

namespace {
// Used for the signature, the remailer lists and every A and B list box. The scroll bar stays
// visible even when the box is short.
MultiLineBox *listBox(QWidget *parent)
{
    auto *box = new MultiLineBox(parent);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    return box;
}

// A label above its box.
QVBoxLayout *labelled(const QString &label, QWidget *box, QWidget *parent)
{
    // Stretch 1 lets the box, not the label, take the extra height.
    auto *column = new QVBoxLayout;
    column->addWidget(new QLabel(label, parent));
    column->addWidget(box, 1);
    return column;
}

// The hidden box still exists, so txtNymOpts[1] can be read and filled like the others.
// NymOptions[1] passes through it unchanged.
QLineEdit *defunctBox(QWidget *parent)
{
    auto *box = new QLineEdit(QStringLiteral("Defunct"), parent);
    box->setVisible(false);
    return box;
}
} // namespace

// The tab builders create chkMsg, cmdFont, txtAuto, txtRemList and the list boxes. They must run
// before the connect loops below, which read those arrays.
frmMsgOpts::frmMsgOpts()
    : tabMsgOpts(new QTabWidget(this))
    , lblFont(new QLabel(this))
    , txtQuote(new QLineEdit(this))
    , txtSig(listBox(this))
    , chkAuto(new QCheckBox(QStringLiteral("Obey Feature Limitations (L, C, and D)"), this))
    , cboAuto(new QComboBox(this))
    , cmdUpdate(dialogButton(QStringLiteral("Update"), this))
    , cmdCancel(dialogButton(QStringLiteral("Cancel"), this))
{
    setWindowTitle(QStringLiteral("Book Options"));
    auto *options = new QWidget;
    auto *autoPage = new QWidget;
    auto *aLists = new QWidget;
    auto *bLists = new QWidget;
    createOptionsTab(options);
    createAutoTab(autoPage);
    createListTabs(aLists, bLists);
    // The "&" in each caption gives the tab an Alt access key.
    tabMsgOpts->addTab(options, QStringLiteral("&Options"));
    tabMsgOpts->addTab(autoPage, QStringLiteral("A&uto"));
    tabMsgOpts->addTab(aLists, QStringLiteral("&A Lists"));
    tabMsgOpts->addTab(bLists, QStringLiteral("&B Lists"));

    layOutTabsAndButtons(this, tabMsgOpts, cmdUpdate, cmdCancel);
    resize(640, 560);

    // stateChanged also fires when setControls fills the boxes, which is why LoadingOptions
    // exists. The null chkMsg[7] is skipped.
    for (int i = 0; i <= 12; ++i)
        if (chkMsg[i])
            connect(chkMsg[i], &QCheckBox::stateChanged, this, [this, i] { chkMsg_Click(i); });
    // Button 0 is Change Font and button 1 is Default Font, matching cmdFont_Click.
    for (int i = 0; i < 2; ++i)
        connect(cmdFont[i], &QPushButton::clicked, this, [this, i] { cmdFont_Click(i); });
    // textChanged also fires for fillLineBox in setControls, so loaded quote characters pass
    // through quoteCharacter too.
    connect(txtQuote, &QLineEdit::textChanged, this, [this] { txtQuote_Change(); });
    connect(cmdUpdate, &QPushButton::clicked, this, [this] { cmdUpdate_click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
}

void frmMsgOpts::createOptionsTab(QWidget *page)
{
    // Each pair ties a chkMsg index to its caption, in display order. Box 12 is shown fourth, and
    // 7 has no box.
    static const std::pair<int, const char *> kLeft[] = {
        {0, "Enable Tools Tips"},       {1, "Zero Remailer Warnings"},
        {2, "Auto-Click On Remailer"},  {12, "Double-Click Opens Full Text"},
        {3, "Confirm Book Overwrite"},  {4, "Confirm Text Overwrite"},
        {5, "Confirm Clear Book"},      {6, "Confirm Clear Text/Reply-Block"},
        {8, "Alter PGP Time-stamp"},
    };
    // Boxes 9 to 11 belong to the nym book column.
    static const std::pair<int, const char *> kRight[] = {
        {9, "Enable ToolTips"},
        {10, "Query Update Registry On Run"},
        {11, "Wipe Temporary Files (slower)"},
    };
    auto *left = new QVBoxLayout;
    for (const auto &[index, caption] : kLeft) {
        chkMsg[index] = new QCheckBox(QString::fromLatin1(caption), page);
        left->addWidget(chkMsg[index]);
    }
    left->addWidget(new QLabel(QStringLiteral("Quote Message in Reply:"), page));
    // The buttons are shown as Always, Never, Prompt, while their indices, stored in Options[7],
    // are 1, 2 and 0.
    optQuote[1] = new QRadioButton(QStringLiteral("Always"), page);
    optQuote[2] = new QRadioButton(QStringLiteral("Never"), page);
    optQuote[0] = new QRadioButton(QStringLiteral("Prompt"), page);
    auto *quoteRow = new QHBoxLayout;
    for (int i : {1, 2, 0})
        quoteRow->addWidget(optQuote[i]);
    quoteRow->addStretch();
    left->addLayout(quoteRow);
    left->addWidget(new QLabel(QStringLiteral("Text Font:"), page));
    // lblFont, txtQuote and txtSig are created with the dialog as parent and moved onto this page.
    lblFont->setParent(page);
    lblFont->setFrameShape(QFrame::Panel);
    lblFont->setFrameShadow(QFrame::Sunken);
    left->addWidget(lblFont);
    // Default Font sits left of Change Font in the row.
    cmdFont[1] = dialogButton(QStringLiteral("Default Font"), page);
    cmdFont[0] = dialogButton(QStringLiteral("Change Font"), page);
    auto *fontRow = new QHBoxLayout;
    fontRow->addWidget(cmdFont[1]);
    fontRow->addWidget(cmdFont[0]);
    fontRow->addStretch();
    left->addLayout(fontRow);
    auto *quoteCharRow = new QHBoxLayout;
    quoteCharRow->addWidget(new QLabel(QStringLiteral("Quote Character:"), page));
    txtQuote->setParent(page);
    // Room for about three wide characters, though quoteCharacter keeps just one.
    txtQuote->setFixedWidth(txtQuote->fontMetrics().horizontalAdvance(QStringLiteral("WWW")) + 8);
    quoteCharRow->addWidget(txtQuote);
    quoteCharRow->addStretch();
    left->addLayout(quoteCharRow);
    left->addWidget(new QLabel(QStringLiteral("Signature:"), page));
    txtSig->setParent(page);
    left->addWidget(txtSig, 1);

    auto *right = new QVBoxLayout;
    auto *title = new QLabel(QStringLiteral("Nym Book Options:"), page);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    right->addWidget(title);
    for (const auto &[index, caption] : kRight) {
        chkMsg[index] = new QCheckBox(QString::fromLatin1(caption), page);
        right->addWidget(chkMsg[index]);
    }
    // Slot 1 is filled by the hidden box so the three-slot loops over txtNymOpts still see a
    // widget.
    txtNymOpts[0] = new QLineEdit(page);
    txtNymOpts[1] = defunctBox(page);
    txtNymOpts[2] = new QLineEdit(page);
    right->addWidget(new QLabel(QStringLiteral("Nym Book Workpath (optional):"), page));
    right->addWidget(txtNymOpts[0]);
    right->addWidget(new QLabel(QStringLiteral("Path to DEC.INI (optional):"), page));
    right->addWidget(txtNymOpts[2]);
    right->addStretch();

    auto *line = new QFrame(page);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    // Two equally stretched columns with a sunken vertical line between them.
    auto *columns = new QHBoxLayout(page);
    columns->addLayout(left, 1);
    columns->addWidget(line);
    columns->addLayout(right, 1);
}

void frmMsgOpts::createAutoTab(QWidget *page)
{
    auto *v = new QVBoxLayout(page);
    v->addWidget(new QLabel(QStringLiteral("These settings affect what remailers may be chosen as AUTO remailers."),
                            page));
    auto *form = new QFormLayout;
    // Typing limits per box: 3 for uptime (up to "100"), 5 for "HH:MM" latency and 3 for distance.
    const int limits[3] = {3, 5, 3};
    const char *const labels[3] = {"Minimum Uptime %:", "Maximum Latency (HH:MM):", "Minimum Distance:"};
    for (int i = 0; i < 3; ++i) {
        txtAuto[i] = new QLineEdit(page);
        txtAuto[i]->setFont(courierFont());
        setTypingLimit(txtAuto[i], limits[i]);
        // Every box has the same width, seven digits wide, whatever its typing limit.
        txtAuto[i]->setFixedWidth(txtAuto[i]->fontMetrics().horizontalAdvance(QStringLiteral("8888888")) + 8);
        form->addRow(QString::fromLatin1(labels[i]), txtAuto[i]);
    }
    v->addLayout(form);
    chkAuto->setParent(page);
    v->addWidget(chkAuto);
    // Box 0 is the never-choose list. Box 1 is placed below cboAuto, which sets how box 1 is used.
    txtRemList[0] = listBox(page);
    txtRemList[1] = listBox(page);
    for (MultiLineBox *box : txtRemList)
        box->setFont(courierFont());
    v->addWidget(new QLabel(
        QStringLiteral("Never choose the following remailers: (Enter name or address, one per line.)"), page));
    v->addWidget(txtRemList[0], 1);
    cboAuto->setParent(page);
    // The box's positions match the mode values stored in AutoOpts[4].
    cboAuto->addItems(AutoModeEntries);
    v->addWidget(cboAuto);
    v->addWidget(txtRemList[1], 1);
}

void frmMsgOpts::createListTabs(QWidget *aLists, QWidget *bLists)
{
    // All boxes start on the A page; message boxes 4 to 8 are then moved to the B page.
    for (auto &box : txtMsgList)
        box = listBox(aLists);
    for (auto &box : txtWorkList)
        box = listBox(bLists);
    for (int i : {4, 5, 6, 7, 8})
        txtMsgList[i]->setParent(bLists);
    // Hidden boxes still take part in controls() and setControls, so their rows are written back
    // unchanged.
    for (int k : {2, 3, 6})
        txtWorkList[k]->setVisible(false); // no longer used, kept as they come

    // The A page holds message boxes 0 to 3, 9 and 10, in pairs side by side.
    auto *a = new QGridLayout(aLists);
    a->addLayout(labelled(QStringLiteral("Header 1 (Newsgroups:)"), txtMsgList[0], aLists), 0, 0);
    a->addLayout(labelled(QStringLiteral("Header 1 Value: (Newsgroups)"), txtMsgList[1], aLists), 0, 1);
    a->addLayout(labelled(QStringLiteral("Header 2 (References:)"), txtMsgList[2], aLists), 1, 0);
    a->addLayout(labelled(QStringLiteral("Header 2 Value: (References)"), txtMsgList[3], aLists), 1, 1);
    a->addLayout(labelled(QStringLiteral("Encrypt To:"), txtMsgList[9], aLists), 2, 0);
    a->addLayout(labelled(QStringLiteral("Sign:"), txtMsgList[10], aLists), 2, 1);

    auto *b = new QGridLayout(bLists);
    // The nym command box spans both columns of the B page.
    b->addLayout(labelled(QStringLiteral("Nym-Commands:"), txtMsgList[4], bLists), 0, 0, 1, 2);
    b->addLayout(labelled(QStringLiteral("Remailer Header 1 (Latent-Time:)"), txtMsgList[5], bLists), 1, 0);
    b->addLayout(labelled(QStringLiteral("Value:"), txtMsgList[6], bLists), 1, 1);
    b->addLayout(labelled(QStringLiteral("Remailer Header 2 (Cutmarks:)"), txtMsgList[7], bLists), 2, 0);
    b->addLayout(labelled(QStringLiteral("Value:"), txtMsgList[8], bLists), 2, 1);
    b->addLayout(labelled(QStringLiteral("Message Archive Files:"), txtWorkList[4], bLists), 3, 0);
    b->addLayout(labelled(QStringLiteral("Encrypt Archive To:"), txtWorkList[5], bLists), 3, 1);
    // Work paths (box 1) sit on the left and mail paths (box 0) on the right.
    b->addLayout(labelled(QStringLiteral("Work Paths:"), txtWorkList[1], bLists), 4, 0);
    b->addLayout(labelled(QStringLiteral("Mail Paths:"), txtWorkList[0], bLists), 4, 1);
}

} // namespace morvel
