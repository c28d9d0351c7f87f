// Reply via a template: what the viewer hands to the first book window
// (every header line, an edited text file as shown), how it tells that
// window (a reload command when it holds a book, else its saved place and
// the template), Cancel and the empty item, a missing template, and the
// list of at most 200 templates.
#include "frm_viewer.h"
#include "linked_windows_double.h"
#include "scripted_dialogs.h"
#include "shared_state.h"
#include "viewer_fixtures.h"
#include "viewer_window_test.h"

#include <gtest/gtest.h>

using namespace morvel;
using namespace morvel::test;

namespace {

// Each test starts with an Inbox holding one message file and one text file, and a books folder
// holding one template, Plain.tbk; the tests expect the viewer to look for templates in the folder
// named by SetBooksFolder.
class ViewerReply : public ViewerTest {
protected:
    void SetUp() override
    {
        ViewerTest::SetUp();
        folder.mkdir("Inbox");
        books = folder.mkdir("books");
        shared().Settings[SetBooksFolder] = books;
        folder.write("books/Plain.tbk", "template");
        // The file opens with a "From " envelope line and includes a Received line; the reply text
        // checked later drops the envelope but keeps every header line, Received included.
        folder.write("Inbox/M.ML0", "From pop3-retrieval@morvel.invalid Tue Dec  1 10:00:00 2026\r\nFrom: a@example.org\r\n"
                                    "X-Extra: one\r\nSubject: hello\r\nTo: b@example.org\r\nDate: Tue, 1 Dec 2026\r\n"
                                    "Received: by somewhere\r\n\r\nline one\r\nline two\r\n");
        folder.write("Inbox/notes.TXT", "my notes\r\n");
    }
    // Selects every row whose file name starts with base, so the last match stays current; the
    // tests rely on the current row being the one shown in txtMail.
    frmViewer &show(const QString &base)
    {
        frmViewer &v = Viewer::get();
        for (int i = 0; i < v.MessageCount(); ++i)
            if (v.message(i).FileName.startsWith(base))
                v.lstMail->setCurrentRow(i);
        return v;
    }
    // Finds the item by its text and then calls the click handler itself. An empty text finds the
    // empty item.
    void choose(frmViewer &v, const QString &item)
    {
        v.cboReply->setCurrentIndex(v.cboReply->findText(item));
        v.cboReply_Click();
    }
    QString books;
    // Puts a recording double, named "book0", in place of the first book window, so the test can
    // read what the viewer hands over and which calls it makes.
    LinkedWindowDoubles doubles{{WindowKind::MessageBook0, "book0"}};
};

TEST_F(ViewerReply, HandOverToTheBookWindow)
{
    // Each case sets whether a book is already open in slot 0 of BookPaths, and the saved place
    // PosMBook[0] as left, top, width, height.
    struct Case {
        const char *name;
        bool bookOpen;
        std::array<qint32, 4> pos;
    } cases[] = {
        {"closed, saved size", false, {100, 200, 3000, 4000}},
        {"closed, no saved height", false, {100, 200, 3000, 0}},
        {"open", true, {0, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RecordingWindow &book = doubles[WindowKind::MessageBook0];
        // A fresh double for each case keeps shows and channelLog per case; "cpunk1" is the
        // channel the reload command is expected to carry back.
        book = RecordingWindow();
        book.channel = "cpunk1";
        SharedState &s = shared();
        s.BookPaths = {};
        s.BookPaths[0] = c.bookOpen ? books + "/Other.mbk" : QString();
        s.PosMBook[0] = c.pos;
        s.ReplyText.clear();
        frmViewer &v = show("M");
        // With the short header shown, the pane has no Received line, yet the expected reply text
        // below has one: the reply is built from the file's header lines, not from the pane.
        v.chkHeader->setChecked(false); // the short header shows
        ASSERT_FALSE(v.txtMail->toPlainText().contains("Received"));
        choose(v, "Plain");
        EXPECT_EQ(s.ReplyText, "From: a@example.org\r\nX-Extra: one\r\nSubject: hello\r\nTo: b@example.org\r\n"
                               "Date: Tue, 1 Dec 2026\r\nReceived: by somewhere\r\n\r\nline one\r\nline two\r\n");
        EXPECT_EQ(book.shows, 1);
        if (c.bookOpen) {
            // An open book keeps slot 0; the template goes to slot 5, and the window gets one
            // command, PartMarker plus "Y" plus its channel, here PartMarker + "Ycpunk1".
            EXPECT_EQ(s.BookPaths[5], books + "/Plain.tbk");
            EXPECT_EQ(book.channelLog, QStringList{PartMarker + "Ycpunk1"});
        } else {
            // With no book open, the template takes slot 0, no command is sent, and the window
            // gets tag "0" and the saved left and top. A saved height of 0 comes out as -1:
            // {100,200,3000,0} gives -1, while {100,200,3000,4000} gives 4000.
            EXPECT_EQ(s.BookPaths[0], books + "/Plain.tbk");
            EXPECT_TRUE(book.channelLog.isEmpty());
            EXPECT_EQ(book.tag, "0");
            EXPECT_EQ(book.left, c.pos[0]);
            EXPECT_EQ(book.top, c.pos[1]);
            EXPECT_EQ(book.height, c.pos[3] ? c.pos[3] : -1);
        }
        // After every hand-over the combo goes back to its last item, the empty one.
        EXPECT_EQ(v.cboReply->currentIndex(), v.cboReply->count() - 1);
        Viewer::unload();
    }
}

// A text file is shown editable. Its reply text is the pane as edited, with LF turned into CR LF.
TEST_F(ViewerReply, EditedTextFileGoesAsShown)
{
    frmViewer &v = show("notes");
    ASSERT_FALSE(v.txtMail->isReadOnly());
    v.txtMail->setPlainText("my notes\nand more");
    choose(v, "Plain");
    EXPECT_EQ(shared().ReplyText, "my notes\r\nand more");
}

TEST_F(ViewerReply, CancelEmptyAndMissingTemplate)
{
    frmViewer &v = show("M");
    RecordingWindow &book = doubles[WindowKind::MessageBook0];
    // Cancel and the empty item both put the combo back on its last item and leave the reply text
    // empty.
    for (const QString &item : {QStringLiteral(":: Cancel ::"), QString()}) {
        choose(v, item);
        EXPECT_EQ(v.cboReply->currentIndex(), v.cboReply->count() - 1);
        EXPECT_TRUE(shared().ReplyText.isEmpty());
    }
    QFile::remove(books + "/Plain.tbk");
    scriptedDialogs().expectMsgBox("The Template " + books + "/Plain.tbk was not found.", vbOK);
    choose(v, "Plain");
    EXPECT_EQ(scriptedDialogs().last().title, "File Not Found");
    // Even with the template missing, the reply text is still filled in. The combo stays on
    // "Plain", no book window is shown and slot 0 stays empty.
    EXPECT_FALSE(shared().ReplyText.isEmpty());
    EXPECT_EQ(v.cboReply->currentText(), "Plain");
    EXPECT_EQ(book.shows, 0);
    EXPECT_TRUE(shared().BookPaths[0].isEmpty());
}

TEST_F(ViewerReply, AtMostTwoHundredTemplates)
{
    // T000 to T204 plus Plain make 206 templates. Only 200 are listed, between the Cancel item and
    // the empty item.
    for (int i = 0; i < 205; ++i)
        folder.write(QStringLiteral("books/T%1.tbk").arg(i, 3, 10, QChar(u'0')), "t");
    frmViewer &v = Viewer::get();
    EXPECT_EQ(v.cboReply->count(), 202); // Cancel, 200 templates, the empty item
}

} // namespace
