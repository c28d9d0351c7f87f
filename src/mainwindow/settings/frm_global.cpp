// The global settings dialog (see frm_global.h).
#include "frm_global.h"

#include "dialog_parts.h"
#include "dialogs.h"
#include "editable_combo.h"
#include "folder_helpers.h"
#include "statistics_sources.h"
#include "text_boxes.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace morvel {

namespace {
// Typing limit for every path box created below.
constexpr int PathLimit = 4096; // the system's path length
} // namespace

frmGlobal::frmGlobal()
    : SSTab1(new QTabWidget(this))
    , cboFontSize(new QComboBox(this))
    , chkTool(new QCheckBox(QStringLiteral("Tool Tips  (Positive change on next startup)"), this))
    , cmdUpdate(dialogButton(QStringLiteral("&Update"), this))
    , cmdCancel(dialogButton(QStringLiteral("&Cancel"), this))
{
    setWindowTitle(QStringLiteral("Global Settings"));
    auto *program = new QWidget;
    auto *remailers = new QWidget;
    // Only these indices get line boxes. Indices 7 to 16 stay null: 7 to 15 are edited through
    // cboURL, and 16 has no control.
    for (int i : {0, 1, 2, 3, 4, 17, 18})
        txtSet[i] = new QLineEdit(program);
    for (int i : {5, 6})
        txtSet[i] = new QLineEdit(remailers);
    // The null slots are skipped; only the created boxes get the limit.
    for (QLineEdit *box : txtSet)
        if (box)
            setTypingLimit(box, PathLimit);
    txtSet[3]->setFont(courierFont());
    txtSet[4]->setFont(courierFont());
    txtSet[4]->setToolTip(QStringLiteral("The command used to run PGP in DOS"));
    // chkTool and cboFontSize are created with the dialog as parent and moved onto the Program
    // page here.
    chkTool->setParent(program);
    cboFontSize->setParent(program);
    cboFontSize->addItems(FontSizeEntries);
    // Each of the nine combos gets its own source list from statisticsSources(k). Since they are
    // editable, any typed URL is kept as its current text.
    for (int k = 0; k < 9; ++k) {
        cboURL[k] = editableCombo(remailers);
        cboURL[k]->addItems(statisticsSources(k));
        cboURL[k]->setMinimumContentsLength(40);
        cboURL[k]->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    }

    auto *p = new QFormLayout(program);
    p->addRow(QStringLiteral("Message Books Directory:"), txtSet[0]);
    p->addRow(QStringLiteral("Nym Books Directory:"), txtSet[1]);
    p->addRow(QStringLiteral("Mail Queue Directory:"), txtSet[17]);
    p->addRow(QStringLiteral("Work Path:"), txtSet[2]);
    p->addRow(QStringLiteral("Wipe sensitive files in DOS with"), txtSet[3]);
    auto *pgp = new QVBoxLayout;
    pgp->addWidget(txtSet[4]);
    pgp->addWidget(new QLabel(QStringLiteral("(do not include +batchmode or +force)"), program));
    p->addRow(QStringLiteral("PGP Command:"), pgp);
    p->addRow(chkTool);
    auto *fontRow = new QHBoxLayout;
    fontRow->addWidget(cboFontSize);
    fontRow->addStretch();
    // The text passed to addRow has one "&" where the literal has "&&".
    p->addRow(QStringLiteral("Font Size (Addresses && Stats):").replace(QStringLiteral("&&"), QStringLiteral("&")),
              fontRow);
    auto *stats = new QHBoxLayout;
    // Wide enough for five digits plus a small margin.
    txtSet[18]->setFixedWidth(txtSet[18]->fontMetrics().horizontalAdvance(QStringLiteral("99999")) + 12);
    stats->addWidget(txtSet[18]);
    stats->addWidget(new QLabel(QStringLiteral("hours  (Leave blank for never)"), program));
    stats->addStretch();
    p->addRow(QStringLiteral("Auto-Update Stats every"), stats);

    auto *r = new QGridLayout(remailers);
    int row = 0;
    // Each label spans both grid columns and moves to the next row, like the boxes added between
    // the labels.
    auto label = [&](const QString &text) { r->addWidget(new QLabel(text, remailers), row++, 0, 1, 2); };
    label(QStringLiteral("Mixmaster Path:"));
    r->addWidget(txtSet[6], row++, 0, 1, 2);
    label(QStringLiteral("Corvix URL:"));
    r->addWidget(txtSet[5], row++, 0, 1, 2);
    label(QStringLiteral("Cypherpunk Statistics URLs:"));
    for (int k = 0; k < 3; ++k)
        r->addWidget(cboURL[k], row++, 0, 1, 2);
    label(QStringLiteral("Mixmaster Statistics URLs:"));
    for (int k = 3; k < 6; ++k)
        r->addWidget(cboURL[k], row++, 0, 1, 2);
    label(QStringLiteral("Mixmaster type2.list URL:"));
    r->addWidget(cboURL[6], row++, 0, 1, 2);
    label(QStringLiteral("Mixmaster pubring.mix URL:"));
    r->addWidget(cboURL[7], row++, 0, 1, 2);
    label(QStringLiteral("Cypherpunk Keys URL:"));
    r->addWidget(cboURL[8], row++, 0, 1, 2);
    // The stretch row after the last combo keeps the contents at the top of the page.
    r->setRowStretch(row, 1);

    SSTab1->addTab(program, QStringLiteral("Program"));
    SSTab1->addTab(remailers, QStringLiteral("Remailers"));
    layOutTabsAndButtons(this, SSTab1, cmdUpdate, cmdCancel);
    // Width is fixed at 560; the height comes from what the layout asks for.
    resize(560, sizeHint().height());

    connect(cmdUpdate, &QPushButton::clicked, this, [this] { cmdUpdate_click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
}

void frmGlobal::Form_Load()
{
    setWindowTitle(globalLoadCaption(shared().UserDataPath));
}

// Settings 7 to 15 come from cboURL[i - 7]. Others come from their line box where one exists, so
// text[16] stays empty.
GlobalControls frmGlobal::controls() const
{
    GlobalControls c;
    for (int i = 0; i <= 18; ++i) {
        if (i >= 7 && i <= 15)
            c.text[i] = cboURL[i - 7]->currentText();
        else if (txtSet[i])
            c.text[i] = txtSet[i]->text();
    }
    // The font size is kept as a list position in FontSizeEntries, not as the shown text.
    c.fontSize = cboFontSize->currentIndex();
    c.toolTips = chkTool->isChecked() ? 1 : 0;
    return c;
}

// Mirror of controls(): the same index mapping, with null slots skipped.
void frmGlobal::setControls(const GlobalControls &c)
{
    for (int i = 0; i <= 18; ++i) {
        if (i >= 7 && i <= 15)
            cboURL[i - 7]->setCurrentText(c.text[i]);
        else if (txtSet[i])
            fillLineBox(txtSet[i], c.text[i]);
    }
    cboFontSize->setCurrentIndex(c.fontSize);
    chkTool->setChecked(c.toolTips != 0);
}

// The three folder boxes 0 to 2 are checked in order. The first result other than -1 stops Update
// and leaves the dialog open, with DialogOK unset.
void frmGlobal::cmdUpdate_click()
{
    for (int i = 0; i <= 2; ++i)
        if (CheckDOSPath(txtSet[i]->text(), vbCritical | vbOKOnly) != -1)
            return;
    // DialogOK is set before hide(), so the caller that showed the dialog modally can tell Update
    // from Cancel and read controls() afterwards.
    shared().DialogOK = true;
    hide();
}

// Cancel and Esc unload the dialog without setting DialogOK.
void frmGlobal::cmdCancel_Click()
{
    unload();
}

} // namespace morvel
