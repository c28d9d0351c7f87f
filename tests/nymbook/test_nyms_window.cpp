// The registry window on the shared registry: listing, New, Update, Delete,
// Up/Down, the option cells, the receiver and the broadcast, and the
// registry it hands on when it is left.
#include "frm_nyms.h"
#include "linked_windows_double.h"
#include "scripted_dialogs.h"
#include "shared_state.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace morvel;
using namespace morvel::test;

namespace {

// The fixture runs on the shared registry tables that the window reads and writes.
class NymsWindowTest : public DialogTest {
protected:
    void SetUp() override
    {
        // resetSharedState gives each test empty tables. The user data path appears in the window
        // title.
        resetSharedState();
        shared().UserDataPath = QStringLiteral("/Home/User.MRV");
    }
    void TearDown() override
    {
        // The window is a single shared instance. It is unloaded and its deferred deletion is
        // flushed so that the next test builds a fresh one, and the window links are cleared so no
        // double outlives its test.
        NymsWindow::unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        windowLinks().clear();
        DialogTest::TearDown();
    }
    // Row r gets the account "n<r>@x", distinct passphrase, key and book texts, cell 4 "True" (the
    // first send option), and the set pair "cur<r>"/"prior<r>".
    void fill(int count)
    {
        for (int r = 0; r < count; ++r) {
            shared().NymTable[r] = {QString("n%1@x").arg(r), QString("pw%1").arg(r), QString("0x%1").arg(r),
                                    QString("/b/%1.nbk").arg(r), "True", "False", "False"};
            shared().NymConvPass[r] = {QString("cur%1").arg(r), QString("prior%1").arg(r)};
        }
    }
    QStringList listed(frmNyms &w)
    {
        QStringList out;
        for (int i = 0; i < w.lstNyms->count(); ++i)
            out << w.lstNyms->item(i)->text();
        return out;
    }
    // The entries count as enabled only when the account box, Update and Delete are all enabled.
    bool entriesEnabled(frmNyms &w)
    {
        return w.txtAccount[0]->isEnabled() && w.cmdUpdate->isEnabled() && w.cmdDelete->isEnabled();
    }
};

TEST_F(NymsWindowTest, EmptyRegistryThenNew)
{
    frmNyms &w = NymsWindow::get();
    EXPECT_EQ(w.windowTitle(), "Nym Accounts Registry [/Home/User.MRV]");
    EXPECT_EQ(w.lstNyms->count(), 0);
    EXPECT_FALSE(entriesEnabled(w));
    EXPECT_FALSE(w.cmdClear[0]->isEnabled());
    EXPECT_TRUE(w.cmdNew->isEnabled());
    // New on an empty registry adds one blank row, selects it, checks the first send option and
    // marks the user data changed.
    w.cmdNew_Click();
    EXPECT_TRUE(shared().UserDataChanged);
    EXPECT_EQ(w.lstNyms->count(), 1);
    EXPECT_EQ(w.lstNyms->currentRow(), 0);
    EXPECT_TRUE(entriesEnabled(w));
    EXPECT_TRUE(w.optSend[0]->isChecked());
    EXPECT_TRUE(w.txtAccount[0]->text().isEmpty());
    // The secret-key passphrase is not shown in clear, nor the sets, until asked.
    EXPECT_EQ(w.txtAccount[1]->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(w.txtConvPass[0]->isVisibleTo(&w));
    w.chkShowPass->setChecked(true);
    EXPECT_EQ(w.txtAccount[1]->echoMode(), QLineEdit::Normal);
    EXPECT_TRUE(w.txtConvPass[0]->isVisibleTo(&w));
}

TEST_F(NymsWindowTest, NewWithSelectionInsertsAndMovesRowsDown)
{
    fill(5);
    frmNyms &w = NymsWindow::get();
    // With row 3 selected, New inserts a blank row there and moves rows 3 to 4 down by one in both
    // tables. pw3 lands in row 4 and prior4 in row 5.
    w.lstNyms->setCurrentRow(3);
    w.cmdNew_Click();
    EXPECT_EQ(listed(w), (QStringList{"n0@x", "n1@x", "n2@x", "", "n3@x", "n4@x"}));
    EXPECT_EQ(w.lstNyms->currentRow(), 3);
    EXPECT_TRUE(shared().NymTable[3][1].isEmpty());
    EXPECT_EQ(shared().NymTable[4][1], "pw3");
    EXPECT_EQ(shared().NymConvPass[5][1], "prior4");
    // Typing an entry and Update stores it with its option as Booleans.
    w.txtAccount[0]->setText("new@x");
    w.optSend[2]->setChecked(true);
    // Update writes the chosen option as three Booleans: optSend[2] gives cells 4, 5 and 6 as
    // "False", "False", "True". Boxes left blank store empty texts.
    w.cmdUpdate_click();
    EXPECT_EQ(w.lstNyms->item(3)->text(), "new@x");
    EXPECT_EQ(shared().NymTable[3], (std::array<QString, 7>{"new@x", "", "", "", "False", "False", "True"}));
}

TEST_F(NymsWindowTest, NewAtTheLimits)
{
    // Rows 0 to 199 are filled. With no selection, New appends row 200, and 201 rows fill the
    // table, so New is disabled and a further click adds nothing.
    fill(200);
    frmNyms &w = NymsWindow::get();
    w.lstNyms->setCurrentRow(-1);
    w.cmdNew_Click();
    EXPECT_EQ(w.lstNyms->count(), 201);
    EXPECT_FALSE(w.cmdNew->isEnabled());
    w.cmdNew_Click(); // 201 entries: nothing
    EXPECT_EQ(w.lstNyms->count(), 201);
}

TEST_F(NymsWindowTest, DeleteTable)
{
    struct Case {
        int count, selected;
        QStringList after;
        int selectedAfter;
    } cases[] = {
        {3, 2, {"n0@x", "n1@x"}, 1},
        {3, 0, {"n1@x", "n2@x"}, 0},
        {1, 0, {}, -1},
    };
    for (const Case &c : cases) {
        // Each case starts from a fresh table and a new window, since the previous case deleted
        // rows.
        resetSharedState();
        fill(c.count);
        shared().NymTable[200][0] = "";
        frmNyms &w = NymsWindow::get();
        w.lstNyms->setCurrentRow(c.selected);
        // The prompt names the selected account. vbOK confirms the deletion.
        scriptedDialogs().expectMsgBox(QString("Delete registry entry for n%1@x?").arg(c.selected), vbOK);
        w.cmdDelete_Click();
        EXPECT_EQ(listed(w), c.after);
        EXPECT_EQ(w.lstNyms->currentRow(), c.selectedAfter);
        EXPECT_EQ(entriesEnabled(w), c.selectedAfter >= 0);
        // Deleting moves the later rows up and leaves the last row, 200, empty.
        EXPECT_TRUE(shared().NymTable[200][0].isEmpty());
        // value(0) gives an empty text when no rows remain, so the one-row case expects row 0 to
        // be empty.
        EXPECT_EQ(shared().NymTable[0][0], c.after.value(0));
        NymsWindow::unload();
    }
    fill(2);
    frmNyms &w = NymsWindow::get();
    // Cancel keeps both rows, yet the user data is still marked changed.
    scriptedDialogs().expectMsgBox("Confirm Delete", vbCancel);
    shared().UserDataChanged = false;
    w.cmdDelete_Click();
    EXPECT_TRUE(shared().UserDataChanged);
    EXPECT_EQ(w.lstNyms->count(), 2);
}

TEST_F(NymsWindowTest, MovesStoreEditsAndStopAtTheEnds)
{
    fill(3);
    frmNyms &w = NymsWindow::get();
    // The first row is selected, so Up is disabled and a click on it changes nothing.
    EXPECT_FALSE(w.cmdUpDown[0]->isEnabled());
    w.cmdUpDown_Click(0);
    EXPECT_EQ(listed(w), (QStringList{"n0@x", "n1@x", "n2@x"}));
    w.txtAccount[2]->setText("0xEDIT");
    w.txtAccount[0]->setText("edited@x");
    // Down swaps rows 0 and 1. The typed edits go into the moved row, which is now row 1, and row
    // 1's account and sets move up to row 0. The list text still shows the old name because only
    // Update refreshes it.
    w.cmdUpDown_Click(1);
    EXPECT_EQ(listed(w), (QStringList{"n1@x", "n0@x", "n2@x"})); // the old text until Update
    EXPECT_EQ(w.lstNyms->currentRow(), 1);
    EXPECT_EQ(shared().NymTable[1][2], "0xEDIT");
    EXPECT_EQ(shared().NymTable[1][0], "edited@x");
    EXPECT_EQ(shared().NymTable[0][0], "n1@x");
    EXPECT_EQ(shared().NymConvPass[0][0], "cur1");
    w.lstNyms->setCurrentRow(2);
    // On the last row Down is disabled, and a click leaves the selection where it is.
    EXPECT_FALSE(w.cmdUpDown[1]->isEnabled());
    w.cmdUpDown_Click(1);
    EXPECT_EQ(w.lstNyms->currentRow(), 2);
}

TEST_F(NymsWindowTest, OptionCells)
{
    fill(3);
    // Row 0 has only cell 5 true, so optSend[1] is checked. Row 1's empty cells give no option, so
    // the earlier choice remains. Row 2 has cell 4 true, which selects optSend[0].
    shared().NymTable[0][4] = "False";
    shared().NymTable[0][5] = "True";
    shared().NymTable[0][6] = "False";
    shared().NymTable[1][4] = shared().NymTable[1][5] = shared().NymTable[1][6] = "";
    frmNyms &w = NymsWindow::get();
    EXPECT_TRUE(w.optSend[1]->isChecked());
    w.lstNyms->setCurrentRow(1); // all empty: the choice stays
    EXPECT_TRUE(w.optSend[1]->isChecked());
    w.lstNyms->setCurrentRow(2);
    EXPECT_TRUE(w.optSend[0]->isChecked());
}

TEST_F(NymsWindowTest, ReceiverAndBroadcast)
{
    LinkedWindowDoubles doubles{{WindowKind::MessageBook0, "m0"}, {WindowKind::MessageBook1, "m1"},
                                {WindowKind::NymBook0, "n0"}};
    doubles[WindowKind::MessageBook0].channel = "remailer";
    doubles[WindowKind::NymBook0].channel = "from@x";
    shared().BookPaths[0] = "/b/m.mbk";
    shared().NymBookPaths[0] = "/b/n.nbk";
    // One row is filled before the window opens and two after it, so the window shows the second
    // row only once it reloads.
    fill(1);
    frmNyms &w = NymsWindow::get();
    fill(2);
    // The text counts only when the marker starts it.
    w.setChannelText("x" + PartMarker); // not at the start: left alone
    EXPECT_EQ(w.lstNyms->count(), 1);
    EXPECT_TRUE(doubles[WindowKind::NymBook0].channelLog.isEmpty());
    // On receiving it, the window reloads both rows and selects row 0. It then sends the marker
    // plus "A" plus each linked window's channel text to MessageBook0 and NymBook0. MessageBook1,
    // whose book path is left unset, gets nothing.
    w.setChannelText(PartMarker + "old");
    EXPECT_EQ(listed(w), (QStringList{"n0@x", "n1@x"}));
    EXPECT_EQ(w.txtAccount[0]->text(), "n0@x");
    EXPECT_EQ(doubles[WindowKind::MessageBook0].channelLog, QStringList{PartMarker + "Aremailer"});
    EXPECT_TRUE(doubles[WindowKind::MessageBook1].channelLog.isEmpty());
    EXPECT_EQ(doubles[WindowKind::NymBook0].channelLog, QStringList{PartMarker + "Afrom@x"});
}

TEST_F(NymsWindowTest, ExitAndUnloadHandOnAWholeRegistry)
{
    fill(3);
    frmNyms &w = NymsWindow::get();
    w.move(40, 60);
    shared().PosNyms = {toTwips(40), toTwips(60)}; // where it is: Exit changes no place
    w.lstNyms->setCurrentRow(1);
    // New at row 1 leaves an empty row. Exit drops it, so three rows remain with n1@x back in row
    // 1, and the selection follows n1@x.
    w.cmdNew_Click(); // a gap at 1, left empty
    w.lstNyms->setCurrentRow(2);
    shared().UserDataChanged = false;
    w.cmdExit_Click();
    EXPECT_FALSE(shared().UserDataChanged);
    EXPECT_EQ(listed(w), (QStringList{"n0@x", "n1@x", "n2@x"}));
    EXPECT_EQ(w.txtAccount[0]->text(), "n1@x");
    EXPECT_EQ(shared().NymTable[1][0], "n1@x");
    // Exit stores the window's place in twips. Since it equals the preset place, the user data
    // stays unchanged.
    EXPECT_EQ(shared().PosNyms[0], w.geometryTwips().x());
    EXPECT_EQ(shared().PosNyms[1], w.geometryTwips().y());

    w.cmdNew_Click();
    // Zeroing the stored place means unload finds a different place. It writes that place and
    // marks the user data changed, and the gap New made is dropped again.
    shared().PosNyms = {0, 0};
    shared().UserDataChanged = false;
    EXPECT_TRUE(NymsWindow::unload());
    EXPECT_EQ(shared().NymTable[1][0], "n1@x");
    EXPECT_TRUE(shared().NymTable[3][0].isEmpty());
    EXPECT_NE(shared().PosNyms[0], 0);
    EXPECT_TRUE(shared().UserDataChanged); // a place other than the one stored is written
}

} // namespace
