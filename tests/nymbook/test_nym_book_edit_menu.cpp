// The nym book window's Edit menu: its entries, the text commands on the
// focused control, and the reply-block clipboard.
#include "nym_book_window_fixture.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTest>

using namespace morvel;
using namespace morvel::test;

// Adds nothing to NymBookWindowTest; the Edit menu tests share its window and files.
class NymBookEditMenu : public NymBookWindowTest {};

// Every action of mnuEdit is listed in order, with a "-" for each separator, so the expected list
// pins both the entry order and where the separators fall; separators are checked for an empty
// shortcut like every other entry.
TEST_F(NymBookEditMenu, EntriesInOrderWithoutShortcuts)
{
    frmNBook0 &w = open();
    QStringList entries;
    for (QAction *a : w.mnuEdit->actions()) {
        entries << (a->isSeparator() ? QStringLiteral("-") : a->text());
        EXPECT_TRUE(a->shortcut().isEmpty()) << a->text().toStdString();
    }
    EXPECT_EQ(entries, (QStringList{"Undo", "Copy", "Cut", "Paste", "&Copy Passphrases", "Co&py For Decrypt", "-",
                                    "Copy &Reply-Block", "Paste Reply-&Block", "-", "Replace All &Phrases", "-",
                                    "C&lear Reply-Block", "Clear &All Reply-Blocks", "Clear B&ook"}));
}

// The text commands act on whichever control holds focus, so each part gives focus to its control
// before calling the menu handlers directly.
TEST_F(NymBookEditMenu, TextCommandsActOnTheFocusedControlThroughTheKeyPreview)
{
    frmNBook0 &w = open();
    w.show();
    QClipboard *clipboard = QApplication::clipboard();

    // A line edit: copy, cut, paste and undo.
    w.txtComment->setText(QStringLiteral("hello world"));
    w.txtComment->setFocus();
    w.txtComment->setSelection(0, 5);
    w.mnuCopy_Click();
    EXPECT_EQ(clipboard->text(), QStringLiteral("hello"));
    w.txtComment->setSelection(5, 6);
    w.mnuCut_Click();
    EXPECT_EQ(w.txtComment->text(), QStringLiteral("hello"));
    EXPECT_EQ(clipboard->text(), QStringLiteral(" world"));
    // With the cursor at 0, Paste puts the cut " world" before "hello", giving " worldhello"; Undo
    // then takes back only that paste.
    w.txtComment->setCursorPosition(0);
    w.mnuPaste_Click();
    EXPECT_EQ(w.txtComment->text(), QStringLiteral(" worldhello"));
    w.mnuUndo_Click();
    EXPECT_EQ(w.txtComment->text(), QStringLiteral("hello"));

    // An editable combo box.
    w.cboTo->setEditText(QStringLiteral("nym@example.org"));
    w.cboTo->setFocus();
    // The whole edit text is selected before Copy and again before Cut, so Cut leaves the combo
    // empty.
    w.cboTo->lineEdit()->selectAll();
    w.mnuCopy_Click();
    EXPECT_EQ(clipboard->text(), QStringLiteral("nym@example.org"));
    w.cboTo->lineEdit()->selectAll();
    w.mnuCut_Click();
    EXPECT_TRUE(w.cboTo->currentText().isEmpty());
    // Two Pastes of the cut text append one after the other, doubling the address.
    w.mnuPaste_Click();
    w.mnuPaste_Click();
    EXPECT_EQ(w.cboTo->currentText(), QStringLiteral("nym@example.orgnym@example.org"));

    // The keystrokes pass the key preview: while a collection runs, Paste
    // is pooled like a typed key and swallowed.
    w.collector = PassphraseCollector([] { return 5.0; }, [] { return 1; });
    w.cmdRandom_Click();
    w.txtComment->setFocus();
    w.mnuPaste_Click();
    EXPECT_EQ(w.collector.RandomCount, 1);
    EXPECT_EQ(w.txtComment->text(), QStringLiteral("hello"));
}

namespace {
// Block numbers start at 1 and combo indexes at 0, so block 2 is index 1; the click handler is
// called by hand after the index changes.
void chooseBlock(frmNBook0 &w, int block)
{
    w.cboBlock->setCurrentIndex(block - 1);
    w.cboBlock_Click();
}
// The chain as the list shows it, trailing empty line included.
QStringList shownChain(const frmNBook0 &w)
{
    QStringList lines;
    for (int i = 0; i < w.lstRemailers->count(); ++i)
        lines << w.lstRemailers->item(i)->text();
    return lines;
}
} // namespace

TEST_F(NymBookEditMenu, CopyAndPasteReplyBlocks)
{
    const QString path = books(QStringLiteral("Clip.nbk"));
    frmNBook0 &w = open();
    // The system clipboard holds "kept" so the last check can show that block copy and paste never
    // touch it.
    QApplication::clipboard()->setText(QStringLiteral("kept"));

    // Paste before any Copy empties the shown block.
    chooseBlock(w, 2);
    w.txtComment->setText(QStringLiteral("to vanish"));
    w.chkActive->setChecked(true);
    // Nothing has been copied yet, so the paste writes empty fields and an empty chain over block
    // 2, clearing its comment and its Active box.
    w.mnuPasteBlock_Click();
    EXPECT_TRUE(w.txtComment->text().isEmpty());
    EXPECT_FALSE(w.chkActive->isChecked());
    EXPECT_EQ(shownChain(w), (QStringList{"Nym-Server", ""})); // an empty chain shows its first hop

    // Block 3 with unstored edits, copied; then pasted into block 7.
    chooseBlock(w, 3);
    w.txtComment->setText(QStringLiteral("three"));
    w.cboTo->setEditText(QStringLiteral("three@example.org"));
    w.chkActive->setChecked(true);
    w.cboRemailer->setEditText(QStringLiteral("alpha (alpha) D"));
    // The hop is added and the block copied without storing block 3 first; the copy takes what the
    // window shows.
    w.cmdAdd_Click();
    w.mnuCopyBlock_Click();
    const auto fields3 = w.BlockFields[3];
    const auto chain3 = shownChain(w);

    chooseBlock(w, 7);
    w.txtComment->setText(QStringLiteral("unsaved edit"));
    // Block 7's unsaved comment is overwritten by the pasted one, and block 7's stored fields
    // become equal to block 3's.
    w.mnuPasteBlock_Click();
    EXPECT_EQ(w.txtComment->text(), QStringLiteral("three"));
    EXPECT_EQ(w.cboTo->currentText(), QStringLiteral("three@example.org"));
    EXPECT_TRUE(w.chkActive->isChecked());
    EXPECT_EQ(shownChain(w), chain3);
    EXPECT_EQ(w.BlockFields[3], fields3);
    EXPECT_EQ(w.BlockFields[7], fields3);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("kept"));

    // The written book holds both blocks, and never row 0.
    w.StoreReplyBlock();
    ASSERT_TRUE(w.WriteNymBook(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_EQ(text.count(QStringLiteral("three@example.org")), 2) << text.toStdString();
}

// Block 5 fills all NymChainLength entries; block 6 ends at its empty entry 1, with old entries
// behind it that are not part of the chain.
TEST_F(NymBookEditMenu, AFullChainIsCopiedWholeAndLinesBehindTheEndStay)
{
    frmNBook0 &w = open();
    for (int e = 0; e < NymChainLength; ++e)
        w.BlockChains[5][e] = QStringLiteral("hop%1").arg(e);
    w.BlockChains[6][0] = QStringLiteral("short");
    for (int e = 1; e < NymChainLength; ++e)
        w.BlockChains[6][e] = QStringLiteral("old%1").arg(e);
    w.BlockChains[6][1].clear();
    chooseBlock(w, 5);
    w.mnuCopyBlock_Click();
    EXPECT_EQ(w.BlockChains[0], w.BlockChains[5]);
    chooseBlock(w, 6);
    // Copying block 6 over row 0 writes "short" and the empty end entry and stops there, so row 0
    // keeps block 5's "hop2" at entry 2.
    w.mnuCopyBlock_Click();
    EXPECT_EQ(w.BlockChains[0][0], QStringLiteral("short"));
    EXPECT_EQ(w.BlockChains[0][1], QString());
    EXPECT_EQ(w.BlockChains[0][2], QStringLiteral("hop2")); // behind the chain's end
}
