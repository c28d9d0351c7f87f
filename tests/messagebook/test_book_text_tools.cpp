// The book window's replies and text tools offscreen: replies from the
// viewer (first activation and the "Y" command) and from the clipboard,
// the clipboard kept in all its formats by every command that puts text
// in, the edit commands, the address buttons, text files, Clear Book and
// the archive file browser.
#include "book_window_setup.h"
#include "frm_mbook.h"
#include "run_fixture.h"
#include "recording_desktop.h"
#include "scripted_dialogs.h"
#include "shared_state.h"
#include "temp_folder.h"

#include <QApplication>
#include <QFile>
#include <QTextBlock>
#include <QTextCursor>
#include <functional>
#include <gtest/gtest.h>

using namespace morvel;
using test::scriptedDialogs;

namespace {

// A received mail in mbox form, with a leading "From " line, CRLF line ends and a two-line body.
// The tests expect replies to take To from "From:", Subject as "Re: lunch", Newsgroups with the
// spaces after commas dropped, and Message-Id as the References value.
const QString Received = QStringLiteral(
    "From alice@example.org Sat Dec 12 10:00:00 2026\r\n"
    "From: Alice <alice@example.org>\r\n"
    "Date: Sat, 12 Dec 2026 10:00:00 -0000\r\n"
    "Subject: lunch\r\n"
    "Newsgroups: alt.a, alt.b\r\n"
    "Message-Id: <m1@example.org>\r\n"
    "\r\n"
    "Shall we meet at noon?\r\n"
    "Bring the map.\r\n");
// The attribution joins the Date value and the From value with two spaces, as the expected texts
// show.
const QString Attribution = QStringLiteral("On Sat, 12 Dec 2026 10:00:00 -0000  Alice <alice@example.org> wrote:\r\n");
// Only the body is quoted. Each line gets ">" and ends in CRLF, and the headers and the blank
// separator line are left out.
const QString QuotedBody = QStringLiteral(">Shall we meet at noon?\r\n>Bring the map.\r\n");

// Each test opens book window 0 over a temporary folder. A recording desktop stands in for the
// clipboard, holding text plus two other formats, so every text command can be checked for leaving
// all three in place.
class BookTextTest : public test::DialogTest {
protected:
    test::TempFolder d;
    test::RunMainDouble main;
    test::RecordingDesktop desk;
    // The book folder returned by the window setup. The Y command test writes its .bk file here.
    QString books;

    // Book windows are set up first, because that call returns the book folder; the clipboard is
    // filled after it.
    void SetUp() override
    {
        books = test::setUpBookWindows(d, main);
        shared().Settings[SetWorkPath] = QStringLiteral("/work");
        // Something on the clipboard besides its text, as another program leaves it.
        desk.clipboard = QStringLiteral("kept text");
        // These bytes must come back unchanged. A command that put only text back would lose them.
        desk.otherFormats = {{QStringLiteral("text/html"), "<b>kept</b>"}, {QStringLiteral("image/png"), "\x89PNG"}};
    }
    // Options[5] goes back to "0" because the clear tests change it and shared state outlives a
    // test. Posted deferred deletes are flushed so the unloaded window is really gone before the
    // window links are cleared.
    void TearDown() override
    {
        shared().Options[5] = QStringLiteral("0");
        frmMBook0::unload();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        windowLinks().clear();
        test::DialogTest::TearDown();
    }
    // BookPaths[0] is set before the window is made, so activation sees it. Form_Activate is where
    // a pending viewer reply is picked up on first activation.
    frmMBook &open(const QString &path = {})
    {
        shared().BookPaths[0] = path;
        frmMBook &w = frmMBook0::get();
        w.setFormTag(QStringLiteral("0"));
        w.Form_Activate();
        return w;
    }
    // Compares against the values from SetUp. A command that borrows the clipboard must put back
    // the text and both other formats.
    void expectClipboardKept()
    {
        EXPECT_EQ(desk.clipboard, QStringLiteral("kept text"));
        EXPECT_EQ(desk.otherFormats.value(QStringLiteral("text/html")), QByteArray("<b>kept</b>"));
        EXPECT_EQ(desk.otherFormats.value(QStringLiteral("image/png")), QByteArray("\x89PNG"));
    }
    // Text first, then caret, then length, since setting the text moves the caret. A length of 0
    // leaves a bare caret.
    static void setCaret(frmMBook &w, const QString &text, int caret, int length = 0)
    {
        w.txtMessage->setText(text);
        w.txtMessage->setSelStart(caret);
        w.txtMessage->setSelLength(length);
    }
};

} // namespace

TEST_F(BookTextTest, ReplyFromTheViewerOnFirstActivationQuotesAndKeepsTheCaret)
{
    SharedState &s = shared();
    // ReplyText and ViewerLoaded are set before opening, so the first activation turns this into a
    // reply.
    s.ReplyText = Received;
    s.ViewerLoaded = true;
    // With Options[7] at "0" the window asks whether to quote, and the scripted answer is Yes.
    s.Options[7] = QStringLiteral("0");
    scriptedDialogs().expectMsgBox(QStringLiteral("Quote original message in reply?"), vbYes);
    frmMBook &w = open();
    // The reply uses up ReplyText, so a later activation does not reply again.
    EXPECT_TRUE(s.ReplyText.isEmpty());
    EXPECT_EQ(w.selectedTab(), 1);
    EXPECT_EQ(w.cboTo[0]->currentText(), QStringLiteral("Alice <alice@example.org>"));
    EXPECT_EQ(w.txtSubject->text(), QStringLiteral("Re: lunch"));
    EXPECT_EQ(w.cboHeader[0]->currentText(), QStringLiteral("Newsgroups:"));
    EXPECT_EQ(w.cboHeaderValue[0]->currentText(), QStringLiteral("alt.a,alt.b"));
    EXPECT_EQ(w.cboHeader[1]->currentText(), QStringLiteral("References:"));
    EXPECT_EQ(w.cboHeaderValue[1]->currentText(), QStringLiteral("<m1@example.org>"));
    EXPECT_EQ(w.txtMessage->Text(), Attribution + QuotedBody);
    EXPECT_EQ(w.txtMessage->SelStart(), 0);
    // The saved length equals the new text, so the freshly quoted reply counts as unchanged text.
    EXPECT_EQ(w.SavedTextLength, w.txtMessage->Text().size());
    expectClipboardKept();
}

TEST_F(BookTextTest, ReplyFromTheViewerWithYesNoAndCancel)
{
    SharedState &s = shared();
    frmMBook &w = open();
    s.Options[7] = QStringLiteral("0");

    struct Case {
        int answer;
        bool fieldsSet;
        QString text;
    };
    // Cancel leaves fields and text alone. No fills the fields without quoting. Yes also puts the
    // quote at caret 3, between "abc" and "def".
    const Case cases[] = {
        {vbCancel, false, QStringLiteral("abcdef")},
        {vbNo, true, QStringLiteral("abcdef")},
        {vbYes, true, QStringLiteral("abc") + Attribution + QuotedBody + QStringLiteral("def")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer);
        // Each case starts from a cleared book on tab 2, so the switch to tab 1 and the filled
        // fields are the reply's own doing.
        w.ClearBook();
        w.selectTab(2);
        s.ReplyText = Received;
        setCaret(w, QStringLiteral("abcdef"), 3);
        scriptedDialogs().expectMsgBox(QStringLiteral("Quote original message in reply?"), c.answer);
        w.ReplyToMessage(QStringLiteral("Viewer"));
        // ReplyText is emptied even when the question is cancelled.
        EXPECT_TRUE(s.ReplyText.isEmpty());
        EXPECT_EQ(w.selectedTab(), 1);
        EXPECT_EQ(w.txtSubject->text(), c.fieldsSet ? QStringLiteral("Re: lunch") : QString());
        EXPECT_EQ(w.cboTo[0]->currentText(), c.fieldsSet ? QStringLiteral("Alice <alice@example.org>") : QString());
        EXPECT_EQ(w.txtMessage->Text(), c.text);
        // The caret stays at 3 in every case, in front of any inserted quote.
        EXPECT_EQ(w.txtMessage->SelStart(), 3);
        expectClipboardKept();
    }
}

TEST_F(BookTextTest, YCommandLoadsTheBookAndReplies)
{
    SharedState &s = shared();
    frmMBook &w = open();
    // With "1" no question is asked, so no message box is scripted.
    s.Options[7] = QStringLiteral("1"); // always quote, no question
    s.Options[5] = QStringLiteral("0");
    // A book to hand over: the window's own, written by itself.
    w.txtMessage->setText(QStringLiteral("PS"));
    // The window writes its own "PS" text as the book that the Y command will load.
    ASSERT_TRUE(w.WriteBook(books + QStringLiteral("/Answer.bk")));
    s.BookPaths[5] = books + QStringLiteral("/Answer.bk");
    w.txtMessage->setText(QString());
    s.ReplyText = Received;
    // Y loads BookPaths[5] into slot 0 and then replies. The quote goes in at caret 0, in front of
    // the loaded "PS".
    windowLinks().sendCommand(WindowKind::MessageBook0, u'Y');
    EXPECT_EQ(s.BookPaths[0], books + QStringLiteral("/Answer.bk"));
    EXPECT_EQ(w.txtMessage->Text(), Attribution + QuotedBody + QStringLiteral("PS"));
    EXPECT_EQ(w.txtMessage->SelStart(), 0);
    EXPECT_TRUE(s.ReplyText.isEmpty());
}

TEST_F(BookTextTest, ReplyFromTheClipboardAndMessagesWithoutFrom)
{
    SharedState &s = shared();
    frmMBook &w = open();
    // With "2" the reply never quotes, so the message text stays empty below.
    s.Options[7] = QStringLiteral("2"); // never quote

    // No "From: " on the clipboard: the box, and nothing changes.
    desk.clipboard = QStringLiteral("just some text");
    // Without "From: " on the clipboard, only this box appears and no field is touched.
    scriptedDialogs().expectMsgBox(QStringLiteral("Please copy the message (including headers) to the clipboard."),
                                   vbOK);
    w.mnuReply_Click();
    EXPECT_EQ(scriptedDialogs().last().title, QStringLiteral("Reply To Clipboard - No Message Found"));
    EXPECT_TRUE(w.txtSubject->text().isEmpty());

    // A follow-up leaves To alone; a reply sets it. Line feeds alone are read too.
    desk.clipboard = QString(Received).replace(QStringLiteral("\r\n"), QStringLiteral("\n")) +
                     QStringLiteral("Followup-To: ignored, since after the body\n");
    w.cboTo[0]->setEditText(QStringLiteral("keep@example.org"));
    // Reply Post sets Subject and Newsgroups but leaves To. Reply, two lines on, also sets To.
    w.mnuReplyPost_Click();
    EXPECT_EQ(w.cboTo[0]->currentText(), QStringLiteral("keep@example.org"));
    EXPECT_EQ(w.txtSubject->text(), QStringLiteral("Re: lunch"));
    EXPECT_EQ(w.cboHeaderValue[0]->currentText(), QStringLiteral("alt.a,alt.b"));
    w.mnuReply_Click();
    EXPECT_EQ(w.cboTo[0]->currentText(), QStringLiteral("Alice <alice@example.org>"));
    EXPECT_TRUE(w.txtMessage->Text().isEmpty());

    // A reply to a message without ids empties the References row left from before.
    desk.clipboard = QStringLiteral("From: b@x\r\n\r\nhi");
    w.mnuReply_Click();
    EXPECT_EQ(w.cboHeader[1]->currentText(), QStringLiteral("References:"));
    EXPECT_TRUE(w.cboHeaderValue[1]->currentText().isEmpty());
    EXPECT_TRUE(w.cboHeaderValue[0]->currentText().isEmpty());

    // From the viewer a message without "From: " is quoted whole, no field touched.
    w.txtSubject->setText(QStringLiteral("mine"));
    // Without "From: ", the viewer text is quoted line by line and a CRLF is added after the last
    // line.
    s.ReplyText = QStringLiteral("no headers here\r\nsecond line");
    w.ReplyToMessage(QStringLiteral("Viewer"));
    EXPECT_EQ(w.txtMessage->Text(), QStringLiteral(">no headers here\r\n>second line\r\n"));
    EXPECT_EQ(w.txtSubject->text(), QStringLiteral("mine"));
}

TEST_F(BookTextTest, EveryCommandThatPutsTextInKeepsTheClipboardInAllItsFormats)
{
    SharedState &s = shared();
    frmMBook &w = open();
    s.Options[50] = QStringLiteral("-- \r\nsig");
    s.Options[7] = QStringLiteral("1");
    // Written into the temporary folder, so the Insert Text File case can pick it from the
    // scripted open dialog.
    const QString file = d.write("insert.txt", "from a file");
    struct Case {
        const char *name;
        std::function<void()> run;
        QString text;
    };
    // Each command inserts at caret 2 of "abcd". Paste As Quote puts ">" in front and ends the
    // line with CRLF, the signature comes from Options[50], and menu index 4 is Paste.
    const Case cases[] = {
        {"Paste As Quote", [&] { w.mnuPasteQuote_Click(); }, QStringLiteral("ab>kept text\r\ncd")},
        {"Paste Signature", [&] { w.mnuPasteSig_Click(); }, QStringLiteral("ab-- \r\nsigcd")},
        {"Paste", [&] { w.mnuEditArray_Click(4); }, QStringLiteral("abkept textcd")},
        {"Insert Text File",
         [&] {
             scriptedDialogs().expectOpenFile(file, QStringLiteral("Open Text File"));
             w.mnuInsert_Click();
         },
         QStringLiteral("abfrom a filecd")},
        {"Reply from the viewer",
         [&] {
             s.ReplyText = QStringLiteral("From: x@y\r\nDate: d\r\n\r\nbody");
             w.ReplyToMessage(QStringLiteral("Viewer"));
         },
         QStringLiteral("abOn d  x@y wrote:\r\n>body\r\ncd")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        setCaret(w, QStringLiteral("abcd"), 2);
        c.run();
        EXPECT_EQ(w.txtMessage->Text(), c.text);
        expectClipboardKept();
    }
    // An empty clipboard: Paste As Quote puts nothing in.
    desk.clearClipboard();
    setCaret(w, QStringLiteral("abcd"), 2);
    w.mnuPasteQuote_Click();
    EXPECT_EQ(w.txtMessage->Text(), QStringLiteral("abcd"));
}

TEST_F(BookTextTest, InsertedTextCarriesTheMessageFont)
{
    SharedState &s = shared();
    // Options 20 to 22 give the family, size and bold flag that inserted text is expected to
    // carry.
    s.Options[20] = QStringLiteral("Courier");
    s.Options[21] = QStringLiteral("14");
    s.Options[22] = QStringLiteral("True");
    s.Options[50] = QStringLiteral("sig");
    frmMBook &w = open();
    setCaret(w, QStringLiteral("ab"), 1);
    w.mnuPasteSig_Click();
    ASSERT_EQ(w.txtMessage->Text(), QStringLiteral("asigb"));
    QTextCursor c(w.txtMessage->document());
    // In "asigb" position 3 follows "i", at index 2. That character is inside the inserted
    // signature, so its format is the inserted one.
    c.setPosition(3); // the format of the character before: "i"
    EXPECT_EQ(c.charFormat().fontPointSize(), 14);
    EXPECT_EQ(c.charFormat().fontWeight(), QFont::Bold);
    EXPECT_TRUE(c.charFormat().fontFamilies().toStringList().contains(QStringLiteral("Courier")));
}

TEST_F(BookTextTest, EditCommandsAndCopyAppend)
{
    frmMBook &w = open();
    // Copy Append: the old text, then the selection.
    desk.setClipboardText(QStringLiteral("a"));
    setCaret(w, QStringLiteral("xbx"), 1, 1);
    // Index 2 appends the selected "b" to the clipboard's "a", giving "ab".
    w.mnuEditArray_Click(2);
    EXPECT_EQ(desk.clipboard, QStringLiteral("ab"));
    // Nothing selected: the clipboard stays.
    setCaret(w, QStringLiteral("xbx"), 1);
    w.mnuEditArray_Click(2);
    EXPECT_EQ(desk.clipboard, QStringLiteral("ab"));
    // Copy, then Cut, on the shown box.
    setCaret(w, QStringLiteral("one\r\ntwo"), 2, 4);
    w.mnuEditArray_Click(1);
    EXPECT_EQ(desk.clipboard, QStringLiteral("e\nt"));
    // Cut, at index 3, leaves "on" + "wo". Index 0 then brings the cut text back.
    w.mnuEditArray_Click(3);
    EXPECT_EQ(w.txtMessage->Text(), QStringLiteral("onwo"));
    w.mnuEditArray_Click(0);
    EXPECT_EQ(w.txtMessage->Text(), QStringLiteral("one\r\ntwo"));
    // On the Extra tab the header box is the one.
    w.selectTab(2);
    w.txtHeaders->setPlainText(QStringLiteral("X-A: 1"));
    // On tab 2, Paste goes into the header box at its caret, in front of "X-A: 1".
    w.mnuEditArray_Click(4);
    EXPECT_EQ(w.txtHeaders->toPlainText(), QStringLiteral("e\ntX-A: 1"));
    w.mnuSelectAll_Click();
    EXPECT_EQ(w.txtHeaders->textCursor().selectedText().size(), w.txtHeaders->toPlainText().size());
}

TEST_F(BookTextTest, SplitLinesRewrapsTheMessage)
{
    frmMBook &w = open();
    w.mnuSplitLines_Click(); // an empty text stays empty
    EXPECT_TRUE(w.txtMessage->Text().isEmpty());
    // Worked split: 200 x's become lines of 79, 79 and 42, and a CRLF is added after "end".
    w.txtMessage->setText(QString(200, u'x') + QStringLiteral("\r\nend"));
    w.mnuSplitLines_Click();
    EXPECT_EQ(w.txtMessage->Text(),
              QString(79, u'x') + "\r\n" + QString(79, u'x') + "\r\n" + QString(42, u'x') + "\r\nend\r\n");
}

TEST_F(BookTextTest, AddressButtonsSearchAndConcatenate)
{
    SharedState &s = shared();
    s.AddressList[0] = QStringLiteral("one@mail.test");
    s.AddressList[1] = QStringLiteral("Rex@mail.test");
    s.AddressList[2] = QStringLiteral("lex@mail.test");
    // AddressListEnd ends the list, so only the three entries before it are searched.
    s.AddressList[3] = AddressListEnd;
    frmMBook &w = open();
    w.cboTo[1]->setEditText(QStringLiteral("ex"));
    // "ex" matches "Rex" and "lex". Clicking the search button four times gives this order,
    // staying on "lex" for one more click before going back.
    const QString expected[] = {"Rex@mail.test", "lex@mail.test", "lex@mail.test", "Rex@mail.test"};
    for (const QString &e : expected) {
        w.cmdSearch[1]->click();
        EXPECT_EQ(w.cboTo[1]->currentText(), e);
    }

    // Each click puts the typed address in front of the earlier ones, so A, B, C gives "C,B,A".
    for (const char *address : {"A", "B", "C"}) {
        w.cboTo[0]->setEditText(QLatin1String(address));
        w.cmdAddTo[0]->click();
    }
    EXPECT_EQ(w.cboTo[0]->currentText(), QStringLiteral("C,B,A"));
    w.cboTo[1]->setEditText(QStringLiteral("D"));
    w.cmdAddTo[1]->click();
    EXPECT_EQ(w.cboTo[1]->currentText(), QStringLiteral("D"));
    // Row 1 does not join onto row 0's list: it and ConcatText hold only "D".
    EXPECT_EQ(w.ConcatText, QStringLiteral("D"));
}

TEST_F(BookTextTest, TextFiles)
{
    SharedState &s = shared();
    frmMBook &w = open();
    const QString inserted = d.write("insert.txt", "INSERTED\nTEXT");

    // Insert Text File with 5 characters selected at position 10: in before
    // the selection, which follows it, and the file's text selected.
    setCaret(w, QStringLiteral("0123456789abcdefghij"), 10, 5);
    scriptedDialogs().expectOpenFile(inserted, QStringLiteral("Open Text File"));
    w.mnuInsert_Click();
    EXPECT_EQ(w.txtMessage->Text(), QStringLiteral("0123456789INSERTED\r\nTEXTabcdefghij"));
    EXPECT_EQ(w.txtMessage->SelStart(), 10);
    EXPECT_EQ(w.txtMessage->SelLength(), 14);
    // InsertPath keeps the chosen file.
    EXPECT_EQ(s.InsertPath, inserted);
    // Cancelled: nothing changes.
    scriptedDialogs().expectOpenFile(std::nullopt);
    w.mnuInsert_Click();
    EXPECT_EQ(w.txtMessage->Text(), QStringLiteral("0123456789INSERTED\r\nTEXTabcdefghij"));

    // On the Extra tab the file goes into the extra headers.
    w.selectTab(2);
    scriptedDialogs().expectOpenFile(inserted);
    w.mnuInsert_Click();
    EXPECT_EQ(w.txtHeaders->toPlainText(), QStringLiteral("INSERTED\nTEXT"));
    // The header box keeps the bare line feed, so here the selection is 8 + 1 + 4 = 13.
    EXPECT_EQ(w.txtHeaders->textCursor().selectedText().size(), 13);
    w.selectTab(1);

    // Load Text File replaces the text; a missing file is reported.
    scriptedDialogs().expectOpenFile(inserted, QStringLiteral("Open Text File"));
    w.mnuLoadText_Click();
    EXPECT_EQ(w.txtMessage->Text(), QStringLiteral("INSERTED\r\nTEXT"));
    // The dialog starts in the folder of the file inserted earlier, which is the temporary folder.
    EXPECT_EQ(scriptedDialogs().last().fileRequest.initDir, d.path());
    // A file that does not exist brings this box and leaves the text as it was.
    scriptedDialogs().expectOpenFile(d.file("gone.txt")).expectMsgBox(QStringLiteral("The specified file was not found."), vbOK);
    w.mnuLoadText_Click();
    EXPECT_EQ(w.txtMessage->Text(), QStringLiteral("INSERTED\r\nTEXT"));

    // The clipboard saved, appended (joined to the file's last line) and loaded.
    const QString out = d.file("clip.txt");
    desk.setClipboardText(QStringLiteral("first"));
    scriptedDialogs().expectSaveFile(out, QStringLiteral("Save Clipboard to File"));
    w.mnuWriteClip_Click(0);
    desk.setClipboardText(QStringLiteral(" second"));
    scriptedDialogs().expectSaveFile(out, QStringLiteral("Append Clipboard to File"));
    // Index 0 saves the clipboard and index 1 appends to the file with no separator, giving "first
    // second". Index 2, below, loads the file onto the clipboard.
    w.mnuWriteClip_Click(1);
    EXPECT_EQ(d.read("clip.txt"), QByteArray("first second"));
    EXPECT_EQ(w.barStat->currentMessage(), QStringLiteral("Text appended to ") + out);
    EXPECT_EQ(w.SavePathname, out);
    scriptedDialogs().expectOpenFile(out);
    w.mnuWriteClip_Click(2);
    EXPECT_EQ(desk.clipboard, QStringLiteral("first second"));
    // A cancelled open leaves the clipboard alone.
    scriptedDialogs().expectOpenFile(std::nullopt);
    w.mnuWriteClip_Click(2);
    EXPECT_EQ(desk.clipboard, QStringLiteral("first second"));

    // Save Text As writes the message text.
    scriptedDialogs().expectSaveFile(d.file("text.txt"), QStringLiteral("Save Text File"));
    w.mnuSaveText_Click();
    // Save Text As writes the box's CRLF text as it is.
    EXPECT_EQ(d.read("text.txt"), QByteArray("INSERTED\r\nTEXT"));
    EXPECT_EQ(w.barStat->currentMessage(), QStringLiteral("Text written to ") + d.file("text.txt"));
    // A folder that is gone: the error, no "written".
    scriptedDialogs().expectSaveFile(d.file("nowhere/text.txt")).expectMsgBox(QStringLiteral("An error occurred saving"),
                                                                              vbOK);
    w.mnuSaveText_Click();
    EXPECT_EQ(scriptedDialogs().last().title, QStringLiteral("File Not Saved"));
    EXPECT_EQ(w.barStat->currentMessage(), QStringLiteral("Text written to ") + d.file("text.txt"));
}

TEST_F(BookTextTest, ClearBookAndClearAllText)
{
    SharedState &s = shared();
    frmMBook &w = open();
    auto fill = [&] {
        w.cboTo[0]->setEditText(QStringLiteral("x@y"));
        w.txtMessage->setText(QStringLiteral("text"));
        w.lstRemailers->clear();
        w.lstRemailers->addItems({QStringLiteral("alpha"), QString()});
    };
    fill();
    // With Options[5] at "1", Clear Book asks first, and Cancel keeps everything.
    s.Options[5] = QStringLiteral("1");
    scriptedDialogs().expectMsgBox(QStringLiteral("Clear book?"), vbCancel);
    w.mnuClear_Click();
    EXPECT_EQ(w.cboTo[0]->currentText(), QStringLiteral("x@y"));
    scriptedDialogs().expectMsgBox(QStringLiteral("Clear book?"), vbOK);
    w.cmdClearBook->click();
    EXPECT_TRUE(w.cboTo[0]->currentText().isEmpty());
    EXPECT_TRUE(w.txtMessage->Text().isEmpty());
    // A cleared book leaves each list with one empty row, and that row is selected.
    for (QListWidget *list : {w.lstRemailers, w.lstAttach}) {
        ASSERT_EQ(list->count(), 1);
        EXPECT_TRUE(list->item(0)->text().isEmpty());
        EXPECT_EQ(list->currentRow(), 0);
    }
    s.Options[5] = QStringLiteral("0");
    fill();
    // With Options[5] at "0" the book is cleared without a box.
    w.mnuClear_Click(); // no question
    EXPECT_TRUE(w.cboTo[0]->currentText().isEmpty());

    w.txtMessage->setText(QStringLiteral("text"));
    // Options[6] decides whether Clear All Text asks first.
    s.Options[6] = QStringLiteral("1");
    scriptedDialogs().expectMsgBox(QStringLiteral("Clear All Text?"), vbCancel);
    w.mnuClearText_Click();
    EXPECT_EQ(w.txtMessage->Text(), QStringLiteral("text"));
    scriptedDialogs().expectMsgBox(QStringLiteral("Clear All Text?"), vbOK);
    w.mnuClearText_Click();
    EXPECT_TRUE(w.txtMessage->Text().isEmpty());
}

TEST_F(BookTextTest, ArchiveBrowserCutsTheExtensionAfterTheLastDot)
{
    frmMBook &w = open();
    w.optArchive[1]->click();
    struct Case {
        QString current;
        QString chosen;
        int filterIndex;
        QString stored;
    };
    // Only the extension after the last dot of the chosen name is cut, to three characters: "text"
    // becomes "tex" and "html" becomes "htm". Dots in folder names and names without a dot are
    // left alone. The filter index follows the current entry: 1 when it is empty or ends in
    // ".txt", otherwise 2. "/a.txt/log" gets 2 because its last dot is in a folder name.
    const Case cases[] = {
        {QString(), QStringLiteral("/arch.ive/mail.log.text"), 1, QStringLiteral("/arch.ive/mail.log.tex")},
        {QStringLiteral("/a/log.txt"), QStringLiteral("/a/b.txt"), 1, QStringLiteral("/a/b.txt")},
        {QStringLiteral("/a.txt/log"), QStringLiteral("/a/c.html"), 2, QStringLiteral("/a/c.htm")},
        {QStringLiteral("/a/old.mail.txt"), QStringLiteral("/a/d"), 1, QStringLiteral("/a/d")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.chosen.toStdString());
        w.cboArchiveFile->setEditText(c.current);
        scriptedDialogs().expectOpenFile(c.chosen, QStringLiteral("Open Archive File"));
        w.cmdArchiveBrowse_Click();
        EXPECT_EQ(scriptedDialogs().last().fileRequest.filterIndex, c.filterIndex);
        EXPECT_EQ(w.cboArchiveFile->currentText(), c.stored);
    }
    // A cancelled browse keeps the last stored path.
    scriptedDialogs().expectOpenFile(std::nullopt);
    w.cmdArchiveBrowse_Click();
    EXPECT_EQ(w.cboArchiveFile->currentText(), QStringLiteral("/a/d"));
}
