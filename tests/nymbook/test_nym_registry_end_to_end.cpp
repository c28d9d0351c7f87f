// The registry row that the nym book window's Update makes, used by a real
// decryption session: the main window writes the pass file from the
// registry, mrvdec and pgp (over gpg in a throwaway home) peel a reply
// that two remailers of the book's reply block encrypted conventionally.
#include "decryptor_folder.h"
#include "frm_main.h"
#include "frm_nbook0.h"
#include "frm_nyms.h"
#include "nym_book_window_fixture.h"
#include "passphrase_sets.h"
#include "window_links.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QLineEdit>
#include <QThread>

using namespace morvel;
using namespace morvel::test;

namespace {

const QByteArray firstHop = "Hk7qPz2vWm9xRt4nBc8sLd";
const QByteArray secondHop = "Yf3jNa6uQe1oVg5iXp0kZh";
const QByteArray otherBlock = "Mw2bTr8cJy4lFs9dGq7eUa";

class RegistryEndToEnd : public DecryptorSessionTest {
protected:
    void SetUp() override
    {
        DecryptorSessionTest::SetUp();
        SharedState &s = shared();
        s.AppVersion = QStringLiteral("1.3.6");
        s.Settings[SetNymBooksFolder] = root.mkdir("NymBooks");
        for (QString &o : s.Options)
            o = QStringLiteral("0");
        s.RetCheck[11] = 1;
        s.RetCheck[16] = 1;
        windowLinks().setMainWindow(&bookMain);
        windowLinks().registerWindow(WindowKind::NymRegistry, defaultInstanceAccess<NymsWindow>());
    }
    void TearDown() override
    {
        NymsWindow::unload();
        NymBookWindow::unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        windowLinks().clear();
        DecryptorSessionTest::TearDown();
    }

    // A new book for the account with two active reply blocks, the first
    // through r1 then r2; Update records it in the registry.
    void updateFromBook()
    {
        frmNBook0 &w = NymBookWindow::get();
        w.setFormTag(QStringLiteral("0"));
        w.Form_Activate();
        w.cboFrom->setEditText("nym1@example.org");
        w.txtUserID->setText("Nym One <nym1@example.org>");
        w.BlockFields[2][0] = "1";
        w.BlockChains[2][0] = "r1" + EncryptKeyOption + QString::fromLatin1(firstHop) + "     ;Latency: 0:00";
        w.BlockChains[2][1] = "r2" + EncryptKeyOption + QString::fromLatin1(secondHop);
        w.BlockFields[3][0] = "1";
        w.BlockChains[3][0] = "r3" + EncryptKeyOption + QString::fromLatin1(otherBlock);
        scriptedDialogs().expectInputBox("Secret Key Passphrase", QString("no key for this one"));
        scriptedDialogs().expectMsgBox("Find KeyID now?", vbNo);
        w.cmdUpdate_click();
        NymBookWindow::unload();
        NymsWindow::unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        windowLinks().clear();
    }

    void waitForSessions(frmMain &w)
    {
        QDeadlineTimer deadline(120000);
        while (!deadline.hasExpired()) {
            QCoreApplication::processEvents();
            if (shared().DecryptSessionTag.isEmpty() && !w.tmrDecrypt.isActive())
                return;
            QThread::msleep(20);
        }
        ADD_FAILURE() << "the session did not end";
    }

    RecordingMain bookMain;
};

TEST_F(RegistryEndToEnd, AReplyThroughTwoHopsDecryptsWithTheRowUpdateMade)
{
    updateFromBook();
    const SharedState &s = shared();
    ASSERT_EQ(s.NymTable[0][0], "nym1@example.org");
    ASSERT_TRUE(s.NymConvPass[0][0].contains(QString::fromLatin1(secondHop)));

    // r1 encrypts with its passphrase, then r2 wraps that with its own.
    const QByteArray inner = home_->encryptConventionally("Through the reply block.\n", firstHop);
    const QByteArray reply = home_->encryptConventionally(inner, secondHop);
    desk.clipboard = QString::fromLatin1(reply);
    frmMain w;
    w.mnuDecClip_Click(0);
    waitForSessions(w);
    EXPECT_TRUE(desk.clipboard.contains("Through the reply block.\r\n")) << desk.clipboard.toStdString();
    EXPECT_FALSE(desk.clipboard.contains("BEGIN PGP"));
    EXPECT_FALSE(root.exists("work/PassFile.tmp"));
    EXPECT_FALSE(s.RetrievalLog.contains(QString::fromLatin1(firstHop)));
    EXPECT_FALSE(s.RetrievalLog.contains(QString::fromLatin1(secondHop)));
}

// A reply sealed with a passphrase that no block of the set holds stays
// sealed: the session above opened the layers with the set, not by chance.
TEST_F(RegistryEndToEnd, ALayerOutsideTheSetIsNotOpened)
{
    updateFromBook();
    const QByteArray inner = home_->encryptConventionally("Not for this nym.\n", "a stranger's passphrase");
    desk.clipboard = QString::fromLatin1(home_->encryptConventionally(inner, secondHop));
    frmMain w;
    scriptedDialogs().expectMsgBox("Unable to decrypt", vbOK);
    w.mnuDecClip_Click(0);
    waitForSessions(w);
    EXPECT_FALSE(desk.clipboard.contains("Not for this nym."));
}

} // namespace
