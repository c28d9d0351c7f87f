// The Cypherpunk key update end to end: the real launchers, the DOS worker,
// the pgp program and gpg in a throwaway key home. Fetched keys are added,
// and certified only when the user says so at a terminal.
#include "frm_stats.h"
#include "gpg_home.h"
#include "keys_test_support.h"
#include "real_programs_desktop.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace morvel;
using namespace morvel::test;

namespace {

class CpunkKeysTest : public KeysUiTest {
protected:
    static void SetUpTestSuite()
    {
        ::umask(077);
        home_ = new GpgHome(QStringLiteral("mrvcpunk"));
        outside_ = new GpgHome(QStringLiteral("mrvremailers"));
        ProgramRun g = home_->makeKeys(
            keyParams({.name = QStringLiteral("Alice Test"), .email = QStringLiteral("alice@example.org")}));
        ASSERT_EQ(g.exitCode, 0) << g.err.toStdString();
        g = outside_->makeKeys(
            keyParams({.name = QStringLiteral("Remailer One"), .email = QStringLiteral("one@remail.example")}));
        ASSERT_EQ(g.exitCode, 0) << g.err.toStdString();
    }
    static void TearDownTestSuite()
    {
        delete home_;
        delete outside_;
    }
    void SetUp() override
    {
        startKeysSession(QStringLiteral(MORVEL_PROGRAM_DIR), QStringLiteral("zapfile /3"));
        qputenv("GNUPGHOME", home_->path().toUtf8());
        savedPath_ = qgetenv("PATH");
        for (const char *name : {"PGPPATH", "PGPPASS", "PGPPASSFD", "DISPLAY", "MORVEL_TEST_ANSWER"})
            qunsetenv(name);
        shared().Settings[15] = work.write(QStringLiteral("keys.asc"),
                                           outside_->run({"--armor", "--export", "one@remail.example"}).out);
        w = std::make_unique<frmStats>();
    }
    void TearDown() override
    {
        w.reset();
        qputenv("PATH", savedPath_);
        qunsetenv("DISPLAY");
        KeysUiTest::TearDown();
    }
    // A terminal window that answers the certification question.
    void terminalAnswers(const char *answer)
    {
        const QString bin = terminalDir_.path();
        QFile::remove(bin + QStringLiteral("/x-terminal-emulator"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(ANSWERING_TERMINAL), bin + QStringLiteral("/x-terminal-emulator")));
        qputenv("PATH", bin.toUtf8() + ':' + savedPath_);
        qputenv("DISPLAY", ":99");
        qputenv("MORVEL_TEST_ANSWER", answer);
    }
    static bool imported()
    {
        return home_->run({"--list-keys", "one@remail.example"}).exitCode == 0;
    }
    static bool certifiedByAlice()
    {
        const QByteArray alice = home_->run({"--with-colons", "--list-keys", "alice@example.org"}).out;
        QByteArray aliceId;
        for (const QByteArray &line : alice.split('\n'))
            if (line.startsWith("pub:"))
                aliceId = line.split(':').value(4);
        const QByteArray sigs = home_->run({"--with-colons", "--list-sigs", "one@remail.example"}).out;
        for (const QByteArray &line : sigs.split('\n'))
            if (line.startsWith("sig:") && line.split(':').value(4) == aliceId)
                return true;
        return false;
    }
    void expectFinished()
    {
        EXPECT_FALSE(QFile::exists(work.file(QStringLiteral("MRVKey.tmp"))));
        EXPECT_TRUE(shared().DOSTagFile.isEmpty());
        EXPECT_TRUE(w->mnuUpdateCPunk->isEnabled());
    }

    static GpgHome *home_, *outside_;
    QByteArray savedPath_;
    QTemporaryDir terminalDir_;
    RealProgramsDesktop desk;
    std::unique_ptr<frmStats> w;
};

GpgHome *CpunkKeysTest::home_ = nullptr;
GpgHome *CpunkKeysTest::outside_ = nullptr;

} // namespace

TEST_F(CpunkKeysTest, KeysAreAddedAndCertifiedOnlyOnYes)
{
    // No terminal to ask: added, not certified, though a key was picked.
    picker.select({QStringLiteral("Alice")});
    w->mnuUpdateCPunk_Click();
    EXPECT_EQ(picker.titles.value(0), QStringLiteral("Select Key for Certification Signature (Optional)"));
    EXPECT_TRUE(waiter.tasks.contains(QStringLiteral("PGP: Adding Keys")));
    EXPECT_EQ(w->barStat->currentMessage(), QStringLiteral("Done."));
    EXPECT_TRUE(imported());
    EXPECT_FALSE(certifiedByAlice());
    expectFinished();

    // At a terminal the answer "n" certifies nothing ...
    terminalAnswers("n");
    picker.select({QStringLiteral("Alice")});
    w->mnuUpdateCPunk_Click();
    EXPECT_FALSE(certifiedByAlice());
    expectFinished();

    // ... and "y" does.
    terminalAnswers("y");
    picker.select({QStringLiteral("Alice")});
    w->mnuUpdateCPunk_Click();
    EXPECT_TRUE(certifiedByAlice());
    expectFinished();
}

TEST_F(CpunkKeysTest, TheLockIsFreeAfterCancelErrorsAndAbort)
{
    // Another session holds the lock: Cancel (at the key listing, then at
    // the key update) leaves it to that session.
    shared().DOSTagFile = QStringLiteral("OTHERTAG.TAG");
    picker.cancel();
    scriptedDialogs().expectMsgBox(QStringLiteral("Another DOS Session is running."), vbCancel);
    scriptedDialogs().expectMsgBox(QStringLiteral("Another DOS Session is running."), vbCancel);
    w->mnuUpdateCPunk_Click();
    EXPECT_EQ(shared().DOSTagFile, QStringLiteral("OTHERTAG.TAG"));
    EXPECT_FALSE(QFile::exists(work.file(QStringLiteral("MRVKey.tmp"))));
    EXPECT_TRUE(w->mnuUpdateCPunk->isEnabled());
    shared().DOSTagFile.clear();

    // The work file cannot be written (a folder stands in its place).
    work.mkdir(QStringLiteral("MRVKey.tmp"));
    picker.cancel();
    scriptedDialogs().expectMsgBox(QStringLiteral("An error occurred updating CPunk keys.\r\n"), vbOK);
    w->mnuUpdateCPunk_Click();
    EXPECT_TRUE(shared().DOSTagFile.isEmpty());
    EXPECT_TRUE(w->mnuUpdateCPunk->isEnabled());
    QDir(work.file(QStringLiteral("MRVKey.tmp"))).removeRecursively();

    // The user aborts the session.
    picker.then([this](frmKeys &k) {
        waiter.abortNext = true;
        k.cmdOK_Click(1);
    });
    w->mnuUpdateCPunk_Click();
    expectFinished();
    EXPECT_EQ(w->barStat->currentMessage(), QStringLiteral("Done."));

    // A missing key file and a source of blanks.
    shared().Settings[15] = QStringLiteral("/nowhere/keys.asc");
    w->mnuUpdateCPunk_Click();
    EXPECT_EQ(w->barStat->currentMessage(), QStringLiteral("Error: Unknown download failure - try again"));
    shared().Settings[15] = QStringLiteral("   ");
    scriptedDialogs().expectMsgBox(QStringLiteral("You must configure Cypherpunk Keys URLs in Global Settings"), vbOK);
    w->mnuUpdateCPunk_Click();
    expectFinished();
}
