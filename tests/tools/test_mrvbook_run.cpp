// Book runs end to end: MRVMin.pif starts mrvdos, which starts mrvbook; it
// layers the book's message for its chain through the pgp program over real
// gpg, and a small remailer network peels the layers and delivers.
#include "book_run_fixture.h"
#include "process_probe.h"

#include <QDirIterator>
#include <optional>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <csignal>
#include <thread>

using namespace morvel;
using namespace morvel::test;

namespace {

const QByteArray SignerPass = "a \"quoted\" pass; with $(touch /tmp/x) and blanks";
const QByteArray GhostPass = "ghost's own pass phrase";

class BookRunTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        mailboxes_ = new TempFolder;
        // blunt ignores cut marks, and its list line lacks "C".
        network_ = new RemailerNetwork({"alpha", "beta", "gamma", "nokey", "blunt"}, mailboxes_->path(), {"blunt"});
        user_ = new GpgHome("mbu", {}, 120000);
        ProgramRun r = user_->makeKeys(keyParams({.name = "Sam Signer", .email = "sam@nyms.test", .passphrase = SignerPass}));
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        r = user_->makeKeys(keyParams({.name = "Nym Server", .email = "send@nym.test"}));
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        r = user_->makeKeys(keyParams({.name = "Ghost", .email = "ghost@nym.invalid", .passphrase = GhostPass}));
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        for (const QString name : {"alpha", "beta", "gamma", "blunt"}) {
            r = user_->run({"--import"}, network_->publicKey(name));
            ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        }
        r = user_->run({"--with-colons", "--list-secret-keys", "sam@nyms.test"});
        const QRegularExpressionMatch m = QRegularExpression("(?m)^sec:[^:]*:[^:]*:[^:]*:([0-9A-F]{16}):").match(r.out);
        ASSERT_TRUE(m.hasMatch()) << r.out.toStdString();
        signerId_ = "0x" + m.captured(1).toUtf8();
    }
    static void TearDownTestSuite()
    {
        delete user_;
        delete network_;
        delete mailboxes_;
    }

    // Runs the book and hands the mail it made to the network; the hops
    // this delivery took.
    QList<RemailerNetwork::Hop> runAndDeliver(const MessageBook &book, const QByteArray &input = BookRunFolder::jobString(),
                                              const std::optional<QStringList> &list = std::nullopt)
    {
        folder_.writeBook(book);
        folder_.writeJob(list.value_or(network_->listLines()));
        const ProgramRun run = folder_.runLauncher(input, user_->path());
        EXPECT_TRUE(folder_.marker());
        EXPECT_EQ(folder_.result().value(0), "MRV_BOOKSUCCESS") << folder_.result().join('\n').toStdString()
                                                                << run.err.toStdString();
        const qsizetype before = network_->log().size();
        deliveriesBefore_ = network_->deliveries().size();
        QString error;
        EXPECT_TRUE(network_->receive(folder_.mailTo(), folder_.body(), &error)) << error.toStdString();
        return network_->log().mid(before);
    }
    QList<RemailerNetwork::Delivery> newDeliveries() const { return network_->deliveries().mid(deliveriesBefore_); }

    static TempFolder *mailboxes_;
    static RemailerNetwork *network_;
    static GpgHome *user_;
    static QByteArray signerId_;
    BookRunFolder folder_;
    qsizetype deliveriesBefore_ = 0;
};

TempFolder *BookRunTest::mailboxes_ = nullptr;
RemailerNetwork *BookRunTest::network_ = nullptr;
GpgHome *BookRunTest::user_ = nullptr;
QByteArray BookRunTest::signerId_;

TEST_F(BookRunTest, ChainsOfOneTwoAndThreeHopsDeliverTheTextAndSubject)
{
    const QList<QStringList> chains = {
        {"alpha"},
        {"beta", "alpha"},
        {"gamma", "beta", "alpha"},
    };
    for (const QStringList &names : chains) {
        SCOPED_TRACE(names.join(',').toStdString());
        QStringList chain;
        for (const QString &n : names)
            chain << chainEntry(n);
        const QList<RemailerNetwork::Hop> hops = runAndDeliver(plainBook(chain));
        ASSERT_EQ(hops.size(), names.size());
        for (qsizetype i = 0; i < hops.size(); ++i)
            EXPECT_EQ(hops[i].remailer, names[i]);
        EXPECT_EQ(folder_.mailTo(), names[0] + "@remailers.test");
        EXPECT_FALSE(folder_.header().contains("bob@example.org"));
        EXPECT_FALSE(folder_.body().contains("bob@example.org"));
        if (names.size() > 1) {
            EXPECT_FALSE(hops[0].plaintext.contains("bob@example.org")) << "the first hop must not see the recipient";
        }
        EXPECT_EQ(hops.last().forwardTo, "bob@example.org");
        const QList<RemailerNetwork::Delivery> got = newDeliveries();
        ASSERT_EQ(got.size(), 1);
        EXPECT_EQ(got[0].to, "bob@example.org");
        EXPECT_TRUE(got[0].headers.contains("Subject: Lunch plans"));
        EXPECT_EQ(got[0].text, "Hello Bob,\nsee you at noon.\n");
        EXPECT_TRUE(folder_.header().startsWith("MRV_MAILHEADER\r\n"));
        EXPECT_EQ(folder_.result().value(3),
                  QString("Mail message created through %1 remailer(s).").arg(names.size()));
    }
}

TEST_F(BookRunTest, LatentTimeSitsInItsHopsBlockAndAutoRemailersWin)
{
    MessageBook book = plainBook({chainEntry("gamma")});
    book.autoRemailers = {chainEntry("beta"), chainEntry("alpha", {"Latent-Time: +2:00"})};
    const QList<RemailerNetwork::Hop> hops = runAndDeliver(book);
    ASSERT_EQ(hops.size(), 2);
    EXPECT_EQ(hops[0].remailer, "beta");
    EXPECT_EQ(hops[1].remailer, "alpha");
    EXPECT_EQ(hops[0].latentTime, "");
    EXPECT_EQ(hops[1].latentTime, "+2:00");
    EXPECT_TRUE(hops[1].plaintext.startsWith("::\nAnon-To: bob@example.org\nLatent-Time: +2:00\n\n"))
        << hops[1].plaintext.toStdString();
}

TEST_F(BookRunTest, RoutingMarkerReplacesAnonTo)
{
    const QList<RemailerNetwork::Hop> hops =
        runAndDeliver(plainBook({chainEntry("alpha", {"Remail-To"}), chainEntry("beta")}));
    ASSERT_EQ(hops.size(), 2);
    EXPECT_EQ(hops[0].routing, "Remail-To");
    EXPECT_EQ(hops[0].forwardTo, "beta@remailers.test");
    EXPECT_EQ(hops[1].routing, "Anon-To");
}

TEST_F(BookRunTest, SignedTextVerifiesAndThePassphraseStaysOutOfEveryProcess)
{
    struct Case {
        const char *name;
        QString sign;           // the book's Sign field
        QByteArray pass, tail;  // the passphrase and the signer of the command tail
        QByteArray signedBy;
    };
    const Case cases[] = {
        {"a key id from the registry", QString::fromUtf8(signerId_), SignerPass, signerId_, "Sam Signer <sam@nyms.test>"},
        // The Sign field names the key by its user id alone, as a user types it.
        {"a user id", "ghost", GhostPass, {}, "Ghost <ghost@nym.invalid>"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MessageBook book = plainBook({chainEntry("alpha"), chainEntry("beta")});
        book[BookField::Sign] = c.sign;
        folder_.writeBook(book);
        folder_.writeJob(network_->listLines());
        user_->forgetPassphrases();

        QProcess p;
        p.setProcessEnvironment(folder_.environment(user_->path()));
        p.start(folder_.folder.file("MRVMin.pif"), {});
        ASSERT_TRUE(p.waitForStarted());
        p.write(BookRunFolder::jobString(c.pass, c.tail));
        p.closeWriteChannel();
        int scans = 0;
        bool seen = false;
        while (!p.waitForFinished(1)) {
            seen = seen || anyProcessHolds(c.pass);
            ++scans;
        }
        EXPECT_FALSE(seen) << "the passphrase showed in a command line or environment";
        EXPECT_GT(scans, 0);
        ASSERT_EQ(folder_.result().value(0), "MRV_BOOKSUCCESS") << folder_.result().join('\n').toStdString();

        QString error;
        deliveriesBefore_ = network_->deliveries().size();
        ASSERT_TRUE(network_->receive(folder_.mailTo(), folder_.body(), &error)) << error.toStdString();
        const QList<RemailerNetwork::Delivery> got = newDeliveries();
        ASSERT_EQ(got.size(), 1);
        EXPECT_TRUE(got[0].text.startsWith("-----BEGIN PGP SIGNED MESSAGE-----"));
        EXPECT_TRUE(got[0].text.contains("\nHello Bob,\nsee you at noon.\n-----BEGIN PGP SIGNATURE-----"))
            << got[0].text.toStdString();
        const ProgramRun verify = user_->run({"--verify"}, got[0].text);
        EXPECT_EQ(verify.exitCode, 0) << verify.err.toStdString();
        EXPECT_TRUE(verify.err.contains("Good signature from \"" + c.signedBy + '"')) << verify.err.toStdString();
    }
}

TEST_F(BookRunTest, GarbagePadsTheLastLayerAndTheLastRemailerCutsItOff)
{
    qsizetype unpadded = 0;
    for (const char *garbage : {"0", "5"}) {
        SCOPED_TRACE(garbage);
        MessageBook book = plainBook({chainEntry("beta"), chainEntry("alpha")});
        book[BookField::Garbage] = garbage;
        const QList<RemailerNetwork::Hop> hops = runAndDeliver(book);
        ASSERT_EQ(hops.size(), 2);
        const QList<RemailerNetwork::Delivery> got = newDeliveries();
        ASSERT_EQ(got.size(), 1);
        // The recipient gets the book's text alone, padded or not.
        EXPECT_EQ(got[0].text, "Hello Bob,\nsee you at noon.\n");
        EXPECT_TRUE(got[0].headers.contains("Subject: Lunch plans"));
        if (QByteArray(garbage) == "0") {
            unpadded = hops.last().plaintext.size();
            EXPECT_TRUE(hops.last().cutmark.isEmpty());
        } else {
            EXPECT_GE(hops.last().plaintext.size(), unpadded + 5 * 1024);
            EXPECT_FALSE(hops.last().cutmark.isEmpty());
            EXPECT_TRUE(hops.last().plaintext.contains("\n\n##\nSubject: Lunch plans\n"));
            EXPECT_TRUE(hops.first().cutmark.isEmpty()) << "only the innermost layer is padded";
        }
    }
}

// A last remailer that does not cut at cut marks would hand the padding to
// the recipient: the run leaves it out and says why.
TEST_F(BookRunTest, GarbageIsLeftOutWhereTheLastRemailerDoesNotCut)
{
    QStringList withoutBlunt = network_->listLines();
    withoutBlunt.removeIf([](const QString &line) { return line.contains("(blunt)"); });
    struct Case {
        const char *name;
        QString lastHop;
        std::optional<QStringList> list;
        QString said;
    };
    const Case cases[] = {
        {"listed without C", "blunt", std::nullopt, "blunt"},
        {"an address missing from the list", "blunt@remailers.test", withoutBlunt, "blunt@remailers.test"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MessageBook book = plainBook({chainEntry("beta"), chainEntry(c.lastHop)});
        book[BookField::Garbage] = "5"; // as a new book has it
        const QList<RemailerNetwork::Hop> hops = runAndDeliver(book, BookRunFolder::jobString(), c.list);
        ASSERT_EQ(hops.size(), 2);
        EXPECT_EQ(hops.last().remailer, "blunt");
        EXPECT_TRUE(hops.last().cutmark.isEmpty());
        EXPECT_TRUE(hops.last().plaintext.endsWith("\n\n##\nSubject: Lunch plans\n\nHello Bob,\nsee you at noon.\n"))
            << hops.last().plaintext.toStdString();
        const QList<RemailerNetwork::Delivery> got = newDeliveries();
        ASSERT_EQ(got.size(), 1);
        EXPECT_EQ(got[0].text, "Hello Bob,\nsee you at noon.\n");
        EXPECT_EQ(folder_.result().value(3), "Mail message created through 2 remailer(s).  Garbage left out: " + c.said
                                                 + " does not cut at cut marks.");
    }
}

TEST_F(BookRunTest, NymMessageIsSignedAndEncryptedToTheNymServer)
{
    MessageBook book = plainBook({chainEntry("alpha")});
    book[BookField::From] = "sam@nym.test";
    book[BookField::NymCommand] = "+acksend";
    user_->forgetPassphrases();
    runAndDeliver(book, BookRunFolder::jobString(SignerPass, signerId_));
    const QList<RemailerNetwork::Delivery> got = newDeliveries();
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0].to, "send@nym.test");
    EXPECT_TRUE(got[0].headers.isEmpty());
    EXPECT_FALSE(got[0].text.contains("bob@example.org"));
    const ProgramRun open = user_->run({"--decrypt"}, got[0].text);
    EXPECT_EQ(open.exitCode, 0) << open.err.toStdString();
    EXPECT_TRUE(open.err.contains("Good signature")) << open.err.toStdString();
    EXPECT_TRUE(open.out.startsWith("From: sam@nym.test\nTo: bob@example.org\nSubject: Lunch plans\n"
                                    "Nym-Commands: +acksend\n\nHello Bob,\n"))
        << open.out.toStdString();
}

TEST_F(BookRunTest, TextEncryptedToAQuotedUserIdAndAnAddress)
{
    MessageBook book = plainBook({chainEntry("alpha")});
    book[BookField::Encrypt] = "\"Nym Server\" sam@nyms.test";
    runAndDeliver(book);
    const QList<RemailerNetwork::Delivery> got = newDeliveries();
    ASSERT_EQ(got.size(), 1);
    EXPECT_TRUE(got[0].text.contains("-----BEGIN PGP MESSAGE-----"));
    EXPECT_FALSE(got[0].text.contains("see you at noon."));
    // One encrypted session key for each of the two recipients.
    const ProgramRun packets = user_->run({"--list-packets", "--pinentry-mode", "loopback", "--passphrase", ""},
                                          got[0].text);
    EXPECT_EQ(packets.out.count(":pubkey enc packet:"), 2) << packets.out.toStdString();
    const ProgramRun open = user_->run({"--decrypt"}, got[0].text);
    EXPECT_EQ(open.exitCode, 0) << open.err.toStdString();
    EXPECT_TRUE(open.out.contains("see you at noon.")) << open.out.toStdString();
}

TEST_F(BookRunTest, WrongPassphraseGivesAnErrorAndNoMailFiles)
{
    MessageBook book = plainBook({chainEntry("alpha")});
    book[BookField::Sign] = QString::fromUtf8(signerId_);
    folder_.writeBook(book);
    folder_.writeJob(network_->listLines());
    user_->forgetPassphrases();
    folder_.runLauncher(BookRunFolder::jobString("not the pass", signerId_), user_->path());
    EXPECT_TRUE(folder_.marker());
    EXPECT_EQ(folder_.result().value(0), "MRV_BOOKERROR");
    EXPECT_FALSE(folder_.mailFiles());
    EXPECT_FALSE(folder_.folder.read(RunTag + ".RUN").contains("not the pass"));
}

// The agent keeps its default cache times; a signed run with the right
// passphrase leaves no unlocked key behind, so a run at once after it with a
// wrong one fails.
TEST_F(BookRunTest, AWrongPassphraseRightAfterARightOneFails)
{
    MessageBook book = plainBook({chainEntry("gamma"), chainEntry("beta"), chainEntry("alpha")});
    book[BookField::Sign] = QString::fromUtf8(signerId_);
    folder_.writeBook(book);
    user_->forgetPassphrases();

    folder_.writeJob(network_->listLines());
    folder_.runLauncher(BookRunFolder::jobString(SignerPass, signerId_), user_->path());
    ASSERT_EQ(folder_.result().value(0), "MRV_BOOKSUCCESS") << folder_.result().join('\n').toStdString();
    ASSERT_TRUE(folder_.mailFiles());
    QFile::remove(folder_.folder.file("mail/Letter.bk0"));
    QFile::remove(folder_.folder.file("mail/Letter.bk1"));
    QFile::remove(folder_.folder.file(RunTag + ".TAG"));

    folder_.writeJob(network_->listLines());
    folder_.runLauncher(BookRunFolder::jobString("not the pass", signerId_), user_->path());
    EXPECT_TRUE(folder_.marker());
    EXPECT_EQ(folder_.result().value(0), "MRV_BOOKERROR");
    EXPECT_FALSE(folder_.mailFiles());
}

} // namespace

namespace {

TEST_F(BookRunTest, WindowedRunTakesItsStringFromTheWorkersPipe)
{
    QFile::copy(FAKE_TERMINAL, folder_.folder.file("x-terminal-emulator"));
    QFile::setPermissions(folder_.folder.file("x-terminal-emulator"), QFile::permissions(FAKE_TERMINAL));
    MessageBook book = plainBook({chainEntry("alpha")});
    book[BookField::Sign] = QString::fromUtf8(signerId_);
    folder_.writeBook(book);
    folder_.writeJob(network_->listLines());
    user_->forgetPassphrases();
    QProcessEnvironment env = folder_.environment(user_->path());
    env.insert("DISPLAY", ":99");
    QByteArray input = BookRunFolder::jobString(SignerPass, signerId_);
    input[0] = 'M';
    const ProgramRun run = runProgram(folder_.folder.file("MRVWin.pif"), {}, input, env, {}, 180000);
    EXPECT_TRUE(folder_.marker());
    const QByteArray terminal = folder_.folder.read("terminal.out");
    EXPECT_TRUE(terminal.contains("--in-window\n" + RunTag.toUtf8() + "\n")) << terminal.toStdString() << run.err.toStdString();
    EXPECT_FALSE(terminal.contains(SignerPass));
    EXPECT_EQ(folder_.result().value(0), "MRV_BOOKSUCCESS") << folder_.result().join('\n').toStdString();
    // Nothing of the string ever reached a file.
    QDirIterator files(folder_.folder.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile f(files.next());
        EXPECT_FALSE(f.open(QIODevice::ReadOnly) && f.readAll().contains(SignerPass)) << f.fileName().toStdString();
    }
}

// A worker killed at any moment leaves either no header file or one beside
// a whole body.
TEST_F(BookRunTest, KilledWorkerLeavesNoHeaderWithoutItsBody)
{
    QString text;
    for (int i = 0; i < 4000; ++i)
        text += QString("Line %1 of a long letter that takes a while to seal.\r\n").arg(i);
    folder_.writeBook(plainBook({chainEntry("gamma"), chainEntry("beta"), chainEntry("alpha")}, text));
    const auto whole = [&] {
        if (!folder_.folder.exists("mail/Letter.bk0"))
            return true;
        return folder_.body().endsWith("-----END PGP MESSAGE-----\r\n");
    };
    int killedRunning = 0;
    for (const int delayMs : {20, 60, 120, 200, 300, 450, 600, 800}) {
        SCOPED_TRACE(delayMs);
        folder_.writeJob(network_->listLines());
        QProcess p;
        p.setProcessEnvironment(folder_.environment(user_->path()));
        p.start(folder_.folder.file("mrvbook"), {});
        ASSERT_TRUE(p.waitForStarted());
        p.write(BookRunFolder::jobString());
        p.closeWriteChannel();
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        if (p.state() == QProcess::Running && !p.waitForFinished(0)) {
            ::kill(static_cast<pid_t>(p.processId()), SIGKILL);
            ++killedRunning;
        }
        p.waitForFinished();
        EXPECT_TRUE(whole());
    }
    EXPECT_GT(killedRunning, 0) << "no kill landed in a running worker";
}

} // namespace
