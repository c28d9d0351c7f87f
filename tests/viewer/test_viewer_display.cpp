// The viewer showing messages through its handlers, offscreen: raw and
// decrypted views, headers, the status line, text files, hostile text, the
// full-text layout, and the decryption requests of selected messages.
#include "frm_viewer.h"
#include "mailbox_addresses.h"
#include "scripted_dialogs.h"
#include "shared_state.h"
#include "viewer_fixtures.h"
#include "viewer_window_test.h"

#include <QApplication>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace morvel;
using namespace morvel::test;

namespace {

// Base time for the files' modification times; each row is one minute older than the row above it,
// so row 0 is the newest file.
const QDateTime Day(QDate(2026, 12, 1), QTime(8, 0));

// Builds a decrypted copy: a From line with the decryptor's address, the given suffix and a time,
// then a blank line, a short header and a one-line body, all ending in CRLF. In the first test the
// suffix " 2.RBE.ab.cd" is expected to show in the status line as "[2 Cv #ab]".
QByteArray decryptedCopy(const QByteArray &subject, const QByteArray &after = " 1.")
{
    return "From " + DecryptorFromAddress.toLatin1() + after + " Tue Dec  1 10:05:00 2026\r\n\r\nSubject: " + subject
           + "\r\nFrom: nym@example.org\r\n\r\nthe plain text\r\n";
}

// Gives each test an Inbox folder under ViewerTest's temporary folder. `message` writes files into
// it, and `show` loads the viewer and picks a row.
class ViewerDisplay : public ViewerTest {
protected:
    void SetUp() override
    {
        ViewerTest::SetUp();
        // Every test writes its files under Inbox, so the folder has to exist before the first
        // write.
        folder.mkdir(QStringLiteral("Inbox"));
    }
    // A message file with a date that puts it at the given row.
    void message(const QString &name, const QByteArray &bytes, int row)
    {
        // Writes the file, then sets its modification time to Day minus one minute per row. For
        // example, row 2 gets a time two minutes before row 0, which places it below row 0 in the
        // list.
        setModified(folder.write(QStringLiteral("Inbox/") + name, bytes), Day.addSecs(-60 * row));
    }
    frmViewer &show(int row)
    {
        // Viewer::get() returns the one viewer window. Setting lstMail's current row is what shows
        // a message, so tests read txtMail and lblStat right after this returns.
        frmViewer &v = Viewer::get();
        v.lstMail->setCurrentRow(row);
        return v;
    }
};

// A.ML0 and A.ML1 both sit at row 0 and make one entry, and B.ML0 has no decrypted part, so the
// list holds two entries (see "1 of 2" below).
TEST_F(ViewerDisplay, DecryptedCopyFirstThenRawAndTheirStatus)
{
    message(QStringLiteral("A.ML0"), retrievedMessage("raw subject"), 0);
    message(QStringLiteral("A.ML1"), decryptedCopy("plain subject", " 2.RBE.ab.cd"), 0);
    message(QStringLiteral("B.ML0"), retrievedMessage("only raw"), 1);
    frmViewer &v = show(0);
    // When a decrypted part exists it is shown first. The box starts checked and its caption gains
    // a '*'.
    EXPECT_TRUE(v.chkDecrypt->isChecked());
    EXPECT_EQ(v.chkDecrypt->text(), QStringLiteral("&Decrypt*"));
    EXPECT_EQ(v.txtMail->toPlainText(),
              QStringLiteral("Subject: plain subject\nFrom: nym@example.org\n\nthe plain text\n"));
    // The message after << prints the whole status text if this check fails.
    EXPECT_TRUE(v.lblStat->text().endsWith(QStringLiteral("(0K)  [2 Cv #ab]"))) << v.lblStat->text().toStdString();
    EXPECT_EQ(v.lblTMode->text(), v.lstMail->item(0)->text());
    // Mail opens read-only with the lock menu checked, unlike the text files in a later test.
    EXPECT_TRUE(v.txtMail->isReadOnly());
    EXPECT_TRUE(v.mnuLock->isChecked());

    // The raw view by the box and by the View menu, and back.
    v.chkDecrypt->setChecked(false);
    EXPECT_TRUE(v.txtMail->toPlainText().contains(QStringLiteral("Subject: raw subject")));
    // Without the decrypted view the bracketed note is gone; the status shows the folder, the
    // 1-based position, the entry count and the size in K.
    EXPECT_EQ(v.lblStat->text(), QStringLiteral("Inbox:  1 of 2  (0K)"));
    // mnuView_Click brings the two mnuDecrypt items in line with the box: item 0 for the decrypted
    // view, item 1 for raw.
    v.mnuView_Click();
    EXPECT_FALSE(v.mnuDecrypt[0]->isChecked());
    EXPECT_TRUE(v.mnuDecrypt[1]->isChecked());
    v.mnuDecrypt_Click();
    EXPECT_TRUE(v.chkDecrypt->isChecked());
    EXPECT_TRUE(v.txtMail->toPlainText().contains(QStringLiteral("plain subject")));
    v.mnuView_Click();
    EXPECT_TRUE(v.mnuDecrypt[0]->isChecked());
    EXPECT_FALSE(v.mnuDecrypt[1]->isChecked());

    // Only the raw file: the box falls back to the raw view by itself.
    v.lstMail->setCurrentRow(1);
    // Row 1 has no .ML1, so the box is unchecked and its caption has no '*'.
    EXPECT_FALSE(v.chkDecrypt->isChecked());
    EXPECT_EQ(v.chkDecrypt->text(), QStringLiteral("&Decrypt"));
    EXPECT_TRUE(v.txtMail->toPlainText().contains(QStringLiteral("only raw")));

    // The raw file gone: the decrypted view stays.
    v.lstMail->setCurrentRow(0);
    // The raw file is removed while the entry is still listed. Asking for the raw view then raises
    // a box titled "Original Message Missing", and the decrypted view stays.
    QFile::remove(folder.file(QStringLiteral("Inbox/A.ML0")));
    // Each scripted answer is queued before the action that raises its box.
    scriptedDialogs().expectMsgBox(QStringLiteral("The original mail message is missing."), vbOK);
    v.chkDecrypt->setChecked(false);
    EXPECT_TRUE(v.chkDecrypt->isChecked());
    EXPECT_TRUE(v.txtMail->toPlainText().contains(QStringLiteral("plain subject")));
    EXPECT_EQ(scriptedDialogs().last().title, QStringLiteral("Original Message Missing"));
}

// Twelve messages in a Friends subfolder under Inbox. The filler makes each file about 4100 bytes,
// just over 4 × 1024, which the status shows as "(4K)".
TEST_F(ViewerDisplay, StatusOfTheThirdOfTwelveInFriends)
{
    folder.mkdir(QStringLiteral("Inbox/Friends"));
    for (int i = 0; i < 12; ++i) {
        const QByteArray body(4100 - retrievedMessage("m", "a@b", "").size(), 'x');
        setModified(folder.write(QStringLiteral("Inbox/Friends/F%1.ML0").arg(i), retrievedMessage("m", "a@b", body)),
                    Day.addSecs(-60 * i));
    }
    frmViewer &v = Viewer::get();
    // Choosing the Friends row in lstDrik lists that folder in lstMail.
    v.lstDrik->setCurrentItem(v.lstDrik->findItems(QStringLiteral("Friends"), Qt::MatchExactly).value(0));
    ASSERT_EQ(v.MessageCount(), 12);
    v.lstMail->setCurrentRow(2);
    // Row 2 is the third entry, so the position shows as "3 of 12".
    EXPECT_EQ(v.lblStat->text(), QStringLiteral("Friends:  3 of 12  (4K)"));
    // Clicking the status label replaces its text with the shown message's file name.
    v.lblStat_Click();
    EXPECT_EQ(v.lblStat->text(), v.message(2).FileName);
}

TEST_F(ViewerDisplay, HeadersSwitchWithoutReadingTheFileAgain)
{
    // Runs the same check for CRLF, LF and CR line ends. SCOPED_TRACE prints the ending in hex
    // (0d0a, 0a, 0d) on failure.
    for (const QByteArray &ends : {QByteArray("\r\n"), QByteArray("\n"), QByteArray("\r")}) {
        SCOPED_TRACE(ends.toHex().toStdString());
        QByteArray file = retrievedMessage("lines", "a@example.org", "one\r\n\r\nthree\r\n");
        // Every CRLF of the file becomes the chosen ending, and all three must display as the same
        // text.
        file.replace("\r\n", ends);
        message(QStringLiteral("L.ML0"), file, 0);
        frmViewer &v = Viewer::get();
        // Each pass rewrites L.ML0 under the same name, so the folder is read again.
        v.RefreshFolder();
        v.chkHeader->setChecked(true);
        // Clearing ShownIndex and the current row makes the move to row 0 a real change, so the
        // message is read with full headers on.
        v.ShownIndex = -1;
        v.lstMail->setCurrentRow(-1);
        v.lstMail->setCurrentRow(0);
        const QString full = QStringLiteral(
            "From: a@example.org\nSubject: lines\nDate: Tue, 1 Dec 2026 10:00:00 -0000\n\none\n\nthree\n");
        // Full headers keep the file's order: From, Subject, Date.
        EXPECT_EQ(v.txtMail->toPlainText(), full);
        // With the file gone, both header toggles must be served from text the viewer already
        // holds. The short view puts Subject, Date and From in that order.
        QFile::remove(folder.file(QStringLiteral("Inbox/L.ML0")));
        v.chkHeader->setChecked(false);
        EXPECT_EQ(v.txtMail->toPlainText(), QStringLiteral("Subject: lines\nDate: Tue, 1 Dec 2026 10:00:00 -0000\n"
                                                           "From: a@example.org\n\none\n\nthree\n"));
        v.chkHeader->setChecked(true);
        EXPECT_EQ(v.txtMail->toPlainText(), full);
        Viewer::unload();
    }
}

TEST_F(ViewerDisplay, HostileTextShowsAsText)
{
    // The body holds markup, an image tag pointing at a local file, a NUL byte and the Latin-1
    // byte 0xE9.
    QByteArray body = "<b>bold</b> <img src=\"file:///etc/passwd\">\r\nnul[";
    // The NUL is appended on its own because a C string literal would end at it.
    body += '\0';
    body += "] caf\xe9\r\n";
    message(QStringLiteral("H.ML0"), retrievedMessage("<i>x</i>", "a@b", body), 0);
    frmViewer &v = show(0);
    const QString text = v.txtMail->toPlainText();
    EXPECT_TRUE(text.contains(QStringLiteral("Subject: <i>x</i>")));
    // The markup appears literally in the plain text, so it was shown as text and not rendered.
    EXPECT_TRUE(text.contains(QStringLiteral("<b>bold</b> <img src=\"file:///etc/passwd\">")));
    // "] café" comes after the NUL, so the text past the NUL survives, and byte 0xE9 shows as é.
    EXPECT_TRUE(text.contains(QStringLiteral("] caf\u00e9")));
    EXPECT_TRUE(text.contains(QStringLiteral("nul[")));
    // The document holds no image element, so nothing from the image tag is loaded.
    EXPECT_FALSE(v.txtMail->document()->toHtml().contains(QStringLiteral("<img")));
}

TEST_F(ViewerDisplay, TextFilesAckLogAndMissingFiles)
{
    message(QStringLiteral("M.ML0"), retrievedMessage("mail"), 0);
    folder.write(QStringLiteral("Inbox/notes.txt"), "line one\r\nline two\r\n");
    folder.write(QStringLiteral("Inbox/AckSend.txt"), "ack one\r\nack two\r\n");
    frmViewer &v = Viewer::get();
    // Finds a row by file name, because the text files get no set modification time and their rows
    // are not known in advance. Returns -1 when no entry has that name.
    const auto rowOf = [&v](const QString &name) {
        for (int i = 0; i < v.MessageCount(); ++i)
            if (v.message(i).FileName == name)
                return i;
        return -1;
    };
    v.lstMail->setCurrentRow(rowOf(QStringLiteral("notes.txt")));
    // Text files show with their CRLF ends as newlines, are editable with the lock off, have the
    // decrypt box unchecked, and put the cursor at the start.
    EXPECT_EQ(v.txtMail->toPlainText(), QStringLiteral("line one\nline two\n"));
    EXPECT_FALSE(v.txtMail->isReadOnly());
    EXPECT_FALSE(v.mnuLock->isChecked());
    EXPECT_FALSE(v.chkDecrypt->isChecked());
    EXPECT_EQ(v.txtMail->textCursor().position(), 0);

    v.lstMail->setCurrentRow(rowOf(QStringLiteral("AckSend.txt")));
    // AckSend.txt differs from other text files: its cursor goes to the end of the text.
    EXPECT_EQ(v.txtMail->textCursor().position(), v.txtMail->toPlainText().size());

    // M.ML0 is removed after the folder was listed. Selecting its row raises "Mail View Error" and
    // the status reads "Error: File Not Found".
    QFile::remove(folder.file(QStringLiteral("Inbox/M.ML0")));
    scriptedDialogs().expectMsgBox(QStringLiteral("/M.ML0 is missing."), vbOK);
    v.lstMail->setCurrentRow(rowOf(QStringLiteral("M.ML0")));
    EXPECT_EQ(scriptedDialogs().last().title, QStringLiteral("Mail View Error"));
    EXPECT_EQ(v.lblStat->text(), QStringLiteral("Error: File Not Found"));
}

TEST_F(ViewerDisplay, ConfirmDecryptCancelAndOk)
{
    message(QStringLiteral("A.ML0"), retrievedMessage("first"), 0);
    message(QStringLiteral("B.ML0"), retrievedMessage("second"), 1);
    frmViewer &v = show(0);
    // Row 0 is current and row 1 is added to the selection.
    v.lstMail->item(1)->setSelected(true);
    scriptedDialogs().expectMsgBox(QStringLiteral("This message has not been decrypted.  Decrypt it now?"), vbCancel);
    v.chkDecrypt->setChecked(true);
    EXPECT_EQ(scriptedDialogs().last().title, QStringLiteral("Confirm Decrypt"));
    // After Cancel the box stays unchecked, the selection is cut back to row 0 alone, and no
    // decryption session starts.
    EXPECT_FALSE(v.chkDecrypt->isChecked());
    EXPECT_EQ(v.lstMail->selectedItems(), QList<QListWidgetItem *>{v.lstMail->item(0)});
    EXPECT_TRUE(main.sessions.isEmpty());

    scriptedDialogs().expectMsgBox(QStringLiteral("Decrypt it now?"), vbOK);
    v.chkDecrypt->setChecked(true);
    // Only row 0 is still selected, so a single request is made, for A.ML0 in the Inbox.
    ASSERT_EQ(main.sessions.size(), 1);
    EXPECT_EQ(main.sessions[0], qMakePair(1, 4));
    SharedState &s = shared();
    EXPECT_EQ(s.DecryptCount, 1);
    EXPECT_EQ(s.DecryptInput[0], inbox + QStringLiteral("/A.ML0"));
    EXPECT_EQ(s.DecryptFolder, inbox);
    // The requested row's flags start with '!', and the mark shows in its list text. Row 1 keeps
    // flags starting with '*'.
    EXPECT_TRUE(v.message(0).Flags.startsWith(u'!'));
    EXPECT_TRUE(v.lstMail->item(0)->text().contains(u'!'));
    EXPECT_TRUE(v.message(1).Flags.startsWith(u'*'));
}

TEST_F(ViewerDisplay, FullTextLayoutByDoubleClickAndMenu)
{
    message(QStringLiteral("A.ML0"), retrievedMessage("first"), 0);
    frmViewer &v = show(0);
    // The window must be sized, shown and laid out before txtMail's y position means anything.
    v.resize(800, 600);
    v.show();
    QApplication::processEvents();
    const int normalTop = v.txtMail->y();
    // With Options[12] at "0", a double-click leaves the layout alone, while the menu still
    // switches it and moves txtMail up. The menu does not change the option.
    shared().Options[12] = QStringLiteral("0");
    v.txtMail_DblClick();
    EXPECT_FALSE(v.FullTextView);
    EXPECT_EQ(v.txtMail->y(), normalTop);
    v.mnuFullText_Click();
    EXPECT_TRUE(v.FullTextView);
    EXPECT_TRUE(v.mnuFullText->isChecked());
    EXPECT_LT(v.txtMail->y(), normalTop);
    EXPECT_EQ(shared().Options[12], QStringLiteral("0"));
    v.mnuFullText_Click();
    EXPECT_FALSE(v.FullTextView);
    EXPECT_FALSE(v.mnuFullText->isChecked());
    EXPECT_EQ(v.txtMail->y(), normalTop);

    // With Options[12] at "1", a double-click switches the layout both ways, and lblTMode is
    // visible only in full-text view.
    shared().Options[12] = QStringLiteral("1");
    v.txtMail_DblClick();
    EXPECT_TRUE(v.FullTextView);
    EXPECT_FALSE(v.lblTMode->isHidden());
    v.txtMail_DblClick();
    EXPECT_FALSE(v.FullTextView);
    EXPECT_TRUE(v.lblTMode->isHidden());
}

} // namespace
