// Editing in the nym book window: switching blocks stores and shows, the
// spin bar, the Active mark, the chain buttons, the Clear menus and their
// questions, the run options and their menu mirrors, the account's key id,
// and the list fills.
#include "nym_book_window_fixture.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

using namespace morvel;
using namespace morvel::test;

namespace {
// Block numbers start at 1 and combo indexes at 0; the click handler is called by hand after the
// index changes.
void chooseBlock(frmNBook0 &w, int block)
{
    w.cboBlock->setCurrentIndex(block - 1);
    w.cboBlock_Click();
}

// The chain as the list shows it, trailing empty line included.
QStringList listLines(const frmNBook0 &w)
{
    QStringList lines;
    for (int i = 0; i < w.lstRemailers->count(); ++i)
        lines.append(w.lstRemailers->item(i)->text());
    return lines;
}
} // namespace

class NymBookEditing : public NymBookWindowTest {};

TEST_F(NymBookEditing, SwitchingBlocksStoresAndShows)
{
    frmNBook0 &w = open();
    w.txtComment->setText(QStringLiteral("first block"));
    w.cboTo->setEditText(QStringLiteral("one@example"));
    w.chkActive->setChecked(true);
    w.cboRemailer->setEditText(QStringLiteral("alpha (alpha) D"));
    w.cmdAdd_Click();
    // A chain shows the fixed first hop "Nym-Server", then the added hops, then an empty line to
    // add after.
    EXPECT_EQ(listLines(w), (QStringList{"Nym-Server", "alpha", ""}));

    // Leaving block 1 stores it: the comment, the Active mark as the string " 1", the chain
    // without its empty line, and a "*" on its combo entry.
    chooseBlock(w, 3);
    EXPECT_EQ(w.CurrentBlock, 3);
    EXPECT_TRUE(w.txtComment->text().isEmpty());
    EXPECT_FALSE(w.chkActive->isChecked());
    EXPECT_EQ(listLines(w), (QStringList{"Nym-Server", ""}));
    EXPECT_EQ(w.BlockFields[1][ColComment], QStringLiteral("first block"));
    EXPECT_EQ(w.BlockFields[1][ColActive], QStringLiteral(" 1"));
    EXPECT_EQ(blockChain(w.document(), 1), (QStringList{"Nym-Server", "alpha"}));
    EXPECT_EQ(w.cboBlock->itemText(0), QStringLiteral("1*"));

    // The Active box marks its block at once.
    w.chkActive->setChecked(true);
    EXPECT_EQ(w.cboBlock->itemText(2), QStringLiteral("3*"));
    EXPECT_TRUE(w.chkActive->font().bold());
    w.chkActive->setChecked(false);
    EXPECT_EQ(w.cboBlock->itemText(2), QStringLiteral("3"));
    EXPECT_FALSE(w.chkActive->font().bold());

    // The spin bar: next, previous, and nothing past the ends.
    w.FlipBar->setValue(6);
    EXPECT_EQ(w.CurrentBlock, 4);
    EXPECT_EQ(w.FlipBar->value(), 5);
    w.FlipBar->setValue(2);
    EXPECT_EQ(w.CurrentBlock, 3);
    // Coming back to block 1 shows its stored fields and selects the first hop, which fills the
    // remailer box with "Nym-Server".
    chooseBlock(w, 1);
    EXPECT_EQ(w.txtComment->text(), QStringLiteral("first block"));
    EXPECT_EQ(w.cboTo->currentText(), QStringLiteral("one@example"));
    EXPECT_EQ(w.lstRemailers->currentRow(), 0);
    EXPECT_EQ(w.cboRemailer->currentText(), QStringLiteral("Nym-Server"));
    // Block 1 has no previous block, and the test treats block 20 as the last, so stepping past
    // either end keeps the block and resets the bar to 5.
    w.FlipBar->setValue(4);
    EXPECT_EQ(w.CurrentBlock, 1);
    chooseBlock(w, 20);
    w.FlipBar->setValue(7);
    EXPECT_EQ(w.CurrentBlock, 20);
    EXPECT_EQ(w.FlipBar->value(), 5);
}

TEST_F(NymBookEditing, ChainButtonsAndTheListClick)
{
    frmNBook0 &w = open();
    w.cboRemailer->setEditText(QStringLiteral("alpha"));
    // The latency is stored trimmed, " +1:00 " becoming "+1:00", and each option is written as
    // five spaces, a semicolon, then "Name: value".
    w.cboLatent->setEditText(QStringLiteral(" +1:00 "));
    w.cmdAdd_Click();
    // The selection stayed on the empty line, which clears the fields.
    EXPECT_TRUE(w.cboRemailer->currentText().isEmpty());
    w.cboRemailer->setEditText(QStringLiteral("beta"));
    w.txtPass->setText(QStringLiteral("secret"));
    w.cmdAdd_Click();
    EXPECT_EQ(listLines(w), (QStringList{"Nym-Server", "alpha     ;Latent-Time: +1:00",
                                         "beta     ;Encrypt-Key: secret", ""}));
    // Selecting a row splits its line back into the edit fields.
    w.lstRemailers->setCurrentRow(1);
    EXPECT_EQ(w.cboRemailer->currentText(), QStringLiteral("alpha"));
    EXPECT_EQ(w.cboLatent->currentText(), QStringLiteral("+1:00"));
    w.cboHd->setEditText(QStringLiteral("Remix-To"));
    // Set rewrites the selected row with the header chosen in cboHd appended as an option without
    // a value.
    w.cmdSet_Click();
    EXPECT_EQ(listLines(w).at(1), QStringLiteral("alpha     ;Latent-Time: +1:00     ;Remix-To"));
    // Remove deletes the selected row and selects the next one, so the fields show "beta"; Clear
    // leaves only the first hop and the empty line, with row 0 selected.
    w.cmdRemove_Click();
    EXPECT_EQ(listLines(w), (QStringList{"Nym-Server", "beta     ;Encrypt-Key: secret", ""}));
    EXPECT_EQ(w.cboRemailer->currentText(), QStringLiteral("beta"));
    w.cmdClear_Click();
    EXPECT_EQ(listLines(w), (QStringList{"Nym-Server", ""}));
    EXPECT_TRUE(w.cboRemailer->currentText().isEmpty());
    EXPECT_EQ(w.lstRemailers->currentRow(), 0);
}

TEST_F(NymBookEditing, TheClearMenusAskOnlyWithTheirOptions)
{
    frmNBook0 &w = open();
    auto fill = [&] {
        for (int b : {1, 2, 3}) {
            chooseBlock(w, b);
            w.txtComment->setText(QStringLiteral("c%1").arg(b));
            w.chkActive->setChecked(true);
        }
        w.cboFrom->setEditText(QStringLiteral("ann@nym"));
        w.optDelete->setChecked(true);
        w.chkNymComm[6]->setChecked(true);
        w.cboToHead->setEditText(QStringLiteral("Null:"));
    };
    // Each case names a Clear menu action through a member pointer, the option that makes it ask,
    // and the question text.
    struct Case {
        const char *name;
        QAction *frmNBook0::*menu;
        int option;
        QString question;
    };
    const Case cases[] = {
        {"one block", &frmNBook0::mnuClearBlock, 6, "Clear Reply Block 3?"},
        {"all blocks", &frmNBook0::mnuClearAllBlocks, 5, "Clear All Reply Blocks?"},
        {"book", &frmNBook0::mnuClearBook, 5, "Clear book?"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fill();
        // With its option set to "1" each menu asks first: Cancel leaves the shown comment "c3",
        // and OK clears the fields and resets the header boxes to "Request-Remailing-To:" and
        // "Subject:".
        shared().Options[c.option] = QStringLiteral("1");
        scriptedDialogs().expectMsgBox(c.question, vbCancel);
        (w.*c.menu)->trigger();
        EXPECT_EQ(w.txtComment->text(), QStringLiteral("c3"));
        scriptedDialogs().expectMsgBox(c.question, vbOK);
        (w.*c.menu)->trigger();
        scriptedDialogs().verifyAndReset();
        shared().Options[c.option] = QStringLiteral("0");
        EXPECT_TRUE(w.txtComment->text().isEmpty());
        EXPECT_EQ(w.cboToHead->currentText(), QStringLiteral("Request-Remailing-To:"));
        EXPECT_EQ(w.cboXHead[1]->currentText(), QStringLiteral("Subject:"));
    }
    // Clear Book: the account emptied, create with acksend and cryptrecv,
    // only block 1 active.
    EXPECT_TRUE(w.cboFrom->currentText().isEmpty());
    EXPECT_TRUE(w.optCreate->isChecked());
    EXPECT_TRUE(w.chkNymComm[0]->isChecked());
    EXPECT_TRUE(w.chkNymComm[2]->isChecked());
    EXPECT_FALSE(w.chkNymComm[6]->isChecked());
    EXPECT_EQ(w.CurrentBlock, 1);
    EXPECT_TRUE(w.chkActive->isChecked());
    EXPECT_EQ(w.cboBlock->itemText(0), QStringLiteral("1*"));
    EXPECT_EQ(w.cboBlock->itemText(1), QStringLiteral("2"));
    EXPECT_EQ(w.cboBlock->currentIndex(), 0);

    // Clear Reply Block keeps the block's Active state.
    fill();
    w.mnuClearBlock->trigger();
    EXPECT_TRUE(w.chkActive->isChecked());
    EXPECT_EQ(w.BlockFields[3][ColComment], QString());
    EXPECT_EQ(w.cboBlock->itemText(2), QStringLiteral("3*"));
    // Clear All leaves only block 1 active.
    w.mnuClearAllBlocks->trigger();
    EXPECT_EQ(w.CurrentBlock, 1);
    EXPECT_EQ(w.cboBlock->itemText(1), QStringLiteral("2"));
    EXPECT_EQ(w.cboBlock->itemText(2), QStringLiteral("3"));
    EXPECT_EQ(w.cboFrom->currentText(), QStringLiteral("ann@nym"));
}

TEST_F(NymBookEditing, RunOptionsAndTheirMenuMirrors)
{
    frmNBook0 &w = open();
    // chkMin and chkDiag exclude each other: checking either one unchecks the other.
    w.chkMin->setChecked(true);
    w.chkDiag->setChecked(true);
    EXPECT_FALSE(w.chkMin->isChecked());
    w.chkMin->setChecked(true);
    EXPECT_FALSE(w.chkDiag->isChecked());
    w.chkReplay->setChecked(true);

    // Opening the Run menu copies each box's state into its menu check, and each menu handler sets
    // its box, keeping the same exclusion between Min and Diag.
    w.mnuRun_click();
    EXPECT_TRUE(w.mnuRep->isChecked());
    EXPECT_TRUE(w.mnuMin->isChecked());
    EXPECT_FALSE(w.mnuDiag->isChecked());
    w.mnuDiag_Click();
    EXPECT_TRUE(w.chkDiag->isChecked());
    EXPECT_FALSE(w.chkMin->isChecked());
    w.mnuRep_Click();
    EXPECT_FALSE(w.chkReplay->isChecked());
    w.mnuMin_Click();
    EXPECT_TRUE(w.chkMin->isChecked());
    EXPECT_FALSE(w.chkDiag->isChecked());

    // The frames follow their boxes.
    w.chkNymCommands->setChecked(true);
    EXPECT_FALSE(w.frameNC->isHidden());
    w.chkNymCommands->setChecked(false);
    EXPECT_TRUE(w.frameNC->isHidden());
    w.chkReplyBlock->setChecked(true);
    EXPECT_FALSE(w.frameRB->isHidden());
}

TEST_F(NymBookEditing, ListFillsAndTheAccountsKeyId)
{
    SharedState &s = shared();
    // 1000 addresses before the end marker give exactly 1000 To entries.
    for (int i = 0; i < 1000; ++i)
        s.AddressList[i] = QStringLiteral("a%1@example").arg(i);
    s.AddressList[1000] = AddressListEnd;
    s.NymTable[0][0] = QStringLiteral("one@nym");
    s.NymTable[0][2] = QStringLiteral("0xONE");
    s.NymTable[1][0] = QStringLiteral("nokey@nym");
    // cboFrom is expected to hold 2 entries, so hidden@nym in row 3, behind the empty row 2, is
    // not listed.
    s.NymTable[3][0] = QStringLiteral("hidden@nym");
    s.MsgLists[6][0] = QStringLiteral("+0:30");
    s.MsgLists[6][1] = QStringLiteral("+1:00");
    // Only the two lines before the "---Mixmaster" header become remailer entries, shown with a
    // capitalised name and their letters; the text after "---Updated " is kept as the list's date.
    folder.write(QStringLiteral("remailer.txt"), "---Updated 09-Dec-26\r\n(alpha)  D L\r\n(beta) E\r\n---Mixmaster\r\n(mix) M\r\n");
    frmNBook0 &w = open();
    EXPECT_EQ(w.cboTo->count(), 1000);
    EXPECT_EQ(w.cboFrom->count(), 2);
    EXPECT_EQ(w.cboLatent->count(), 2);
    ASSERT_EQ(w.cboRemailer->count(), 2);
    EXPECT_EQ(w.cboRemailer->itemText(0), QStringLiteral("Alpha   D L"));
    EXPECT_EQ(w.remailers.updated, QStringLiteral("09-Dec-26"));

    // A missing list keeps the lines read before.
    QFile::remove(folder.file(QStringLiteral("remailer.txt")));
    w.LoadRemailerList();
    EXPECT_EQ(w.cboRemailer->count(), 2);

    // The fills keep what the To and From boxes show; the latency box empties.
    w.cboTo->setEditText(QStringLiteral("typed@to"));
    w.cboFrom->setEditText(QStringLiteral("typed@from"));
    w.cboLatent->setEditText(QStringLiteral("+9:00"));
    // Refilling the lists keeps the To and From texts but empties the latency box.
    w.FillNymBookLists();
    EXPECT_EQ(w.cboTo->currentText(), QStringLiteral("typed@to"));
    EXPECT_EQ(w.cboFrom->currentText(), QStringLiteral("typed@from"));
    EXPECT_TRUE(w.cboLatent->currentText().isEmpty());

    // Choosing an account fills its key id; an account without one keeps
    // what was typed.
    w.txtUserID->setText(QStringLiteral("typed key"));
    // Row 1 (nokey@nym) has no key id, so the typed key stays; row 0 fills in its id "0xONE".
    w.cboFrom->setCurrentIndex(1);
    w.cboFrom_Click();
    EXPECT_EQ(w.txtUserID->text(), QStringLiteral("typed key"));
    w.cboFrom->setCurrentIndex(0);
    w.cboFrom_Click();
    EXPECT_EQ(w.txtUserID->text(), QStringLiteral("0xONE"));

    // A remailer list that cannot be read: its box, and the combo as it was.
    QFile::remove(folder.file(QStringLiteral("remailer.txt")));
    // A directory under the list's name cannot be read as a file, which brings up the error box
    // while the combo keeps its two entries.
    folder.mkdir(QStringLiteral("remailer.txt"));
    scriptedDialogs().expectMsgBox(QStringLiteral("An error occurred updating remailer list."), vbOK);
    w.LoadRemailerList();
    EXPECT_EQ(scriptedDialogs().last().title, QStringLiteral("Remailer List Error"));
    EXPECT_EQ(w.cboRemailer->count(), 2);
}
