// The replay book: its names and recipient, and the window turned into it.
#include "replay_book.h"
#include "run_fixture.h"

using namespace morvel;
using namespace morvel::test;

namespace {

// Each case shows how the paths come from the book path. The stem is everything before the last
// dot. The output path keeps the whole stem and adds ".asc". The replay path cuts the stem's file
// name to eight characters and adds ".bk_". So "LongerThanEight" gives "LongerTh.bk_" but
// "LongerThanEight.asc", and "my.letter" gives "my.lette.bk_". A name with no dot uses its whole
// name as the stem.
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
    // The entry is the output path, five spaces and ";Encode: None", the same form the window's
    // attachment rows use.
    EXPECT_EQ(replayAttachmentEntry("/b/Letter.bk"), "/b/Letter.asc     ;Encode: None");
}

// A From holding '@' gives "send@" plus its part after the '@', whatever To says. A From that is
// present but not an address gives no recipient at all. Only a From that is blank or just spaces
// falls back to the first To, which is kept as typed, leading space included. Both blank gives
// none.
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
    // The window is turned into the replay book in place. Book slot 0 gets the ".bk_" path and To
    // gets the derived recipient. From and subject are cleared. The first attachment row becomes
    // the output entry while the blank second row stays. The remailer list shrinks to one blank
    // row, and the replay box is unchecked.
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
    // Only the window and the shared book path change; no ".bk_" file appears on disk.
    EXPECT_FALSE(QFile::exists(d.file("Books/Blank.bk_"))); // nothing is written
    Q_UNUSED(book)
}

TEST_F(ReplayWindowTest, AFromWithoutAtSignOrNoAddressAtAllLeavesTheWindowAlone)
{
    frmMBook &w = openRunnable(0);
    w.cboFrom->setEditText("joe");
    w.PrepareReplayBook();
    // With "joe" there is no recipient, so the book path and From stay untouched. Clearing both
    // From and the first To leaves no recipient either, and the remailer list still holds "alpha".
    EXPECT_EQ(shared().BookPaths[0], d.file("Books/Blank.bk"));
    EXPECT_EQ(w.cboFrom->currentText(), "joe");
    w.cboFrom->setEditText("");
    w.cboTo[0]->setEditText("");
    w.PrepareReplayBook();
    EXPECT_EQ(shared().BookPaths[0], d.file("Books/Blank.bk"));
    EXPECT_EQ(w.lstRemailers->item(0)->text(), "alpha");
}

} // namespace

namespace {

TEST_F(ReplayWindowTest, AnswerNoTurnsTheRunBookIntoItsReplayBookAndAFailedSendAfterYesKeepsIt)
{
    SharedState &s = shared();
    s.ActiveSMTP = 0;
    s.SMTPServers[0][0] = QStringLiteral("sam@example.org");
    s.SMTPServers[0][2] = QStringLiteral("127.0.0.1:1"); // nobody listens
    // The callback writes the ".bk0" header file and ".bk1" body as a run would leave them, so the
    // send step has a message to work on.
    alsoDo = [this](const PlayedRun &) {
        d.write("Books/Blank.bk0", "MRV_MAILHEADER\r\n\r\n\r\n\r\nCreated today\r\n---Headers\r\nTo: a@remailers.test\r\n");
        d.write("Books/Blank.bk1", "body\r\n");
    };
    // After Yes the failed send shows an error box, and the window keeps its book, From and replay
    // box. After No the window becomes the replay book, as PrepareReplayBook does.
    for (int answer : {vbYes, vbNo}) {
        SCOPED_TRACE(answer == vbYes ? "Yes" : "No");
        frmMBook &w = openRunnable(0);
        w.cboFrom->setEditText("joe@nym.test");
        w.chkReplay->setChecked(true);
        scriptedDialogs().expectMsgBox("Send/Queue message now?", answer);
        if (answer == vbYes)
            scriptedDialogs().expectMsgBox("An error occurred sending message Blank", vbOK);
        w.cmdRunBook_Click();
        // This waits until the run is idle and every scripted box has been answered. The ASSERT
        // ends the test rather than running the next answer on a window that never settled.
        ASSERT_TRUE(waitFor([&] { return idle(w) && scriptedDialogs().pending() == 0; }));
        if (answer == vbYes) {
            EXPECT_EQ(s.BookPaths[0], d.file("Books/Blank.bk"));
            EXPECT_EQ(w.cboFrom->currentText(), "joe@nym.test");
            EXPECT_TRUE(w.chkReplay->isChecked());
        } else {
            EXPECT_EQ(s.BookPaths[0], d.file("Books/Blank.bk_"));
            EXPECT_EQ(w.cboTo[0]->currentText(), "send@nym.test");
            EXPECT_EQ(w.lstAttach->item(0)->text(), d.file("Books/Blank.asc") + "     ;Encode: None");
        }
        // The window is unloaded and its deferred deletion delivered, so the next pass opens a
        // fresh window.
        frmMBook0::unload();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace
