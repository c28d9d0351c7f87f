// The retrieval options dialog (see frm_ret_opts.h).
#include "frm_ret_opts.h"

#include "dialog_parts.h"
#include "dialogs.h"
#include "folder_helpers.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace morvel {

namespace {
// Typing limit of the inbox path box and the five decryption path boxes, txtRet 1 to 6; the size
// box, txtRet 7, takes 6 characters instead.
constexpr int PathLimit = 4096; // the system's path length
// Captions of the sixteen decryption switches in order: entry i labels chkRet[i], and the grid
// below puts it in row i % 8, column i / 8, so entry 13 lands in row 5 of the second column.
const char *const kSwitches[16] = {
    "Run Decrypt Minimized",
    "Smart Scan",
    "Prompt User for Unknown Conv Passphrases",
    "Prompt User for Unknown Key Passphrases",
    "Auto-Decrypt New Email",
    "Auto-Decrypt Only PGP Messages",
    "Decrypt/Decode Binary Attachments",
    "Decode MIME Attachments",
    "Decode UUE Attachments",
    "Assemble FixedSize Messages",
    "Include FixedSize Parts in Output",
    "Delete Input File",
    "Overwrite Output File",
    "UNIX",
    "Wipe Temporary Files  (slower)",
    "Attempt to Decrypt DSS/DH",
};
} // namespace

frmRetOpts::frmRetOpts()
    : SSTab1(new QTabWidget(this))
    , txtSearch(new MultiLineBox(this))
    , txtAlias(new MultiLineBox(this))
    , Frame1(new QGroupBox(this))
    , cmdUpdate(dialogButton(QStringLiteral("&Update"), this))
    , cmdCancel(dialogButton(QStringLiteral("&Cancel"), this))
{
    setWindowTitle(QStringLiteral("Retrieval Options"));
    // The two tab pages start without a parent; addTab below hands them to SSTab1, which then owns
    // them.
    auto *retrieval = new QWidget;
    auto *decryption = new QWidget;
    optRet[0] = new QRadioButton(QStringLiteral("Retrieve All Messages"), retrieval);
    optRet[1] = new QRadioButton(QStringLiteral("Retrieve Only PGP Messages"), retrieval);
    optRet[2] = new QRadioButton(
        QStringLiteral("Retrieve Only Messages Containing: (Each search text on different line)"), retrieval);
    // The destination buttons sit inside Frame1, which is later moved onto the decryption page.
    optRet[3] = new QRadioButton(QStringLiteral("To Inbox"), Frame1);
    optRet[4] = new QRadioButton(QStringLiteral("To Output File"), Frame1);
    // Two groups, each of which may show no choice at all.
    for (auto [first, last] : {std::pair{0, 2}, std::pair{3, 4}}) {
        // Each group is owned by the dialog and uses the array index as button id, so buttons 0 to
        // 2 form one exclusive group and 3 to 4 the other; setControls finds a button's group
        // through group().
        auto *group = new QButtonGroup(this);
        for (int i = first; i <= last; ++i)
            group->addButton(optRet[i], i);
    }
    // txtSearch and txtAlias were created with the dialog as parent and are moved onto the
    // retrieval page, where they are laid out.
    txtSearch->setParent(retrieval);
    txtSearch->MaxLength = 4096;
    txtSearch->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtSearch->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtAlias->setParent(retrieval);
    txtAlias->MaxLength = 15000;
    txtAlias->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Slot 0 of txtRet stays empty because txtSearch stands for it; boxes 1 and 7 go on the
    // retrieval page and 2 to 6 on the decryption page, so i = 3 gets the decryption page and the
    // 4096 limit.
    for (int i = 1; i <= 7; ++i) {
        txtRet[i] = new QLineEdit(i <= 1 || i == 7 ? retrieval : decryption);
        setTypingLimit(txtRet[i], i == 7 ? 6 : PathLimit);
    }
    // Wide enough for seven nines plus a 12-pixel margin, a little more than the six characters
    // the box accepts.
    txtRet[7]->setFixedWidth(txtRet[7]->fontMetrics().horizontalAdvance(QStringLiteral("9999999")) + 12);
    for (int i = 0; i < 16; ++i)
        chkRet[i] = new QCheckBox(QString::fromLatin1(kSwitches[i]), decryption);

    auto *r = new QVBoxLayout(retrieval);
    r->addWidget(optRet[0]);
    r->addWidget(optRet[1]);
    r->addWidget(optRet[2]);
    // Stretch factor 1 here and on txtAlias lets the two multi-line boxes share any extra height
    // of the page.
    r->addWidget(txtSearch, 1);
    auto *size = new QHBoxLayout;
    size->addWidget(new QLabel(QStringLiteral("Do not retrieve messages larger than"), retrieval));
    size->addWidget(txtRet[7]);
    size->addWidget(new QLabel(QStringLiteral("K  (Leave blank for all)"), retrieval));
    size->addStretch();
    r->addLayout(size);
    r->addWidget(new QLabel(QStringLiteral("Inbox Path:"), retrieval));
    r->addWidget(txtRet[1]);
    r->addWidget(new QLabel(QStringLiteral("Aliases:"), retrieval));
    r->addWidget(txtAlias, 1);

    auto *frame = new QHBoxLayout(Frame1);
    frame->addWidget(optRet[3]);
    frame->addWidget(optRet[4]);
    frame->addStretch();
    Frame1->setParent(decryption);
    auto *d = new QVBoxLayout(decryption);
    d->addWidget(Frame1);
    auto *paths = new QFormLayout;
    paths->addRow(QStringLiteral("Attach Path:"), txtRet[2]);
    paths->addRow(QStringLiteral("Input File:"), txtRet[3]);
    paths->addRow(QStringLiteral("Output File:"), txtRet[4]);
    paths->addRow(QStringLiteral("Work Path:"), txtRet[5]);
    paths->addRow(QStringLiteral("PGP:"), txtRet[6]);
    d->addLayout(paths);
    auto *switches = new QGridLayout;
    for (int i = 0; i < 16; ++i)
        switches->addWidget(chkRet[i], i % 8, i / 8);
    d->addLayout(switches);
    d->addStretch();

    SSTab1->addTab(retrieval, QStringLiteral("Retrieval"));
    SSTab1->addTab(decryption, QStringLiteral("Decryption"));
    layOutTabsAndButtons(this, SSTab1, cmdUpdate, cmdCancel);
    resize(600, 560);

    connect(cmdUpdate, &QPushButton::clicked, this, [this] { cmdUpdate_click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
}

void frmRetOpts::Form_Load()
{
    setControls(retrievalControls(shared()));
}

// Reads every control into a RetrievalControls, the reverse of setControls: txtSearch fills slot 0
// of txtRet and the line boxes fill slots 1 to 7.
RetrievalControls frmRetOpts::controls() const
{
    RetrievalControls c;
    c.txtRet[0] = txtSearch->Text();
    for (int i = 1; i <= 7; ++i)
        c.txtRet[i] = txtRet[i]->text();
    for (int i = 0; i < 5; ++i)
        c.optRet[i] = optRet[i]->isChecked();
    for (int i = 0; i < 16; ++i)
        c.chkRet[i] = checkValue(chkRet[i]);
    c.txtAlias = txtAlias->Text();
    return c;
}

void frmRetOpts::setControls(const RetrievalControls &c)
{
    txtSearch->setText(c.txtRet[0]);
    for (int i = 1; i <= 7; ++i)
        fillLineBox(txtRet[i], c.txtRet[i]);
    // Exclusivity is lifted around setChecked because an exclusive group ignores unchecking its
    // checked button, which would keep a stale choice when c clears a whole group.
    for (int i = 0; i < 5; ++i) {
        QButtonGroup *group = optRet[i]->group();
        // A group shows no choice only while it is not exclusive.
        group->setExclusive(false);
        optRet[i]->setChecked(c.optRet[i]);
        group->setExclusive(true);
    }
    for (int i = 0; i < 16; ++i)
        setCheckValue(chkRet[i], c.chkRet[i]);
    txtAlias->setText(c.txtAlias);
}

// Checks run in order, and the first failure shows its message and returns with the dialog still
// open: a running retrieval, then a blank line in the aliases, then the paths of boxes 1 to 5,
// where any CheckDOSPath result other than -1 stops; the PGP box and the size box are not checked.
void frmRetOpts::cmdUpdate_click()
{
    SharedState &s = shared();
    if (s.RetrievalRunning) {
        MsgBox(QStringLiteral("You cannot update this information while a mail retrieval is in progress."),
               vbExclamation | vbOKOnly, QStringLiteral("Unable to Update"));
        return;
    }
    const RetrievalControls c = controls();
    if (aliasTextHasBlankLine(c.txtAlias)) {
        MsgBox(QStringLiteral("The Aliases field cannot contain blank lines."), vbCritical | vbOKOnly,
               QStringLiteral("Unable to Update"));
        return;
    }
    for (int i = 1; i <= 5; ++i)
        if (CheckDOSPath(c.txtRet[i], vbCritical | vbOKOnly) != -1)
            return;
    // Only after every check passes are the values written to the shared state and the dialog
    // unloaded.
    storeRetrievalControls(c, s);
    unload();
}

// Discards the edits, since nothing is stored; Esc also reaches here through reject.
void frmRetOpts::cmdCancel_Click()
{
    unload();
}

} // namespace morvel
