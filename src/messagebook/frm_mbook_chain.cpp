// The remailer chain editor of the book window: Add and Set, Remove, Clear,
// the split of the selected line into the edit fields and the Mix switch.
#include "frm_mbook.h"

#include "chain_entry.h"
#include "shared_state.h"

#include <QAbstractItemView>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace morvel {

namespace {
// Add and Set both return before changing the list once it holds this many lines, so at the limit
// even Set on an existing line is refused.
constexpr int MaxChainLines = 100; // 99 hops and the empty line

// The combo emits no signals while its edit text is set, so a field filled from code starts none
// of the handlers tied to that combo.
void setText(QComboBox *combo, const QString &text)
{
    const QSignalBlocker quiet(combo);
    combo->setEditText(text);
}
} // namespace

// Four buttons go into one column with a stretch below them. Add and Set share one handler that
// tells them apart by index 0 or 1. The caller places the returned layout.
QLayout *frmMBook::buildChainButtons(QWidget *parent)
{
    auto *column = new QVBoxLayout;
    cmdRemailerAdd[0] = new QPushButton(QStringLiteral("Add"), parent);
    cmdRemailerAdd[1] = new QPushButton(QStringLiteral("Set"), parent);
    cmdRemailerRemove = new QPushButton(QStringLiteral("Remove"), parent);
    cmdRemailerClear = new QPushButton(QStringLiteral("Clear"), parent);
    for (QPushButton *b : {cmdRemailerAdd[0], cmdRemailerAdd[1], cmdRemailerRemove, cmdRemailerClear}) {
        // The buttons never take keyboard focus; each handler sends focus back to the text through
        // FocusTextBox instead.
        b->setFocusPolicy(Qt::NoFocus);
        column->addWidget(b);
    }
    column->addStretch();
    // The choices carry statistics columns that line up in fixed pitch.
    cboRemailer->view()->setFont(lstRemailers->font());
    for (int i = 0; i < 2; ++i)
        connect(cmdRemailerAdd[i], &QPushButton::clicked, this, [this, i] { cmdRemailerAdd_Click(i); });
    connect(cmdRemailerRemove, &QPushButton::clicked, this, [this] { cmdRemailerRemove_Click(); });
    connect(cmdRemailerClear, &QPushButton::clicked, this, [this] { cmdRemailerClear_Click(); });
    // A line chosen by the user; emptying the list selects nothing and
    // leaves the edit fields alone.
    connect(lstRemailers, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            lstRemailers_Click();
    });
    // activated comes only from a choice the user makes in the list, never from setEditText, so
    // fields filled from code never add a hop.
    connect(cboRemailer, &QComboBox::activated, this, [this] { cboRemailer_Click(); });
    return column;
}

// The row is set with signals blocked and lstRemailers_Click is then called once by hand. The
// fields reload even when the row does not change, since setCurrentRow on the current row emits
// nothing, and they never load twice.
void frmMBook::selectChainLine(int row)
{
    {
        const QSignalBlocker quiet(lstRemailers);
        lstRemailers->setCurrentRow(row);
    }
    lstRemailers_Click();
}

// The remailer name and the two option name and value pairs are read as shown in the edit fields.
HopFields frmMBook::hopFields() const
{
    HopFields f;
    f.remailer = cboRemailer->currentText();
    for (int slot = 0; slot < 2; ++slot) {
        f.optionName[slot] = cboRemHead[slot]->currentText();
        f.optionValue[slot] = cboRemHeadVal[slot]->currentText();
    }
    return f;
}

// The values are written with the combos' signals blocked, so filling the fields never counts as a
// user choice.
void frmMBook::setHopFields(const HopFields &f)
{
    setText(cboRemailer, f.remailer);
    for (int slot = 0; slot < 2; ++slot) {
        setText(cboRemHead[slot], f.optionName[slot]);
        setText(cboRemHeadVal[slot], f.optionValue[slot]);
    }
}

void frmMBook::cboRemailer_Click()
{
    // When this option is "1", choosing a remailer from the list acts at once as an Add.
    if (shared().Options[2] == u"1")
        cmdRemailerAdd_Click(0);
}

// Index 0 inserts the hop above the selected line and index 1 replaces the selected line. For
// example, with lines A and an empty line and the empty line selected, Add B gives A, B, empty and
// selects the empty line, row 2.
void frmMBook::cmdRemailerAdd_Click(int index)
{
    FocusTextBox();
    const int selected = lstRemailers->currentRow();
    // Set is turned into Add when no line is selected or when the selected line is the empty one.
    if (index == 1 && (selected < 0 || lstRemailers->item(selected)->text().isEmpty()))
        index = 0; // Set on nothing or on the empty line adds
    // This runs before the limit check, so an empty remailer field shows AUTO even when the hop is
    // then refused.
    if (cboRemailer->currentText().isEmpty())
        setText(cboRemailer, QStringLiteral("AUTO"));
    if (lstRemailers->count() >= MaxChainLines)
        return;
    HopFields fields = hopFields();
    const QString entry = buildChainEntry(fields, mixModeOn());
    // Any option value that differs from its field once the entry is built is written back into
    // that field.
    for (int slot = 0; slot < 2; ++slot)
        if (fields.optionValue[slot] != cboRemHeadVal[slot]->currentText())
            setText(cboRemHeadVal[slot], fields.optionValue[slot]);
    // An empty list first gets its empty line, so there is always a row to insert above.
    if (lstRemailers->count() == 0)
        lstRemailers->addItem(QString());
    // With no selection the last line is selected. The entry is already built, so the field reload
    // this starts cannot change what is added.
    if (lstRemailers->currentRow() < 0)
        selectChainLine(lstRemailers->count() - 1);
    const int row = lstRemailers->currentRow();
    if (index == 1) {
        lstRemailers->item(row)->setText(entry);
        return;
    }
    {
        // The selected line moves down and stays selected, so successive
        // Adds append in order; the move is no new selection.
        const QSignalBlocker quiet(lstRemailers);
        // Inserting at the selected row pushes the selected line down one row; the new current row
        // is set to match, with signals still blocked.
        lstRemailers->insertItem(row, entry);
        lstRemailers->setCurrentRow(row + 1);
    }
    // In Mix mode the option values are emptied after each Add.
    if (mixModeOn())
        for (QComboBox *value : cboRemHeadVal)
            setText(value, QString());
}

void frmMBook::cmdRemailerRemove_Click()
{
    FocusTextBox();
    const int k = lstRemailers->currentRow();
    // Nothing is removed when no line is selected or when the last line, the empty one, is
    // selected. For example, with A, B and empty, k = 1 removes B and then selects row 1, the
    // empty line.
    if (k < 0 || k >= lstRemailers->count() - 1)
        return;
    {
        // takeItem moves the current row and would emit currentRowChanged; with signals blocked,
        // the fields load only through selectChainLine.
        const QSignalBlocker quiet(lstRemailers);
        delete lstRemailers->takeItem(k);
    }
    if (k < lstRemailers->count())
        selectChainLine(k);
    UpdateTabMarkers();
}

// The chain ends as one empty line, selected, with the hop fields reset.
void frmMBook::cmdRemailerClear_Click()
{
    FocusTextBox();
    {
        const QSignalBlocker quiet(lstRemailers);
        lstRemailers->clear();
        lstRemailers->addItem(QString());
    }
    selectChainLine(0);
    resetHopFields();
    UpdateTabMarkers();
}

void frmMBook::resetHopFields()
{
    setText(cboRemailer, QString());
    for (int slot = 0; slot < 2; ++slot) {
        // In type-1 mode each option name takes the first entry of its list; in Mix mode, or with
        // an empty list, it is emptied.
        setText(cboRemHead[slot], !mixModeOn() && cboRemHead[slot]->count() > 0 ? cboRemHead[slot]->itemText(0) : QString());
        setText(cboRemHeadVal[slot], QString());
    }
}

void frmMBook::lstRemailers_Click()
{
    // The split starts from the current field values. When no line is current, an empty text is
    // split.
    QListWidgetItem *item = lstRemailers->currentItem();
    HopFields fields = hopFields();
    splitChainEntry(item ? item->text() : QString(), fields);
    setHopFields(fields);
}

void frmMBook::setMixLook(bool mix)
{
    // SettingMix stays raised while the box is set, so chkMix_Click returns at once if it runs
    // from this change.
    SettingMix = true;
    QFont f = chkMix->font();
    f.setBold(mix);
    chkMix->setFont(f);
    chkMix->setChecked(mix);
    SettingMix = false;
}

void frmMBook::chkMix_Click()
{
    if (SettingMix)
        return;
    FocusTextBox();
    // Any switch of mode turns off the AutoTest book option.
    mnuBookOpt[2]->setChecked(false);
    // The mode is flipped through setMixLook, and mixModeOn is read again afterwards to see the
    // new mode.
    setMixLook(!mixModeOn());
    // The Mixmaster list is loaded only when no names are held yet. A return of 255 means the path
    // or type2.lis was missing.
    if (mixModeOn() && MixNameCount == 0 && LoadRemailerList() > 0) {
        // No Mixmaster list: back to type-1 mode with the chain as it was.
        setMixLook(false);
        showModeFields(false);
        UpdateTabMarkers();
        return;
    }
    {
        // A successful switch drops the whole chain, leaving one empty line; FillChainOptions then
        // refills the remailer choices for the new mode.
        const QSignalBlocker quiet(lstRemailers);
        lstRemailers->clear();
        lstRemailers->addItem(QString());
    }
    selectChainLine(0);
    FillChainOptions();
}

void frmMBook::showModeFields(bool mix)
{
    // Mix mode shows the chains field under the label "Chains:". Type-1 mode hides it and shows
    // the garbage fields under "Garbage:".
    lstRemailers->setStyleSheet(mix ? QStringLiteral("QListWidget { background: rgb(128,0,128); color: white; }")
                                    : QStringLiteral("QListWidget { background: rgb(0,128,128); color: white; }"));
    txtChains->setVisible(mix);
    lblGarbage1->setText(mix ? QStringLiteral("Chains:") : QStringLiteral("Garbage:"));
    lblGarbage2->setVisible(!mix);
    cboGarbage->setVisible(!mix);
}

} // namespace morvel
