// The nym book run end to end: Run and Open in the window starts
// MRVMin.pif, mrvdos and the book worker, which builds the request book
// through the pgp program over real gpg; the test follows each reply block
// layer by layer with the remailers' own keys, and runs the request book as
// a message book to the nym server's config address.
#include "nym_book_window_fixture.h"

#include "book_file.h"
#include "file_lookup.h"
#include "gpg_home.h"
#include "linked_windows_double.h"
#include "marker_waiter.h"
#include "nym_book_sample.h"
#include "real_programs_desktop.h"
#include "remailer_network.h"
#include "reply_test_book.h"
#include "run_programs_folder.h"
#include "wait_for_events.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>
#include <QTimer>

using namespace morvel;
using namespace morvel::test;

namespace {

struct Layer {
    QStringList headers; // the "::" block's lines
    QByteArray rest;     // what follows its empty line
};

Layer splitLayer(const QByteArray &text)
{
    Layer layer;
    QByteArray t = text;
    t.replace("\r\n", "\n");
    EXPECT_TRUE(t.startsWith("::\n")) << t.left(200).toStdString();
    const qsizetype end = t.indexOf("\n\n");
    for (const QByteArray &line : t.mid(3, end - 3).split('\n'))
        layer.headers << QString::fromUtf8(line);
    layer.rest = end < 0 ? QByteArray() : t.mid(end + 2);
    return layer;
}

class NymRunEndToEndTest : public NymBookWindowTest {
protected:
    static void SetUpTestSuite()
    {
        mailboxes_ = new TempFolder;
        network_ = new RemailerNetwork({"alpha", "beta", "gamma"}, mailboxes_->path());
        user_ = new GpgHome("nymuser", {}, 120000);
        config_ = new GpgHome("nymconfig", {}, 120000);
        ASSERT_EQ(user_->makeKeys(keyParams({.name = "Nym Tester", .email = "nym@nym.test"})).exitCode, 0);
        ASSERT_EQ(config_->makeKeys(keyParams({.name = "Config", .email = "config@nym.test"})).exitCode, 0);
        for (const QString name : {"alpha", "beta", "gamma"})
            ASSERT_EQ(user_->run({"--import"}, network_->publicKey(name)).exitCode, 0);
        ASSERT_EQ(user_->run({"--import"}, config_->run({"--armor", "--export", "config@nym.test"}).out).exitCode, 0);
        ASSERT_EQ(config_->run({"--import"}, user_->run({"--armor", "--export", "nym@nym.test"}).out).exitCode, 0);
    }
    static void TearDownTestSuite()
    {
        delete config_;
        delete user_;
        delete network_;
        delete mailboxes_;
    }

    RealProgramsDesktop real;
    std::optional<RunProgramsFolder> programs;

    void SetUp() override
    {
        NymBookWindowTest::SetUp();
        setDesktop(&real);
        programs.emplace(folder.path(), user_->path());
        shared().NymOptions[0] = folder.mkdir("nym work");
        frmNBook0::setRunPollIntervals(50, 50);
    }
    void TearDown() override
    {
        programs.reset();
        setDesktop(nullptr);
        frmNBook0::setRunPollIntervals(3000, 2000);
        NymBookWindowTest::TearDown();
    }

    // The account with two active blocks through the three remailers.
    static NymBook accountBook()
    {
        NymBook b;
        b.From = "nym@nym.test";
        b.UserID = "nym@nym.test";
        b.SendKey = 1;
        b.NymComm = 1;
        b.Name = "Nym Tester";
        b.Switches[0] = 1;
        b.ReplyBlock = 1;
        auto &one = b.BlockFields[1];
        one[ColActive] = " 1";
        one[ColToHead] = "Anon-To:";
        one[ColTo] = "me@final.test";
        one[ColXHead0] = "Subject:";
        one[ColXHeadVal0] = "Via block one";
        one[ColXXHead0] = "X-Block: one";
        b.BlockChains[1] = {"Nym-Server", "Alpha     ;Latent-Time: +0:10",
                            "Beta     ;Remix-To     ;Encrypt-Key: blockpass", "Gamma", ""};
        auto &two = b.BlockFields[2];
        two[ColActive] = " 1";
        two[ColToHead] = "Post-To:";
        two[ColTo] = "alt.test";
        b.BlockChains[2] = {"Nym-Server", "Gamma     ;Encrypt-Key: other", ""};
        return b;
    }

    // Decrypts a layer with the named remailer's key.
    static QByteArray peel(const QString &remailer, const QByteArray &armoured)
    {
        for (const auto &r : network_->remailers())
            if (r.name == remailer) {
                const ProgramRun run = r.home->run({"--decrypt"}, armoured);
                EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
                return run.out;
            }
        ADD_FAILURE() << "no remailer " << remailer.toStdString();
        return {};
    }
    static QByteArray armouredAfterHeader(const QByteArray &rest)
    {
        const Layer inner = splitLayer(rest);
        EXPECT_EQ(inner.headers, QStringList{"Encrypted: PGP"});
        return inner.rest;
    }

    static TempFolder *mailboxes_;
    static RemailerNetwork *network_;
    static GpgHome *user_;
    static GpgHome *config_;
};

TempFolder *NymRunEndToEndTest::mailboxes_ = nullptr;
RemailerNetwork *NymRunEndToEndTest::network_ = nullptr;
GpgHome *NymRunEndToEndTest::user_ = nullptr;
GpgHome *NymRunEndToEndTest::config_ = nullptr;

} // namespace

TEST_F(NymRunEndToEndTest, RunAndOpenBuildsTheRequestWithLayeredReplyBlocks)
{
    LinkedWindowDoubles doubles({{WindowKind::MessageBook0, "mbook0"}});
    const QString nymPath = books("Acct.nbk");
    ASSERT_TRUE(writeNymBookFile(nymPath, nymBookBytes(accountBook(), false, "1.3.6", QDate::currentDate())));
    frmNBook0 &w = open(nymPath);
    w.remailers.lines = network_->listLines();

    w.cmdAndOpen_Click();
    ASSERT_TRUE(w.RunInProgress);
    ASSERT_TRUE(waitForEvents([&] { return !w.RunInProgress && !w.tmrWait->isActive(); }, 120000));
    const QString bookPath = nymMessageBookPath(nymPath);
    EXPECT_TRUE(w.statusText().startsWith("Nym request book " + bookPath)) << w.statusText().toStdString();
    // Opened in message book window 0 on its first showing.
    RecordingWindow &mbook = doubles[WindowKind::MessageBook0];
    EXPECT_EQ(mbook.shows, 1);
    EXPECT_EQ(mbook.tag, "0");
    EXPECT_EQ(shared().BookPaths[0], bookPath);
    EXPECT_FALSE(w.OpenAfterRun);
    // Nothing of the run is left behind.
    EXPECT_TRUE(shared().DOSTagFile.isEmpty());
    EXPECT_TRUE(QDir(folder.path()).entryList({"*.RUN", "*.TAG"}, QDir::Files).isEmpty());
    EXPECT_TRUE(matchNoCase(shared().NymOptions[0], "N*.tmp").isEmpty());
    EXPECT_TRUE(w.cmdRun->isEnabled());

    // The request book, as the message book reader reads it.
    const ParsedBook parsed = readBookFile(bookPath);
    ASSERT_EQ(parsed.status, ParsedBook::Status::Read) << parsed.error.toStdString();
    MessageBook request;
    applyBook(parsed, request, {});
    EXPECT_EQ(request[BookField::To], "config@nym.test");
    EXPECT_EQ(request[BookField::Encrypt], "config@nym.test");
    EXPECT_EQ(request[BookField::Sign], "nym@nym.test");
    QByteArray text = request[BookField::Text].toUtf8();
    text.replace("\r\n", "\n");
    EXPECT_TRUE(text.startsWith("Config:\nFrom: nym\nNym-Commands: create? +acksend -signsend")) << text.left(200).toStdString();

    // The public key block imports as the nym's key.
    const qsizetype keyAt = text.indexOf("-----BEGIN PGP PUBLIC KEY BLOCK-----");
    const qsizetype keyEnd = text.indexOf("-----END PGP PUBLIC KEY BLOCK-----");
    ASSERT_GT(keyAt, text.indexOf("Public-Key:\n"));
    ASSERT_GT(keyEnd, keyAt);
    GpgHome fresh("nymfresh", {}, 120000);
    const ProgramRun imported = fresh.run({"--import"}, text.mid(keyAt, keyEnd - keyAt + 34) + "\n");
    EXPECT_EQ(imported.exitCode, 0) << imported.err.toStdString();
    EXPECT_TRUE(fresh.run({"--list-keys", "nym@nym.test"}).out.contains("nym@nym.test"));

    // Two reply blocks, each in the clear only as far as its first remailer.
    const qsizetype blocksAt = text.indexOf("\nReply-Block:\n");
    ASSERT_GT(blocksAt, keyEnd);
    const QByteArray blocks = text.mid(blocksAt + 14);
    const QByteArray secondStart = "\n\n::\nRequest-Remailing-To: gamma@remailers.test\n";
    const qsizetype second = blocks.indexOf(secondStart);
    ASSERT_GT(second, 0);

    Layer outer = splitLayer(blocks.left(second + 1));
    EXPECT_EQ(outer.headers, QStringList{"Request-Remailing-To: alpha@remailers.test"});
    Layer alpha = splitLayer(peel("alpha", armouredAfterHeader(outer.rest)));
    EXPECT_EQ(alpha.headers, (QStringList{"Request-Remailing-To: beta@remailers.test", "Latent-Time: +0:10"}));
    Layer beta = splitLayer(peel("beta", armouredAfterHeader(alpha.rest)));
    EXPECT_EQ(beta.headers, (QStringList{"Remix-To: gamma@remailers.test", "Encrypt-Key: blockpass"}));
    Layer gamma = splitLayer(peel("gamma", armouredAfterHeader(beta.rest)));
    EXPECT_EQ(gamma.headers, QStringList{"Anon-To: me@final.test"});
    EXPECT_EQ(gamma.rest, "##\nSubject: Via block one\nX-Block: one\n");

    Layer outer2 = splitLayer(blocks.mid(second + 2));
    EXPECT_EQ(outer2.headers, QStringList{"Request-Remailing-To: gamma@remailers.test"});
    Layer last = splitLayer(peel("gamma", armouredAfterHeader(outer2.rest)));
    EXPECT_EQ(last.headers, (QStringList{"Post-To: alt.test", "Encrypt-Key: other"}));
    EXPECT_EQ(last.rest, "");

    // Run as a message book, the request reaches config@ signed by the nym.
    const QString tag = "MB12RUN7";
    const QStringList job = {"MRV_BOOKRUN", "Morvel Temporary File - DO NOT EDIT THIS FILE",
                             "Delete this file if it remains after program termination.", "Version 1.3.6",
                             "Created Sun, 13 Dec 2026 00:00:00 -0000", bookPath, folder.mkdir("mail"),
                             folder.mkdir("work"), "pgp +armorlines=0", "zapfile /3", "", "L",
                             "---RemailerList", ""};
    folder.write(tag + ".RUN", (job.join("\r\n") + "\r\n").toUtf8());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PGPPATH", user_->path());
    const ProgramRun ran = runProgram(folder.file("MRVMin.pif"), {}, ("m" + tag + "\"").toUtf8(), env, {}, 120000);
    EXPECT_TRUE(folder.read(tag + ".RUN").contains("MRV_BOOKSUCCESS")) << folder.read(tag + ".RUN").toStdString();
    const ProgramRun decrypted =
        config_->run({"--status-fd", "2", "--decrypt"}, folder.read("mail/Acct.bk1"));
    EXPECT_EQ(decrypted.exitCode, 0) << decrypted.err.toStdString();
    EXPECT_TRUE(decrypted.err.contains("[GNUPG:] GOODSIG")) << decrypted.err.toStdString();
    EXPECT_TRUE(decrypted.err.contains("nym@nym.test"));
    EXPECT_TRUE(decrypted.out.contains("Config:") && decrypted.out.contains("Reply-Block:"));

    // Open again while window 0 holds another book: handed over through "R".
    shared().BookPaths[0] = folder.file("Other.bk");
    w.mnuOpenBook_Click();
    EXPECT_EQ(shared().BookPaths[5], bookPath);
    ASSERT_FALSE(mbook.channelLog.isEmpty());
    EXPECT_TRUE(mbook.channelLog.last().startsWith(PartMarker + "R"));
    EXPECT_EQ(mbook.shows, 2);
}

TEST_F(NymRunEndToEndTest, WorkerErrorsNameTheBlockAndHop)
{
    NymBook b = accountBook();
    b.BlockChains[2] = {"Nym-Server", "Gamma", "Nowhere", ""};
    const QString nymPath = books("Acct.nbk");
    ASSERT_TRUE(writeNymBookFile(nymPath, nymBookBytes(b, false, "1.3.6", QDate::currentDate())));
    frmNBook0 &w = open(nymPath);
    // A remailer list line that looks like a success block fakes nothing.
    w.remailers.lines = network_->listLines() + QStringList{PartMarker, "MRV_BOOKSUCCESS", "x", "y", "faked"};
    scriptedDialogs().expectMsgBox("Reply block 2, hop 2: unknown remailer \"Nowhere\".", vbOK);
    w.cmdAndOpen_Click();
    ASSERT_TRUE(waitForEvents([&] { return !w.RunInProgress; }, 120000));
    EXPECT_EQ(scriptedDialogs().last().title, "Run Error");
    EXPECT_TRUE(scriptedDialogs().last().text.endsWith("(unknown remailer Nowhere [reply block 2])"))
        << scriptedDialogs().last().text.toStdString();
    EXPECT_FALSE(QFileInfo::exists(nymMessageBookPath(nymPath)));
    EXPECT_TRUE(matchNoCase(shared().NymOptions[0], "N*.tmp").isEmpty());
}

TEST_F(NymRunEndToEndTest, LeftTemporariesGoByDeleteOrByTheWipeProgram)
{
    // A worker that leaves a temporary file of its run behind.
    const QString work = shared().NymOptions[0];
    QFile::remove(folder.file("mrvbook"));
    const QByteArray script = "#!/bin/sh\n"
                              "read -r line\n"
                              "tag=$(printf '%s' \"$line\" | cut -c2-9)\n"
                              "p=$(printf '%s' \"$tag\" | cut -c1-4)\n"
                              "echo left > '" + work.toUtf8() + "'/N${p}a.tmp\n"
                              "printf '%s\\r\\nMRV_BOOKSUCCESS\\r\\n1\\r\\n2\\r\\ndone\\r\\n' '" +
                              PartMarker.toUtf8() + "' >> \"$tag.RUN\"\n";
    folder.write("mrvbook", script);
    QFile::setPermissions(folder.file("mrvbook"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    MarkerWaiter waiter;
    setDOSSessionWaiter(&waiter);
    const QString nymPath = books("Acct.nbk");
    ASSERT_TRUE(writeNymBookFile(nymPath, nymBookBytes(accountBook(), false, "1.3.6", QDate::currentDate())));
    frmNBook0 &w = open(nymPath);
    w.remailers.lines = network_->listLines();
    const QString question = "Temporary files from this run remain in the workpath (" + work + ")";

    for (const char *options11 : {"0", "1"}) {
        SCOPED_TRACE(options11);
        shared().Options[11] = QLatin1String(options11); // "1": the wipe command, else "del"
        scriptedDialogs().expectMsgBox(question, vbOK);
        w.cmdRun_Click();
        ASSERT_TRUE(waitForEvents([&] { return !w.RunInProgress && !w.tmrWait->isActive(); }, 60000));
        scriptedDialogs().verifyAndReset();
        EXPECT_EQ(w.statusText(), "done");
        EXPECT_TRUE(QDir(work).entryList(QDir::Files).isEmpty());
        EXPECT_TRUE(shared().DOSTagFile.isEmpty());
        EXPECT_TRUE(QDir(folder.path()).entryList({"*.RUN", "*.TAG"}, QDir::Files).isEmpty());
    }
    setDOSSessionWaiter(nullptr);
}
