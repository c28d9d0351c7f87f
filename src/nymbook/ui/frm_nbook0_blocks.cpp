// The reply-block editor of the nym book window: the block selector and its
// spin bar, the Active box, copying a block between the controls and the
// book, the chain list with Add, Set, Remove and Clear, and the Clear menus.
#include "frm_nbook0.h"

#include "dialogs.h"
#include "shared_state.h"
#include "vb_number.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <cmath>

namespace morvel {

namespace {
// Returns true without asking unless the option's value is 1; only then does it ask, and it goes
// on unless Cancel is pressed. For example, Options[5] of "1" shows the question, while "0" clears
// at once.
bool confirmClear(int option, const QString &question)
{
    return vbVal(shared().Options[option]) != 1 ||
           MsgBox(question, vbOKCancel | vbQuestion, QStringLiteral("Confirm Clear")) != vbCancel;
}
} // namespace

// Takes each label from the stored Active column, not from the box. The loop stops at whichever is
// smaller, NymBlockCount or the selector's entry count, so a short selector is never indexed past
// its end.
void frmNBook0::relabelBlocks()
{
    for (int n = 1; n <= NymBlockCount && n <= cboBlock->count(); ++n)
        cboBlock->setItemText(n - 1, blockLabel(n, blockIsActive(doc_.BlockFields[n][ColActive])));
}

// Signals are blocked so that cboBlock_Click's store-and-show does not run; callers that want it,
// like FlipBar_Change, call it themselves.
void frmNBook0::selectBlockEntry(int index)
{
    const QSignalBlocker block(cboBlock);
    cboBlock->setCurrentIndex(index);
}

// Copies the rows and the current row into a ChainList so the plain layer's operations can work on
// them; the row is -1 when nothing is selected.
ChainList frmNBook0::chainList() const
{
    ChainList list;
    list.lines.clear();
    for (int i = 0; i < lstRemailers->count(); ++i)
        list.lines.append(lstRemailers->item(i)->text());
    list.selected = lstRemailers->currentRow();
    return list;
}

// Blocking the list's signals keeps lstRemailers_Click from overwriting the entry fields while the
// rows are rebuilt and reselected.
void frmNBook0::setChainList(const ChainList &list)
{
    const QSignalBlocker block(lstRemailers);
    lstRemailers->clear();
    lstRemailers->addItems(list.lines);
    lstRemailers->setCurrentRow(list.selected);
}

ChainFields frmNBook0::chainFields() const
{
    return {cboRemailer->currentText(), cboLatent->currentText(), cboHd->currentText(), txtPass->text()};
}

void frmNBook0::showChainFields(const ChainFields &fields)
{
    cboRemailer->setEditText(fields.remailer);
    cboLatent->setEditText(fields.latent);
    cboHd->setEditText(fields.hd);
    txtPass->setText(fields.pass);
}

// Shows CurrentBlock from the book in the controls, so anything not stored first is lost.
void frmNBook0::ShowReplyBlock()
{
    const BlockView view = showReplyBlock(doc_, CurrentBlock);
    chkActive->setChecked(view.active == 1);
    chkActive_Click(); // the look and the mark, also when the value did not change
    txtProb->setText(view.columns[ColProb]);
    cboToHead->setEditText(view.columns[ColToHead]);
    cboTo->setEditText(view.columns[ColTo]);
    cboXHead[0]->setEditText(view.columns[ColXHead0]);
    cboXHead[1]->setEditText(view.columns[ColXHead1]);
    txtXHead[0]->setText(view.columns[ColXHeadVal0]);
    txtXHead[1]->setText(view.columns[ColXHeadVal1]);
    txtXXHead[0]->setText(view.columns[ColXXHead0]);
    txtXXHead[1]->setText(view.columns[ColXXHead1]);
    txtComment->setText(view.columns[ColComment]);
    ChainList list;
    list.lines = view.chain;
    // A blank line follows the chain, so even an empty chain leaves one row to select; select(0)
    // then picks the first row and may set the entry fields from it.
    list.lines.append(QString());
    ChainFields fields = chainFields();
    list.select(0, fields);
    setChainList(list);
    showChainFields(fields);
}

// Writes the controls into CurrentBlock, so it must run before CurrentBlock changes; otherwise the
// edits land in the wrong block or are dropped.
void frmNBook0::StoreReplyBlock()
{
    std::array<QString, NymBlockColumns> columns;
    columns[ColProb] = txtProb->text();
    columns[ColToHead] = cboToHead->currentText();
    columns[ColTo] = cboTo->currentText();
    columns[ColXHead0] = cboXHead[0]->currentText();
    columns[ColXHead1] = cboXHead[1]->currentText();
    columns[ColXHeadVal0] = txtXHead[0]->text();
    columns[ColXHeadVal1] = txtXHead[1]->text();
    columns[ColXXHead0] = txtXXHead[0]->text();
    columns[ColXXHead1] = txtXXHead[1]->text();
    columns[ColComment] = txtComment->text();
    storeReplyBlock(doc_, CurrentBlock, chkActive->isChecked() ? 1 : 0, columns, chainList().lines);
}

void frmNBook0::cboBlock_Click()
{
    StoreReplyBlock();
    // The entry text is read as a rounded number. Text that is not a number, or gives a number
    // outside 1..NymBlockCount, leaves CurrentBlock as it was, and the same block is shown again.
    const double n = std::nearbyint(vbVal(cboBlock->currentText()));
    if (n >= 1 && n <= NymBlockCount)
        CurrentBlock = static_cast<int>(n);
    ShowReplyBlock();
}

// Relabels only the current entry, because the stored Active value may not match the box until the
// next store.
void frmNBook0::chkActive_Click()
{
    focusSink();
    const bool bold = chkActive->isChecked();
    QFont font = chkActive->font();
    font.setBold(bold);
    chkActive->setFont(font);
    chkActive->setStyleSheet(bold ? QStringLiteral("QCheckBox { color: rgb(255, 0, 0); }") : QString());
    if (CurrentBlock >= 1 && CurrentBlock <= cboBlock->count())
        cboBlock->setItemText(CurrentBlock - 1, blockLabel(CurrentBlock, bold));
}

void frmNBook0::lstRemailers_Click()
{
    const int row = lstRemailers->currentRow();
    // ChainBusy holds off the field refill, and a row of -1 means nothing is selected.
    if (row < 0 || ChainBusy)
        return;
    showChainFields(chainLineFields(lstRemailers->item(row)->text()));
}

// Reads the list and the entry fields, lets the operation change either or both, then writes both
// back.
void frmNBook0::editChain(void (ChainList::*operation)(ChainFields &))
{
    ChainList list = chainList();
    ChainFields fields = chainFields();
    (list.*operation)(fields);
    setChainList(list);
    showChainFields(fields);
}

void frmNBook0::cmdAdd_Click()
{
    editChain(&ChainList::add);
}

void frmNBook0::cmdSet_Click()
{
    editChain(&ChainList::set);
}

void frmNBook0::cmdRemove_Click()
{
    editChain(&ChainList::remove);
}

void frmNBook0::cmdClear_Click()
{
    editChain(&ChainList::clear);
}

void frmNBook0::FlipBar_Change()
{
    if (FlipBusy)
        return;
    // The bar rests at 5: a value of 6 or more steps forward and anything lower steps back. From
    // index 2 with the bar at 6 this selects index 3. At either end the index falls out of range
    // and no block changes, but the bar is still reset.
    const int index = cboBlock->currentIndex() + (FlipBar->value() >= 6 ? 1 : -1);
    if (index >= 0 && index < cboBlock->count()) {
        selectBlockEntry(index);
        cboBlock_Click();
    }
    // FlipBusy makes the change signal from this reset return at once instead of stepping again.
    FlipBusy = true;
    FlipBar->setValue(5);
    FlipBusy = false;
    FlipBar->setFocus();
}

void frmNBook0::selectFirstHeaders()
{
    // Empty combos are skipped. The edit text is set as well, since the edit text may differ from
    // the selected item.
    for (QComboBox *combo : {cboToHead, cboXHead[0], cboXHead[1]})
        if (combo->count() > 0) {
            combo->setCurrentIndex(0);
            combo->setEditText(combo->itemText(0));
        }
}

void frmNBook0::mnuClearAllBlocks_Click()
{
    if (!confirmClear(5, QStringLiteral("Clear All Reply Blocks?")))
        return;
    clearAllBlocks(doc_);
    CurrentBlock = 1;
    ShowReplyBlock();
    selectFirstHeaders();
    // Clearing changes every block's Active state, so all labels are redone; the selector then
    // moves to the first entry without a second store.
    relabelBlocks();
    selectBlockEntry(0);
}

void frmNBook0::mnuClearBlock_Click()
{
    if (!confirmClear(6, QStringLiteral("Clear Reply Block ") + QString::number(CurrentBlock) + u'?'))
        return;
    // The block keeps the Active state the box shows, stored or not yet.
    doc_.BlockFields[CurrentBlock][ColActive] = vbStr(chkActive->isChecked() ? 1 : 0);
    clearBlock(doc_, CurrentBlock);
    ShowReplyBlock();
    selectFirstHeaders();
}

void frmNBook0::mnuClearBook_Click()
{
    if (!confirmClear(5, QStringLiteral("Clear book?")))
        return;
    // Clears a full copy so the account part is reset too. Only the block tables go back into
    // doc_, and the cleared account part reaches the controls through showAccount.
    NymBook book = document();
    clearBook(book);
    doc_.BlockFields = book.BlockFields;
    doc_.BlockChains = book.BlockChains;
    showAccount(book);
    CurrentBlock = 1;
    ShowReplyBlock();
    relabelBlocks();
    selectBlockEntry(0);
    selectFirstHeaders();
}

} // namespace morvel
