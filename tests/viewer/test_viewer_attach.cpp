// The Attachments menu: items from the decryptor's own report lines in the
// decrypted copy only, and only for files in the attachment folder; saving
// with the read-only box checked (copy) and cleared (move); Delete All; and
// the report read from a decrypted message made by the real decryptor.
#include "attachment_report.h"
#include "decryptor_folder.h"
#include "frm_main.h"
#include "frm_viewer.h"
#include "marker_waiter.h"
#include "scripted_dialogs.h"
#include "shared_state.h"
#include "viewer_fixtures.h"
#include "viewer_window_test.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <gtest/gtest.h>

using namespace morvel;
using namespace morvel::test;

namespace {

TEST(AttachmentReport, OnlyTheDecryptorsLinesInTheFolder)
{
    TempFolder t;
    const QString attach = t.mkdir("Attach");
    t.write("Attach/a.bin", "a");
    t.write("Attach/b c.bin", "b");
    t.write("outside.txt", "o");
    QFile::link(t.file("outside.txt"), t.file("Attach/link.bin"));
    // Worked reading: the first line is skipped; the line starting ">" and the one without "saved
    // to file" are not reports; the "../" path, the symbolic link, the padded "b c.bin" (trimmed)
    // and the CR-ended gone.bin are read, and the empty path is dropped, giving five paths.
    const QString text = "From mail-decryptor@morvel.invalid 0.\r\n"
                         "=====Decrypt: MIME attachment saved to file " + attach + "/a.bin\r\n"
                         ">=====Decrypt: MIME attachment saved to file " + t.file("outside.txt") + "\r\n"
                         "=====Decrypt: binary data not shown\r\n"
                         "=====Decrypt: MIME attachment saved to file " + attach + "/../outside.txt\r\n"
                         "=====Decrypt: MIME attachment saved to file " + attach + "/link.bin\n"
                         "=====Decrypt: MIME attachment saved to file    " + attach + "/b c.bin   \r\n"
                         "=====Decrypt: UUE attachment saved to file " + attach + "/gone.bin\r"
                         "=====Decrypt: saved to file \r\n";
    const QStringList reported = readAttachmentReport(text);
    EXPECT_EQ(reported.size(), 5);
    // Offered items must stay inside the attachment folder: the "../" path and the link to
    // outside.txt are removed, while gone.bin is offered though it does not exist.
    EXPECT_EQ(offeredAttachments(reported, attach),
              (QStringList{attach + "/a.bin", attach + "/b c.bin", attach + "/gone.bin"}));
    // The first line is never a report; a long path is read whole.
    const QString longName = attach + u'/' + QString(150, u'n');
    // Even a report line as the very first line is skipped.
    EXPECT_EQ(readAttachmentReport("=====Decrypt: saved to file /x\r\n=====Decrypt: saved to file " + longName),
              QStringList{longName});
    // Twelve files give ten items.
    QString twelve = "From x\r\n";
    for (int i = 0; i < 12; ++i)
        twelve += "=====Decrypt: saved to file " + attach + QStringLiteral("/f%1\r\n").arg(i);
    // Twelve reported files in the folder give ten items; the list is capped at ten.
    EXPECT_EQ(offeredAttachments(readAttachmentReport(twelve), attach).size(), 10);
}

class ViewerAttachments : public ViewerTest {
protected:
    void SetUp() override
    {
        ViewerTest::SetUp();
        folder.mkdir("Inbox");
        attach = folder.mkdir("Attach");
        // Points the shared setting at the Attach folder the report lines below name.
        shared().RetText[2] = attach;
        folder.write("Attach/x.bin", "payload");
        folder.write("victim.txt", "keep me");
        const QByteArray report = "=====Decrypt: MIME attachment saved to file " + attach.toUtf8() + "/x.bin\r\n";
        // The same report line goes into the raw ML0, the decrypted ML1 and a TXT file, so the
        // tests can show it counts only in the decrypted view.
        folder.write("Inbox/M.ML0", retrievedMessage("raw", "a@example.org", report));
        folder.write("Inbox/M.ML1", "From mail-decryptor@morvel.invalid 0. Tue Dec  1 10:00:00 2026\r\n"
                                    + retrievedMessage("dec", "a@example.org", "text\r\n" + report));
        folder.write("Inbox/N.TXT", "x\r\n" + report);
    }
    frmViewer &showRow(const QString &name)
    {
        // Selects by the name before the first dot, so "M.ML0" finds M's row whichever file the
        // list holds for it.
        frmViewer &v = Viewer::get();
        for (int i = 0; i < v.MessageCount(); ++i)
            if (v.message(i).FileName.section(u'.', 0, 0) == name.section(u'.', 0, 0)) {
                // Clearing the selection first makes reselecting the current row a real change, so
                // the message is loaded again.
                v.lstMail->setCurrentRow(-1);
                v.lstMail->setCurrentRow(i);
            }
        EXPECT_GE(v.ShownIndex, 0) << name.toStdString();
        return v;
    }
    QString attach;
};

TEST_F(ViewerAttachments, ItemsFollowTheDecryptedView)
{
    frmViewer &v = showRow("M.ML0");
    ASSERT_TRUE(v.chkDecrypt->isChecked());
    // Opening the File menu rebuilds the attachment items from the shown message.
    v.mnuFile_click();
    EXPECT_EQ(v.AttachCount, 1);
    EXPECT_TRUE(v.mnuAtt[0]->isVisible() && v.mnuAtt[0]->isEnabled());
    EXPECT_EQ(v.mnuAtt[0]->text(), "x.bin");
    EXPECT_TRUE(v.mnuDelAttach[0]->isVisible() && v.mnuDelAttach[1]->isEnabled());
    // The raw view and a text file offer nothing, even with the same line.
    v.chkDecrypt->setChecked(false);
    v.mnuFile_click();
    EXPECT_EQ(v.AttachCount, 0);
    EXPECT_FALSE(v.mnuDelAttach[0]->isVisible() || v.sepAtt->isVisible());
    showRow("N.TXT");
    v.mnuFile_click();
    EXPECT_EQ(v.AttachCount, 0);
    // A missing file: its item and the delete entries are disabled.
    showRow("M.ML0");
    // The file is removed after it was reported: its item stays visible but disabled.
    QFile::remove(attach + "/x.bin");
    v.mnuFile_click();
    EXPECT_TRUE(v.mnuAtt[0]->isVisible());
    EXPECT_FALSE(v.mnuAtt[0]->isEnabled() || v.mnuDelAttach[0]->isEnabled());
    EXPECT_TRUE(v.mnuDelAttach[0]->isVisible());
}

TEST_F(ViewerAttachments, SaveCopiesOrMovesByTheReadOnlyBox)
{
    frmViewer &v = showRow("M.ML0");
    v.mnuFile_click();
    ASSERT_EQ(v.AttachCount, 1);
    const QString out = folder.mkdir("out");
    scriptedDialogs().expectSaveFileReadOnly(out + "/kept.bin", true, "Save Attachment x.bin As");
    v.mnuAtt_click(0);
    // The dialog was opened with the read-only flag set and the box stayed checked, so the
    // attachment is copied, not moved.
    EXPECT_EQ(scriptedDialogs().last().fileRequest.flags & cdlOFNReadOnly, cdlOFNReadOnly);
    EXPECT_EQ(folder.read("out/kept.bin"), "payload");
    EXPECT_TRUE(folder.exists("Attach/x.bin"));
    // The chosen folder is kept, with a trailing slash, for the next save.
    EXPECT_EQ(v.SaveFolder, out + u'/');
    // Its own path does nothing; cleared box moves.
    scriptedDialogs().expectSaveFileReadOnly(attach + "/X.BIN", false);
    v.mnuAtt_click(0);
    EXPECT_TRUE(folder.exists("Attach/x.bin"));
    // A cleared box moves: the earlier copy is overwritten and the source removed.
    scriptedDialogs().expectSaveFileReadOnly(out + "/kept.bin", false); // over the earlier copy
    v.mnuAtt_click(0);
    EXPECT_EQ(folder.read("out/kept.bin"), "payload");
    EXPECT_FALSE(folder.exists("Attach/x.bin"));
    // The viewer is not left busy after the saves.
    EXPECT_FALSE(v.ViewerBusy);
}

TEST_F(ViewerAttachments, DeleteAllRemovesOnlyTheOfferedFiles)
{
    frmViewer &v = showRow("M.ML0");
    v.mnuFile_click();
    ASSERT_EQ(v.AttachCount, 1);
    // Cancel at the confirmation leaves the file.
    scriptedDialogs().expectMsgBox("Delete all 1 attachments associated with this message?", vbCancel);
    v.mnuDelAttach_Click(0);
    EXPECT_TRUE(folder.exists("Attach/x.bin"));
    // OK deletes the offered file; the file outside the folder stays.
    scriptedDialogs().expectMsgBox("Confirm Delete All Attachments", vbOK);
    v.mnuDelAttach_Click(0);
    EXPECT_FALSE(folder.exists("Attach/x.bin"));
    EXPECT_TRUE(folder.exists("victim.txt"));
}

// The real decryptor writes the decrypted copy; the sender forged a report
// line naming a file outside the attachment folder.
class ViewerAttachmentsEndToEnd : public DecryptorSessionTest {
protected:
    void SetUp() override
    {
        DecryptorSessionTest::SetUp();
        SharedState &s = shared();
        s.AppVersion = "1.0";
        s.RetCheck[11] = 1; // MIME attachments saved
        s.NymTable[0] = {"nym1@example.org", "", ""};
        // This block pass is the one the message below is encrypted with.
        s.NymConvPass[0][0] = "---block = nym1@example.org (nym1.nbk) 12-Dec-26 10:00\r\nblock pass\r\n---endblock";
        for (const char *name : {"MRVMin.pif", "mrvdos"}) {
            const QString from = QStringLiteral(MORVEL_PROGRAM_DIR "/") + name;
            // Copies the named program files from MORVEL_PROGRAM_DIR into prog/ for the decryptor
            // run.
            ASSERT_TRUE(QFile::copy(from, root.file(QString("prog/") + name)));
        }
        s.Settings[SetWipeCommand] = "zapfile /3";
        qunsetenv("DISPLAY");
        // Polls the session every 10 ms with the marker waiter watching it; TearDown puts back the
        // 1000 ms poll and clears the waiter.
        setDOSPollInterval(10);
        setDOSSessionWaiter(&waiter);
    }
    void TearDown() override
    {
        // The viewer is unloaded before the session hooks are cleared.
        Viewer::unload();
        setDOSSessionWaiter(nullptr);
        setDOSPollInterval(1000);
        DecryptorSessionTest::TearDown();
    }
    MarkerWaiter waiter;
};

TEST_F(ViewerAttachmentsEndToEnd, ForgedReportLinesOfferNothing)
{
    const QString victim = root.write("victim.txt", "keep me");
    // The text part carries a look-alike report line naming victim.txt; the second part is a real
    // base64 attachment, real.bin.
    const QByteArray mime = "Subject: files\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"B\"\r\n\r\n"
                            "--B\r\nContent-Type: text/plain\r\n\r\nHere.\r\n=====Decrypt: MIME attachment saved to file "
                            + victim.toUtf8() + "\r\n"
                            "--B\r\nContent-Type: application/octet-stream\r\n"
                            "Content-Disposition: attachment; filename=\"real.bin\"\r\n"
                            "Content-Transfer-Encoding: base64\r\n\r\nc2VjcmV0IGZpbGU=\r\n--B--\r\n";
    // A nym server message whose body is the MIME text encrypted with the block pass.
    root.write("Inbox/AAAA0001.ML0", "From pop3-retrieval@morvel.invalid Tue Dec  1 10:00:00 2026\r\nFrom: nym server\r\n"
                                     "Subject: s\r\n\r\n"
                                         + home_->encryptConventionally(mime, "block pass"));
    frmMain w;
    frmViewer &v = Viewer::get();
    ASSERT_EQ(v.MessageCount(), 1);
    v.lstMail->item(0)->setSelected(true);
    // Decrypts the selected message; the loop below pumps events for up to two minutes until the
    // session tag is cleared, both timers have stopped and the ML1 copy exists.
    v.mnuDecSelect_Click(1);
    const QDeadlineTimer deadline(120000);
    while (!deadline.hasExpired() && !(shared().DecryptSessionTag.isEmpty() && !w.tmrDecrypt.isActive()
                                       && !v.tmrUpdate.isActive() && root.exists("Inbox/AAAA0001.ML1"))) {
        QCoreApplication::processEvents();
        QThread::msleep(20);
    }
    // The decryptor itself saved the real attachment into Attach.
    ASSERT_TRUE(root.exists("Attach/real.bin"));
    v.lstMail->setCurrentRow(-1);
    v.lstMail->setCurrentRow(0);
    ASSERT_TRUE(v.chkDecrypt->isChecked());
    // The decryptor marked the sender's look-alike line.
    ASSERT_TRUE(v.txtMail->toPlainText().contains("\n>=====Decrypt: MIME attachment saved to file " + victim))
        << v.txtMail->toPlainText().toStdString();
    // Only the decryptor's own report of real.bin becomes an item; the ">"-prefixed line does not.
    v.mnuFile_click();
    ASSERT_EQ(v.AttachCount, 1);
    EXPECT_EQ(v.mnuAtt[0]->text(), "real.bin");

    scriptedDialogs().expectMsgBox("Confirm Wipe All Attachments", vbOK);
    // Entry 1 asks to wipe rather than delete; the wipe removes real.bin but not victim.txt or the
    // decrypted message.
    v.mnuDelAttach_Click(1);
    EXPECT_FALSE(root.exists("Attach/real.bin"));
    EXPECT_TRUE(root.exists("victim.txt"));
    EXPECT_TRUE(root.exists("Inbox/AAAA0001.ML1")); // the message stays
}

} // namespace
