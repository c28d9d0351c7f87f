// The replay book: its names and recipient, and the window turned into it.
#include "replay_book.h"
#include "run_fixture.h"

using namespace morvel;
using namespace morvel::test;

namespace {

TEST(ReplayBook, NamesComeFromTheBookNameBeforeItsLastDot)
{
    struct Case {
        QString book, output, replay;
    } cases[] = {
        {"/b/Letter.bk", "/b/Letter.asc", "/b/Letter.bk_"},
        {"/b/LongerThanEight.bk", "/b/LongerThanEight.asc", "/b/LongerTh.bk_"},
        {"/b/my.letter.bk", "/b/my.letter.asc", "/b/my.lette.bk_"},
        {"/b/noext", "/b/noext.asc", "/b/noext.bk_"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(replayOutputPath(c.book), c.output);
        EXPECT_EQ(replayBookPath(c.book), c.replay);
    }
    EXPECT_EQ(replayAttachmentEntry("/b/Letter.bk"), "/b/Letter.asc     ;Encode: None");
}

TEST(ReplayBook, RecipientIsTheSendAddressOfFromOrElseTheFirstTo)
{
    struct Case {
        QString from, to;
        std::optional<QString> recipient;
    } cases[] = {
        {"joe@nym.example.net", "bob@example.org", "send@nym.example.net"},
        {"joe", "bob@example.org", std::nullopt}, // a From that is no address
        {"  ", "bob@example.org", "bob@example.org"},
        {"", " bob@example.org", " bob@example.org"},
        {"", "  ", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(replayRecipient(c.from, c.to), c.recipient) << c.from.toStdString() << "|" << c.to.toStdString();
}

class ReplayWindowTest : public BookRunTest {};

TEST_F(ReplayWindowTest, TheWindowBecomesTheUnsavedReplayBook)
{
    frmMBook &w = openRunnable(0);
    const QString book = d.file("Books/Blank.bk");
    w.cboFrom->setEditText("joe@nym.example.net");
    w.txtSubject->setText("Hello");
    w.lstAttach->clear();
    w.lstAttach->addItems({"/d/one     ;Encode: None", ""});
    w.chkReplay->setChecked(true);
    w.PrepareReplayBook();
    EXPECT_EQ(shared().BookPaths[0], d.file("Books/Blank.bk_"));
    EXPECT_EQ(w.cboTo[0]->currentText(), "send@nym.example.net");
    EXPECT_EQ(w.cboFrom->currentText(), "");
    EXPECT_EQ(w.txtSubject->text(), "");
    ASSERT_EQ(w.lstAttach->count(), 2);
    EXPECT_EQ(w.lstAttach->item(0)->text(), d.file("Books/Blank.asc") + "     ;Encode: None");
    EXPECT_EQ(w.lstAttach->item(1)->text(), "");
    ASSERT_EQ(w.lstRemailers->count(), 1);
    EXPECT_EQ(w.lstRemailers->item(0)->text(), "");
    EXPECT_FALSE(w.chkReplay->isChecked());
    EXPECT_TRUE(w.windowTitle().endsWith("Replay Book")) << w.windowTitle().toStdString();
    EXPECT_FALSE(QFile::exists(d.file("Books/Blank.bk_"))); // nothing is written
    Q_UNUSED(book)
}

TEST_F(ReplayWindowTest, AFromWithoutAtSignOrNoAddressAtAllLeavesTheWindowAlone)
{
    frmMBook &w = openRunnable(0);
    w.cboFrom->setEditText("joe");
    w.PrepareReplayBook();
    EXPECT_EQ(shared().BookPaths[0], d.file("Books/Blank.bk"));
    EXPECT_EQ(w.cboFrom->currentText(), "joe");
    w.cboFrom->setEditText("");
    w.cboTo[0]->setEditText("");
    w.PrepareReplayBook();
    EXPECT_EQ(shared().BookPaths[0], d.file("Books/Blank.bk"));
    EXPECT_EQ(w.lstRemailers->item(0)->text(), "alpha");
}

} // namespace
