// Decryption sessions from the main window's menus to the real decryptor:
// DecMin.pif and mrvdec from a program folder, the pgp program over gpg in
// a throwaway home, and the watcher filing the results.
#include "decryptor_folder.h"
#include "desktop.h"
#include "dovecot_server.h"
#include "frm_main.h"
#include "gpg_home.h"
#include "real_programs_desktop.h"
#include "scripted_dialogs.h"
#include "shared_state.h"
#include "temp_folder.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>

using namespace morvel;
using namespace morvel::test;

namespace {

const QByteArray keyPass = "key pass one";
const QByteArray convPass = "conv pass two";

// Keys are made once for the whole suite in SetUpTestSuite, in the gpg home shared by the static
// helpers; each test's SetUp then gives nym 0 its key passphrase and its conventional passphrase
// list.
class DecryptEndToEnd : public DecryptorSessionTest {
protected:
    static void SetUpTestSuite()
    {
        DecryptorSessionTest::SetUpTestSuite();
        // Key generation runs once per suite. A nonzero exit is reported with gpg's error text,
        // but EXPECT does not stop the suite, so later tests still run and fail on their own
        // decryptions.
        const ProgramRun r =
            home_->makeKeys(keyParams({.name = "Nym One", .email = "nym1@example.org", .passphrase = keyPass}));
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    }
    void SetUp() override
    {
        DecryptorSessionTest::SetUp();
        SharedState &s = shared();
        s.RetCheck[11] = 1;
        s.RetCheck[16] = 1;
        s.NymTable[0] = {"nym1@example.org", QString::fromUtf8(keyPass), ""};
        // The passphrase list is CRLF separated, with a non-matching line first and the working
        // conventional passphrase second. InputFileToTheOutputFile succeeds only if the decryptor
        // goes past the first line.
        s.NymConvPass[0][0] = "an older one\r\n" + QString::fromUtf8(convPass);
    }

    // This is ciphertext for the nym's own key, so opening it needs the key passphrase from
    // NymTable rather than the conventional list.
    static QByteArray toKey(const QByteArray &plain) { return home_->encryptTo("nym1@example.org", plain); }
    static QByteArray conventional(const QByteArray &plain, const QByteArray &pass)
    {
        return home_->encryptConventionally(plain, pass);
    }

    // Lets the timers run until no session is left; an action may run once
    // the first session has started.
    void waitForSessions(frmMain &w, const std::function<void()> &whileRunning = {})
    {
        // The loop polls every 20 ms for at most 120000 ms. On timeout it records a failure
        // instead of aborting, so the test's later checks still run and show what was left behind.
        QDeadlineTimer deadline(120000);
        bool acted = false;
        while (!deadline.hasExpired()) {
            QCoreApplication::processEvents();
            // whileRunning fires at most once, and only after a session tag exists. It can
            // therefore change the queued inputs that the watcher reads when that first session
            // ends.
            if (!acted && !shared().DecryptSessionTag.isEmpty() && whileRunning) {
                whileRunning();
                acted = true;
            }
            // The wait finishes only when there is no tag and tmrDecrypt is stopped. A request
            // arms the timer before any tag is drawn, and the next session starts from a timer
            // tick, so checking the tag alone could return between sessions.
            if (shared().DecryptSessionTag.isEmpty() && !w.tmrDecrypt.isActive())
                return;
            QThread::msleep(20);
        }
        ADD_FAILURE() << "the session did not end";
    }
    // Serves one message from dovecot and runs a retrieval pass from the
    // main window with automatic decryption of new mail.
    void fetchWithAutoDecrypt(DovecotServer &dovecot, const QByteArray &message, bool deleting, frmMain &w)
    {
        dovecot.addMessage(message);
        ASSERT_TRUE(dovecot.start()) << dovecot.lastError().toStdString();
        dovecot.trustTestCa();
        SharedState &s = shared();
        // The last field, " 1" or " 0", follows deleting. With " 1", NewMailFromARetrievalPass
        // expects the server mailbox to be empty afterwards.
        s.POPAccounts[0] = {dovecot.plainServer(), dovecot.user, dovecot.password, " 1", " 0", " 10",
                            deleting ? " 1" : " 0"};
        s.RetCheck[8] = 1; // auto-decrypt new mail
        // Calling tmrCheckMail_Timer directly runs the retrieval pass at once. Any decryption it
        // queues is left for waitForSessions to drive.
        w.mnuCheckMail_Click();
        w.tmrCheckMail_Timer();
    }
    void expectSessionCleared()
    {
        // These checks hold after any session, failed or not. The passphrase file and the
        // session's TAG and RUN files must be gone, and the log must hold both the Initiated and
        // the Completed lines.
        EXPECT_FALSE(root.exists("work/PassFile.tmp"));
        EXPECT_TRUE(QDir(root.file("prog")).entryList({"*.TAG", "*.RUN"}).isEmpty());
        EXPECT_TRUE(shared().RetrievalLog.contains(" Initiated\r\n"));
        EXPECT_TRUE(shared().RetrievalLog.contains(" Completed\r\n"));
    }

};

} // namespace

TEST_F(DecryptEndToEnd, ClipboardBackToTheClipboard)
{
    // Raw ciphertext goes on the clipboard. The result replaces it as text led by the decryptor's
    // From line, with no armour left, and both temporary message files in work are deleted.
    desk.clipboard = QString::fromLatin1(toKey("For the nym's key.\n"));
    frmMain w;
    w.mnuDecClip_Click(0);
    waitForSessions(w);
    EXPECT_TRUE(desk.clipboard.startsWith("From mail-decryptor@morvel.invalid 0.")) << desk.clipboard.toStdString();
    EXPECT_TRUE(desk.clipboard.contains("For the nym's key.\r\n"));
    EXPECT_FALSE(desk.clipboard.contains("BEGIN PGP"));
    EXPECT_FALSE(root.exists("work/DEC_MSG.tmp"));
    EXPECT_FALSE(root.exists("work/DEC_MSG.1"));
    expectSessionCleared();
}

TEST_F(DecryptEndToEnd, InputFileToTheOutputFile)
{
    root.write("Inbox/Mail.txt", "Subject: conventional\r\n\r\n" + conventional("From the passphrase set.\n", convPass));
    frmMain w;
    w.mnuDecInput_Click(2);
    waitForSessions(w);
    const QByteArray out = root.read("Inbox/Dec.txt");
    // The plaintext was written with LF line ends but comes back with CRLF.
    EXPECT_TRUE(out.contains("From the passphrase set.\r\n")) << out.toStdString();
    EXPECT_TRUE(root.exists("Inbox/Mail.txt")); // "Delete Input File" is off
    expectSessionCleared();
}

TEST_F(DecryptEndToEnd, NewMailIntoTheInboxAndMailThatArrivesMeanwhile)
{
    SharedState &s = shared();
    s.RetCheck[8] = 1; // auto-decrypt new mail
    s.RetCheck[15] = 1; // delete the raw mail once decrypted
    s.DecryptInput[0] = root.write("Inbox/AAAA0001.ML0", "From x\r\nSubject: a\r\n\r\n" + toKey("first\n"));
    s.DecryptInput[1] = root.write("Inbox/AAAA0002.ML0", "From x\r\nSubject: b\r\n\r\n" + conventional("second\n", convPass));
    s.DecryptCount = 2;
    // This file is written now but queued only inside waitForSessions, to look like mail saved by
    // a retrieval during the first session. The first session takes the two queued files and a
    // second one takes this file, which gives two Completed lines.
    const QString late = root.write("Inbox/AAAA0003.ML0", "From x\r\nSubject: c\r\n\r\n" + toKey("third\n"));
    frmMain w;
    w.mnuDecMail_Click(1);
    waitForSessions(w, [&] {
        // The retrieval saved another mail while the first session ran.
        s.DecryptInput[0] = late;
        s.DecryptCount = 1;
    });
    EXPECT_TRUE(root.read("Inbox/AAAA0001.ML1").contains("first"));
    EXPECT_TRUE(root.read("Inbox/AAAA0002.ML1").contains("second"));
    EXPECT_TRUE(root.read("Inbox/AAAA0003.ML1").contains("third"));
    // RetCheck[15] removes the .ML0 original once its .ML1 copy holds the plaintext.
    EXPECT_FALSE(root.exists("Inbox/AAAA0001.ML0"));
    EXPECT_FALSE(root.exists("Inbox/AAAA0003.ML0"));
    EXPECT_EQ(s.RetrievalLog.count(" Completed\r\n"), 2);
    expectSessionCleared();
}

TEST_F(DecryptEndToEnd, AMessageNoPassphraseOpensGivesTheDecryptorsError)
{
    // This message is encrypted with a passphrase no nym has, so the decryptor fails. The error
    // box and the log take its message, and the log must not contain any configured passphrase.
    desk.clipboard = QString::fromLatin1(conventional("Nobody here knows.\n", "a stranger's passphrase"));
    frmMain w;
    scriptedDialogs().expectMsgBox("Unable to decrypt DEC_MSG.1, block 1:", vbOK);
    w.mnuDecClip_Click(0);
    waitForSessions(w);
    EXPECT_EQ(scriptedDialogs().last().title, "Decrypt Error");
    EXPECT_TRUE(shared().RetrievalLog.contains("     Decrypt: Unable to decrypt DEC_MSG.1, block 1:"));
    EXPECT_FALSE(shared().RetrievalLog.contains(QString::fromUtf8(convPass)));
    expectSessionCleared();
}

TEST_F(DecryptEndToEnd, NewMailFromARetrievalPassIsDecryptedAutomatically)
{
    DovecotServer dovecot;
    frmMain w;
    fetchWithAutoDecrypt(dovecot, "From: nym server\r\nSubject: reply\r\n\r\n" + toKey("Fetched and decrypted.\n"),
                         true, w);
    const SharedState &s = shared();
    // The pass has already queued the one fetched message and armed tmrDecrypt before any session
    // runs.
    ASSERT_EQ(s.DecryptCount, 1) << s.RetrievalLog.toStdString();
    EXPECT_TRUE(w.tmrDecrypt.isActive());
    waitForSessions(w);

    const QStringList decrypted = QDir(root.file("Inbox")).entryList({"*.ML1"});
    ASSERT_EQ(decrypted.size(), 1) << s.RetrievalLog.toStdString();
    EXPECT_TRUE(root.read("Inbox/" + decrypted[0]).contains("Fetched and decrypted.\r\n"));
    EXPECT_EQ(dovecot.messageCount(), 0);
    expectSessionCleared();
}

// A clear-signed mail with a body line that begins "From ": the Inbox file
// holds it quoted, the decryptor reads it back unquoted, and the signature
// checks out through pgp and gpg; the decrypted copy is quoted again.
TEST_F(DecryptEndToEnd, ClearSignedMailWithAFromLineVerifiesAfterTheInbox)
{
    // The plaintext has a line that starts with "From " and one already quoted as ">From ", so
    // From-quoting is exercised in both directions.
    const QString plainFile = root.write("signed.txt", "Dear nym,\nFrom the start it was signed.\n>From quoted too\n");
    // --no-escape-from-lines stops gpg from dash-escaping the From line, so it reaches the mail as
    // it is. The key passphrase arrives on stdin through loopback pinentry.
    const ProgramRun signedRun =
        home_->run({"--pinentry-mode", "loopback", "--passphrase-fd", "0", "--no-escape-from-lines", "--clearsign",
                    "-u", "nym1@example.org", "-o", "-", plainFile},
                   keyPass + "\n");
    ASSERT_EQ(signedRun.exitCode, 0) << signedRun.err.toStdString();
    ASSERT_TRUE(signedRun.out.contains("\nFrom the start")); // really there, not dash-escaped

    DovecotServer dovecot;
    frmMain w;
    fetchWithAutoDecrypt(dovecot, "From: nym server\r\nSubject: signed\r\n\r\n" + signedRun.out, false, w);
    const SharedState &s = shared();
    const QStringList fetched = QDir(root.file("Inbox")).entryList({"*.ML0"});
    ASSERT_EQ(fetched.size(), 1) << s.RetrievalLog.toStdString();
    const QByteArray inboxFile = root.read("Inbox/" + fetched[0]);
    // The Inbox file adds one ">" to each From line. The decryptor has to remove exactly one level
    // to get back the signed text, or the signature check fails.
    EXPECT_TRUE(inboxFile.contains("\n>From the start")) << inboxFile.constData();
    EXPECT_TRUE(inboxFile.contains("\n>>From quoted too"));
    waitForSessions(w);

    const QStringList decrypted = QDir(root.file("Inbox")).entryList({"*.ML1"});
    ASSERT_EQ(decrypted.size(), 1) << s.RetrievalLog.toStdString();
    const QByteArray out = root.read("Inbox/" + decrypted[0]);
    // The output carries a good-signature line and no armoured signature block, and its From line
    // is quoted again.
    EXPECT_TRUE(out.contains("=====Decrypt: Good signature from user \"Nym One")) << out.constData();
    EXPECT_TRUE(out.contains("\r\n>From the start it was signed.\r\n")) << out.constData();
    EXPECT_FALSE(out.contains("BEGIN PGP SIGNATURE"));
    EXPECT_FALSE(s.RetrievalLog.contains("failed")) << s.RetrievalLog.toStdString();
    expectSessionCleared();
}
