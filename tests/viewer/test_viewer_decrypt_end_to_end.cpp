// Reading mail in the viewer through the real decryptor: selected messages
// sent to the current folder, the session through DecMin.pif, mrvdec and the
// pgp program over gpg in a throwaway home, the watcher's refresh, and the
// decrypted messages shown with their status and information box.
#include "decryptor_folder.h"
#include "desktop.h"
#include "frm_main.h"
#include "frm_viewer.h"
#include "gpg_home.h"
#include "real_programs_desktop.h"
#include "scripted_dialogs.h"
#include "shared_state.h"
#include "temp_folder.h"
#include "viewer_fixtures.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>

using namespace morvel;
using namespace morvel::test;

namespace {

const QByteArray firstPass = "first block pass";
const QByteArray secondPass = "second block pass";
const QDateTime Day(QDate(2026, 12, 1), QTime(8, 0));

class ViewerDecryptEndToEnd : public DecryptorSessionTest {
protected:
    void SetUp() override
    {
        DecryptorSessionTest::SetUp();
        SharedState &s = shared();
        s.AppVersion = "1.0";
        s.NymTable[0] = {"nym1@example.org", "", ""};
        s.NymConvPass[0][0] = "---block = nym1@example.org (nym1.nbk) 12-Dec-26 10:00\r\n" + QString::fromUtf8(firstPass)
                              + "\r\n" + QString::fromUtf8(secondPass) + "\r\n---endblock";
    }
    void TearDown() override
    {
        Viewer::unload();
        DecryptorSessionTest::TearDown();
    }
    // A raw message whose body was encrypted with a passphrase of the set.
    void encryptedMessage(const QString &base, const QByteArray &text, const QByteArray &pass, int row)
    {
        const QByteArray mail = "From pop3-retrieval@morvel.invalid Tue Dec  1 10:00:00 2026\r\nFrom: nym server\r\n"
                                "Subject: "
                                + base.toLatin1() + "\r\n\r\n" + home_->encryptConventionally(text, pass);
        setModified(root.write("Inbox/" + base + ".ML0", mail), Day.addSecs(-60 * row));
    }
    // Runs the timers until the sessions are over and the viewer shows the
    // condition.
    void waitFor(const std::function<bool()> &done)
    {
        QDeadlineTimer deadline(120000);
        while (!deadline.hasExpired()) {
            QCoreApplication::processEvents();
            if (done())
                return;
            QThread::msleep(20);
        }
        ADD_FAILURE() << "timed out";
    }
    static QString rowType(frmViewer &v, int row) { return v.lstMail->item(row)->text().mid(1, 3); }

};

} // namespace

TEST_F(ViewerDecryptEndToEnd, SelectedMessagesDecryptedIntoTheirFolderAndShown)
{
    encryptedMessage("AAAA0001", "The first reply.\n", firstPass, 0);
    encryptedMessage("AAAA0002", "The second reply.\n", secondPass, 1);
    encryptedMessage("AAAA0003", "The third reply.\n", firstPass, 2);
    frmMain w;
    frmViewer &v = Viewer::get();
    ASSERT_EQ(v.MessageCount(), 3);
    EXPECT_EQ(rowType(v, 0), "PGP");
    v.lstMail->item(0)->setSelected(true);
    v.lstMail->item(1)->setSelected(true);
    v.mnuDecSelect_Click(1);
    EXPECT_TRUE(v.lstMail->item(0)->text().startsWith(u'!'));
    EXPECT_TRUE(v.lstMail->item(1)->text().startsWith(u'!'));
    EXPECT_FALSE(v.lstMail->item(2)->text().startsWith(u'!'));
    waitFor([&] {
        return shared().DecryptSessionTag.isEmpty() && !w.tmrDecrypt.isActive() && !v.tmrUpdate.isActive()
               && rowType(v, 0) == "Dec" && rowType(v, 1) == "Dec";
    });
    EXPECT_TRUE(root.exists("Inbox/AAAA0001.ML1"));
    EXPECT_TRUE(root.exists("Inbox/AAAA0001.ML0")); // the raw mail is kept
    EXPECT_FALSE(v.lstMail->item(0)->text().startsWith(u'!'));

    // Each shows decrypted, with the layers and its reply block.
    v.lstMail->setCurrentRow(0);
    EXPECT_TRUE(v.chkDecrypt->isChecked());
    EXPECT_EQ(v.chkDecrypt->text(), "&Decrypt*");
    EXPECT_TRUE(v.txtMail->toPlainText().contains("The first reply.\n")) << v.txtMail->toPlainText().toStdString();
    EXPECT_FALSE(v.txtMail->toPlainText().contains("BEGIN PGP"));
    EXPECT_TRUE(v.lblStat->text().endsWith("  [1 Cv #1]")) << v.lblStat->text().toStdString();
    v.lstMail->setCurrentRow(1);
    EXPECT_TRUE(v.txtMail->toPlainText().contains("The second reply.\n"));
    EXPECT_TRUE(v.lblStat->text().endsWith("  [1 Cv #2]")) << v.lblStat->text().toStdString();
    scriptedDialogs().expectMsgBox("Info On Currently Displayed Message", vbOK);
    v.mnuInfo_Click();
    const QString info = scriptedDialogs().last().text;
    EXPECT_TRUE(info.contains("Status: Decrypted Message\rConventional Decryptions: 1\rReply-Block Number: 2    "
                              "(Created 12-Dec-26)\r"))
        << info.toStdString();

    // The raw view, then the raw file gone: the decrypted view stays.
    v.chkDecrypt->setChecked(false);
    EXPECT_TRUE(v.txtMail->toPlainText().contains("BEGIN PGP MESSAGE"));
    EXPECT_EQ(v.lblStat->text(), "Inbox:  2 of 3  (" + QString::number(v.message(1).Size / 1024, 'f', 0) + "K)");
    v.chkDecrypt->setChecked(true);
    QFile::remove(root.file("Inbox/AAAA0002.ML0"));
    scriptedDialogs().expectMsgBox("The original mail message is missing.", vbOK);
    v.chkDecrypt->setChecked(false);
    EXPECT_TRUE(v.chkDecrypt->isChecked());
    EXPECT_TRUE(v.txtMail->toPlainText().contains("The second reply.\n"));

    // The third has no decrypted copy: Cancel keeps the raw view, OK sends it.
    v.lstMail->setCurrentRow(2);
    EXPECT_FALSE(v.chkDecrypt->isChecked());
    scriptedDialogs().expectMsgBox("This message has not been decrypted.  Decrypt it now?", vbCancel);
    v.chkDecrypt->setChecked(true);
    EXPECT_FALSE(v.chkDecrypt->isChecked());
    EXPECT_TRUE(shared().DecryptSessionTag.isEmpty());
    EXPECT_FALSE(w.tmrDecrypt.isActive());
    scriptedDialogs().expectMsgBox("Decrypt it now?", vbOK);
    v.chkDecrypt->setChecked(true);
    EXPECT_TRUE(v.lstMail->item(2)->text().startsWith(u'!'));
    waitFor([&] {
        return shared().DecryptSessionTag.isEmpty() && !w.tmrDecrypt.isActive() && !v.tmrUpdate.isActive()
               && rowType(v, 2) == "Dec";
    });
    v.lstMail->setCurrentRow(2);
    EXPECT_TRUE(v.txtMail->toPlainText().contains("The third reply.\n"));
    EXPECT_TRUE(v.lblStat->text().endsWith("  [1 Cv #1]"));
}
