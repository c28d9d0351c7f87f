// Book runs from the window end to end: MRVMin.pif starts mrvdos, which
// starts the book worker; it layers the message through the pgp program
// over real gpg, and a small remailer network peels the layers and
// delivers what the run left in the mail path.
#include "run_fixture.h"

#include "gpg_home.h"
#include "process_probe.h"
#include "quoting.h"
#include "real_programs_desktop.h"
#include "remailer_lines.h"
#include "remailer_network.h"
#include "remailer_smtp_listener.h"
#include "smtp_sink_server.h"
#include "run_programs_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QDirIterator>
#include <QTest>
#include <algorithm>
#include <functional>
#include <unistd.h>

using namespace morvel;
using namespace morvel::test;

namespace {

// Unique to this process, so a search of the temporary folder finds no
// other run's copy.
const QByteArray SignerPass = "book window \"pass\" with $(blanks) and ; " + QByteArray::number(::getpid());
const QByteArray GhostPass = "the ghost's pass phrase";

// A chain entry as the chain editor writes it: the name padded to 41 characters.
QString hop(const QString &name)
{
    // Appending 41 spaces and keeping the first 41 characters pads a short name and cuts a longer
    // one. "beta" becomes "beta" plus 37 spaces, the same width as the "AUTO" entries the auto-hop
    // test builds.
    return (name + QString(41, u' ')).left(41);
}

// The network, the user's gpg home and the signer's key id are static and built once for the whole
// suite. Every test's run therefore adds to the same network logs and delivery lists, which is why
// the tests take a mark before their run and look only at what follows it.
class BookRunEndToEndTest : public BookRunTest {
protected:
    // The order matters: the mail folder comes before the network that is built on its path. Both
    // secret keys come before the imports and the key id lookup, and ASSERT failures stop the
    // setup at the first step that fails.
    static void SetUpTestSuite()
    {
        // This holds the network's mailboxes. It must exist before RemailerNetwork is built from
        // its path, and it is freed last in TearDownTestSuite.
        mailboxes_ = new TempFolder;
        // gamma, delta and echo serve the AUTO hops: delta is under the
        // uptime minimum there, echo a middleman. blunt does not cut at
        // cut marks.
        const QStringList names{QStringLiteral("alpha"), QStringLiteral("beta"), QStringLiteral("gamma"),
                                QStringLiteral("delta"), QStringLiteral("echo"), QStringLiteral("blunt")};
        // The third argument lists the remailers that do not cut at cut marks, here only blunt,
        // which the garbage test places last in its chain.
        network_ = new RemailerNetwork(names, mailboxes_->path(), {QStringLiteral("blunt")});
        user_ = new GpgHome(QStringLiteral("mbw"), {}, 120000);
        // Two secret keys are made. Sam's is used later through its key id, and Ghost's through a
        // user id, each with its own passphrase.
        ProgramRun r = user_->makeKeys(keyParams(
            {.name = QStringLiteral("Sam Signer"), .email = QStringLiteral("sam@nyms.test"), .passphrase = SignerPass}));
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        r = user_->makeKeys(keyParams(
            {.name = QStringLiteral("Ghost"), .email = QStringLiteral("ghost@nym.invalid"), .passphrase = GhostPass}));
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        // Each remailer's public key goes into the user's keyring, so a chain through any of the
        // six names can be layered.
        for (const QString &name : names) {
            r = user_->run({"--import"}, network_->publicKey(name));
            ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        }
        // In the colon listing, the long key id is the fifth field of the "sec" record. The
        // pattern skips four fields and captures 16 hex digits, and (?m) lets ^ match at the start
        // of any line of the output.
        r = user_->run({"--with-colons", "--list-secret-keys", "sam@nyms.test"});
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("(?m)^sec:[^:]*:[^:]*:[^:]*:([0-9A-F]{16}):")).match(QString::fromUtf8(r.out));
        ASSERT_TRUE(m.hasMatch()) << r.out.toStdString();
        // The id is stored as "0x" plus the 16 digits, the form the registry rows and the sign box
        // are given. One test enters it lowercased.
        signerId_ = QStringLiteral("0x") + m.captured(1);
    }
    // Objects are freed in reverse order of creation, so the mail folder outlives the network that
    // writes into it.
    static void TearDownTestSuite()
    {
        delete user_;
        delete network_;
        delete mailboxes_;
    }

    // This is set as the desktop in SetUp, so the window's runs start real programs.
    RealProgramsDesktop real;

    // It is optional so that SetUp can build it after the base fixture is ready and TearDown can
    // drop it before the base tears down.
    std::optional<RunProgramsFolder> programs;

    void SetUp() override
    {
        BookRunTest::SetUp();
        setDesktop(&real);
        // The run's program folder is built in the test folder d and pointed at the user's gpg
        // home.
        programs.emplace(d.path(), user_->path());
        // Shorter polling lets idle(w) turn true soon after a run ends, which the long waits below
        // depend on.
        frmMBook::setRunPollIntervals(50, 50);
    }
    void TearDown() override
    {
        // This reverses SetUp's order: the programs go before the base fixture tears down.
        programs.reset();
        BookRunTest::TearDown();
    }

    // Slot 0's book is made runnable and then given Bob's letter and the beta–alpha chain.
    frmMBook &openChain() { return fillLetter(openRunnable(0)); }
    // Bob's letter through beta and alpha, which the network knows.
    frmMBook &fillLetter(frmMBook &w)
    {
        w.cboTo[0]->setEditText(QStringLiteral("bob@example.org"));
        setChain(w, {hop(QStringLiteral("beta")), hop(QStringLiteral("alpha"))});
        // The window's remailer lines come from the network, so beta and alpha match lines it
        // knows. The count is set by hand to keep it in step with the list.
        w.RemailerNames = network_->listLines();
        w.RemailerNameCount = static_cast<int>(w.RemailerNames.size());
        w.txtSubject->setText(QStringLiteral("Lunch plans"));
        w.txtMessage->setText(QStringLiteral("Hello Bob,\nsee you at noon.\n"));
        return w;
    }
    // The active SMTP profile sends from this address to the listener.
    static void sendThrough(const RemailerSmtpListener &listener, const QString &from)
    {
        // Index 0 of a profile holds the sender address and index 2 the server address. Profile 0
        // is made the active one, so a send goes to the listener.
        SharedState &s = shared();
        s.ActiveSMTP = 0;
        s.SMTPServers[0][0] = from;
        s.SMTPServers[0][2] = listener.address();
    }
    // This reads the header file a run leaves, Blank.bk0, split at CRLF, and returns the text
    // after the first "To: " line. The result is empty when the file or the line is missing. After
    // a beta-then-alpha run it is beta's address, the outermost layer.
    QString mailTo() const
    {
        for (const QString &line : QString::fromUtf8(d.read(QStringLiteral("Books/Blank.bk0"))).split(QStringLiteral("\r\n")))
            if (line.startsWith(QStringLiteral("To: ")))
                return line.mid(4);
        return {};
    }
    // The run's mail body, Blank.bk1, is handed to the network, addressed as the header says. Only
    // the deliveries added by this call are returned, because the shared network keeps every
    // earlier test's deliveries.
    QList<RemailerNetwork::Delivery> deliver()
    {
        const qsizetype before = network_->deliveries().size();
        QString error;
        // A failed receive is recorded as a test failure but does not stop the test. The callers'
        // size checks on the returned list follow.
        EXPECT_TRUE(network_->receive(mailTo(), d.read(QStringLiteral("Books/Blank.bk1")), &error))
            << error.toStdString();
        return network_->deliveries().mid(before);
    }

    // These are shared by every test, made in SetUpTestSuite and freed in TearDownTestSuite.
    static TempFolder *mailboxes_;
    static RemailerNetwork *network_;
    static GpgHome *user_;
    static QString signerId_;
};

TempFolder *BookRunEndToEndTest::mailboxes_ = nullptr;
RemailerNetwork *BookRunEndToEndTest::network_ = nullptr;
GpgHome *BookRunEndToEndTest::user_ = nullptr;
QString BookRunEndToEndTest::signerId_;

// The processes of a run: started from the program folder (launcher, DOS
// worker, terminal, book worker, pgp) or working in it (gpg), this test's
// own process aside.
QStringList runProcesses(const QString &folder)
{
    QStringList found;
    const QString self = QString::number(QCoreApplication::applicationPid());
    // Each numeric entry of /proc is a process. Non-numeric entries such as "self" fail the
    // conversion and are skipped.
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool numeric = false;
        const qint64 id = pid.toLongLong(&numeric);
        if (!numeric || pid == self)
            continue;
        const QString exe = QFileInfo(QStringLiteral("/proc/") + pid + QStringLiteral("/exe")).symLinkTarget();
        const QString cwd = QFileInfo(QStringLiteral("/proc/") + pid + QStringLiteral("/cwd")).symLinkTarget();
        // Appending '/' keeps a sibling folder whose name only begins with the same text, such as
        // /tmp/abc2 for /tmp/abc, from counting. A working folder equal to the folder itself
        // counts too. processRuns(id) must also hold for the process to be listed.
        if ((exe.startsWith(folder + u'/') || cwd == folder || cwd.startsWith(folder + u'/')) && processRuns(id))
            found << pid + u' ' + exe;
    }
    return found;
}

// Regular files under root, changed since the time given, that hold the text.
QStringList filesHolding(const QByteArray &text, const QString &root, const QDateTime &since)
{
    QStringList found;
    // Hidden files are searched, symlinks are left out, and every subfolder is walked.
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        // Files older than the start mark are skipped, and so are files over 64 MiB, since readAll
        // would load each whole.
        if (info.lastModified() < since || info.size() > 64 * 1024 * 1024)
            continue;
        QFile f(path);
        // A file that cannot be opened is passed over without a report.
        if (f.open(QIODevice::ReadOnly) && f.readAll().contains(text))
            found << path;
    }
    return found;
}

// An environment variable set for the length of a scope.
class ScopedEnv {
public:
    // Whether the variable was set is recorded apart from its old value, so the destructor can
    // tell a variable set to empty from one that was never set.
    ScopedEnv(const char *name, const QByteArray &value) : name_(name), old_(qgetenv(name)), had_(qEnvironmentVariableIsSet(name))
    {
        qputenv(name, value);
    }
    ~ScopedEnv()
    {
        // The old value is put back, or the variable is removed if it had none, so the process
        // environment ends as it began.
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }
    // Copying is deleted because each copy's destructor would restore the variable again.
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object. The callers pass string
    // literals.
    const char *name_;
    QByteArray old_;
    bool had_;
};

} // namespace

TEST_F(BookRunEndToEndTest, ATwoHopChainRunsIsDeliveredAndTheBookIsWiped)
{
    frmMBook &w = openChain();
    // With wipe on, the book file must be gone after the run. Its path is read first so the check
    // looks at the file that was run.
    w.chkWipeBook->setChecked(true);
    const QString book = shared().BookPaths[0];
    // Right after the click, the status shows the DOS session under way. The run goes on in the
    // background while waitFor polls.
    w.cmdRunBook_Click();
    ASSERT_TRUE(w.RunActive) << w.barStat->currentMessage().toStdString();
    EXPECT_EQ(w.barStat->currentMessage(), QStringLiteral("DOS Session running...  (Click here to Abort)"));
    ASSERT_TRUE(waitFor([&] { return idle(w); }, 180000));
    EXPECT_EQ(w.barStat->currentMessage(),
              QStringLiteral("Mail message created through 2 remailer(s).    (Book file wiped)"));
    EXPECT_TRUE(w.RunSinceOpen);
    // A finished run leaves no run files and clears the session tag. A wiped book leaves no file
    // at its old path.
    EXPECT_FALSE(QFileInfo::exists(book));
    EXPECT_TRUE(runFiles().isEmpty());
    EXPECT_TRUE(shared().DOSTagFile.isEmpty());
    // The outer layer is addressed to the first hop, beta. Alpha's layer is inside it.
    EXPECT_EQ(mailTo(), QStringLiteral("beta@remailers.test"));

    const QList<RemailerNetwork::Delivery> got = deliver();
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0].to, QStringLiteral("bob@example.org"));
    EXPECT_TRUE(got[0].headers.contains(QStringLiteral("Subject: Lunch plans")));
    EXPECT_TRUE(got[0].text.contains("Hello Bob,\nsee you at noon.")) << got[0].text.toStdString();
}

// A new book pads its last layer; a last remailer without "C" in its list
// line would pass the padding on, so the run leaves it out and says why.
TEST_F(BookRunEndToEndTest, ARunThroughALastRemailerThatDoesNotCutLeavesTheGarbageOut)
{
    // A new book, as Clear Book leaves it, pads with 5 KB.
    shared().Options[5] = QStringLiteral("0");
    // Clear Book resets the book, and with Options[5] at "0" the reset gives the 5 KB padding
    // asserted below.
    frmMBook &w = openRunnable(0);
    QTest::mouseClick(w.cmdClearBook, Qt::LeftButton);
    fillLetter(w);
    ASSERT_EQ(w.cboGarbage->currentText(), QStringLiteral("5"));
    // blunt, the remailer the network builds without cutting, is put last, where the padding would
    // be cut.
    setChain(w, {hop(QStringLiteral("beta")), hop(QStringLiteral("blunt"))});
    // This takes a mark in the shared hop log, so only this run's two hops are counted.
    const qsizetype hopsBefore = network_->log().size();
    QTest::mouseClick(w.cmdRunBook, Qt::LeftButton);
    ASSERT_TRUE(w.RunActive) << w.barStat->currentMessage().toStdString();
    ASSERT_TRUE(waitFor([&] { return idle(w); }, 180000));
    EXPECT_EQ(w.barStat->currentMessage(), QStringLiteral("Mail message created through 2 remailer(s).  "
                                                          "Garbage left out: blunt does not cut at cut marks."));

    const QList<RemailerNetwork::Delivery> got = deliver();
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0].to, QStringLiteral("bob@example.org"));
    EXPECT_TRUE(got[0].headers.contains(QStringLiteral("Subject: Lunch plans")));
    // This is an exact match: no padding reached Bob.
    EXPECT_EQ(got[0].text, "Hello Bob,\nsee you at noon.\n");
    const QList<RemailerNetwork::Hop> hops = network_->log().mid(hopsBefore);
    ASSERT_EQ(hops.size(), 2);
    // The last hop, blunt, logged no cut mark, so the run put none in its layer.
    EXPECT_TRUE(hops.last().cutmark.isEmpty());
}

TEST_F(BookRunEndToEndTest, AutoSplitLinesWrapsTheTextInTheBookFileAndTheMail)
{
    frmMBook &w = openChain();
    // Book option 0 is the automatic splitting of long lines that this test checks.
    w.mnuBookOpt[0]->setChecked(true);
    QString line;
    // "word0 " to "word9 " are 6 characters each (60), and "word10 " to "word19 " are 7 each (70).
    // That makes 130 in all, or 129 once trimmed.
    for (int i = 0; i < 20; ++i) // 129 characters
        line += QStringLiteral("word%1 ").arg(i);
    w.txtMessage->setText(line.trimmed() + QStringLiteral("\r\nend"));
    // The same splitting the run applies gives the expected text: two pieces of the long line,
    // "end", and an empty last piece after the final line end.
    const QStringList wrapped = splitLongLines(line.trimmed() + QStringLiteral("\r\nend")).split(QStringLiteral("\r\n"));
    ASSERT_EQ(wrapped.size(), 4); // two pieces of the long line, "end", and the final line end

    w.cmdRunBook_Click();
    ASSERT_TRUE(w.RunActive) << w.barStat->currentMessage().toStdString();
    ASSERT_TRUE(waitFor([&] { return idle(w); }, 180000));
    // The window's own text is replaced by the wrapped form, not only the book file.
    EXPECT_EQ(w.txtMessage->Text(), wrapped.join(QStringLiteral("\r\n")));
    const QByteArray book = d.read(QStringLiteral("Books/Blank.bk"));
    EXPECT_TRUE(book.contains(wrapped.join(QStringLiteral("\r\n")).toUtf8())) << book.toStdString();

    const QList<RemailerNetwork::Delivery> got = deliver();
    ASSERT_EQ(got.size(), 1);
    // The delivered text has LF line ends, so the first two pieces and "end" are rejoined with \n.
    EXPECT_TRUE(got[0].text.contains((wrapped[0] + u'\n' + wrapped[1] + QStringLiteral("\nend\n")).toUtf8()))
        << got[0].text.toStdString();
}

TEST_F(BookRunEndToEndTest, ABookSignedThroughARegistryRowVerifiesAndItsPassphraseStaysHidden)
{
    // The registry row gives address, passphrase and key id. The run gets the passphrase from the
    // row whose key id matches the sign box.
    shared().NymTable[0] = {QStringLiteral("sam@nyms.test"), QString::fromUtf8(SignerPass), signerId_, {}, {}, {}, {}};
    // gpg's cached passphrases are cleared, so signing can only succeed if the run supplies the
    // passphrase itself.
    user_->forgetPassphrases();
    frmMBook &w = openChain();
    // The key id is entered lowercased, while the row holds it with uppercase hex digits.
    w.cboSign[0]->setEditText(signerId_.toLower());
    w.cmdRunBook_Click();
    ASSERT_TRUE(w.RunActive) << w.barStat->currentMessage().toStdString();
    bool seen = false;
    int scans = 0;
    ASSERT_TRUE(waitFor(
        [&] {
            // Each poll scans the running processes for the passphrase. Once seen, the flag stays
            // true.
            seen = seen || anyProcessHolds(SignerPass);
            ++scans;
            return idle(w);
        },
        180000));
    EXPECT_FALSE(seen) << "the passphrase showed in a command line or environment";
    // More than one scan shows the processes were looked at while the run was under way, not only
    // after it ended.
    EXPECT_GT(scans, 1);
    EXPECT_EQ(w.barStat->currentMessage(), QStringLiteral("Mail message created through 2 remailer(s)."));
    EXPECT_FALSE(w.barStat->currentMessage().toUtf8().contains(SignerPass));

    const QList<RemailerNetwork::Delivery> got = deliver();
    ASSERT_EQ(got.size(), 1);
    EXPECT_TRUE(got[0].text.contains("-----BEGIN PGP SIGNED MESSAGE-----")) << got[0].text.toStdString();
    EXPECT_TRUE(got[0].text.contains("see you at noon."));
    // The user's keyring holds Sam's public key, so --verify on the delivered clearsigned text
    // checks the signature.
    const ProgramRun verify = user_->run({"--verify"}, got[0].text);
    EXPECT_EQ(verify.exitCode, 0) << verify.err.toStdString();
    EXPECT_TRUE(verify.err.contains("Good signature")) << verify.err.toStdString();
}

TEST_F(BookRunEndToEndTest, ABookSignedByAUserIdRunsThenRunsAndSendsSignedAndIntact)
{
    // The registry row of the nym whose key the user id names gives the passphrase.
    shared().NymTable[0] = {QStringLiteral("ghost@nym.invalid"), QString::fromUtf8(GhostPass), {}, {}, {}, {}, {}};
    // Mail sent to this listener shows up among the network's deliveries, which the send waits
    // below count.
    RemailerSmtpListener listener(*network_);
    sendThrough(listener, QStringLiteral("ghost@nym.invalid"));
    frmMBook &w = openChain();
    // Only a user id is given, with no key id. The passphrase must come from the row whose address
    // matches Ghost's key.
    w.cboSign[0]->setEditText(QStringLiteral("ghost"));
    // The same checks apply to the run's delivered output and to the mail sent over SMTP.
    auto expectSignedByGhost = [](const RemailerNetwork::Delivery &got) {
        EXPECT_EQ(got.to, QStringLiteral("bob@example.org"));
        EXPECT_TRUE(got.headers.contains(QStringLiteral("Subject: Lunch plans")));
        // The signature block must follow the letter's last line directly, so nothing was added to
        // the signed text.
        EXPECT_TRUE(got.text.contains("\nHello Bob,\nsee you at noon.\n-----BEGIN PGP SIGNATURE-----"))
            << got.text.toStdString();
        const ProgramRun verify = user_->run({"--verify"}, got.text);
        EXPECT_EQ(verify.exitCode, 0) << verify.err.toStdString();
        EXPECT_TRUE(verify.err.contains("Good signature from \"Ghost <ghost@nym.invalid>\"")) << verify.err.toStdString();
    };
    bool seen = false;
    // This wraps any done-test so every poll also scans processes for GhostPass. seen is taken by
    // reference and done by value, so the wrapper outlives its argument.
    auto watch = [&seen](const std::function<bool()> &done) {
        return [&seen, done] {
            seen = seen || anyProcessHolds(GhostPass);
            return done();
        };
    };

    // Forgetting the passphrases before each of the two runs makes each one supply the passphrase
    // again.
    user_->forgetPassphrases();
    w.cmdRunBook_Click();
    ASSERT_TRUE(w.RunActive) << w.barStat->currentMessage().toStdString();
    ASSERT_TRUE(waitFor(watch([&] { return idle(w); }), 180000));
    EXPECT_EQ(w.barStat->currentMessage(), QStringLiteral("Mail message created through 2 remailer(s)."));
    const QList<RemailerNetwork::Delivery> ran = deliver();
    ASSERT_EQ(ran.size(), 1);
    expectSignedByGhost(ran[0]);

    user_->forgetPassphrases();
    const qsizetype before = network_->deliveries().size();
    w.cmdAndSend_Click();
    ASSERT_TRUE(w.RunActive) << w.barStat->currentMessage().toStdString();
    // Run and send is complete only when the run has ended, the send is over and a new delivery
    // has arrived.
    ASSERT_TRUE(waitFor(watch([&] { return idle(w) && !w.SendActive && network_->deliveries().size() > before; }),
                        180000))
        << w.barStat->currentMessage().toStdString() << listener.errors().join(u'\n').toStdString();
    EXPECT_TRUE(w.barStat->currentMessage().startsWith(QStringLiteral("Message Blank sent successfully.")))
        << w.barStat->currentMessage().toStdString();
    const QList<RemailerNetwork::Delivery> sent = network_->deliveries().mid(before);
    ASSERT_EQ(sent.size(), 1);
    expectSignedByGhost(sent[0]);
    EXPECT_FALSE(seen) << "the passphrase showed in a command line or environment";
}

TEST_F(BookRunEndToEndTest, RunAndSendDeliversOverSmtpAndASecondSendAsksFirst)
{
    RemailerSmtpListener listener(*network_);
    sendThrough(listener, QStringLiteral("sam@nyms.test"));
    SharedState &s = shared();
    frmMBook &w = openChain();
    const qsizetype before = network_->deliveries().size();
    // Run and send: the run's output goes to the listener made active by sendThrough.
    w.cmdAndSend_Click();
    ASSERT_TRUE(w.RunActive) << w.barStat->currentMessage().toStdString();
    ASSERT_TRUE(waitFor([&] { return idle(w) && !w.SendActive && network_->deliveries().size() > before; }, 180000))
        << w.barStat->currentMessage().toStdString() << listener.errors().join(u'\n').toStdString();
    EXPECT_TRUE(w.barStat->currentMessage().startsWith(QStringLiteral("Message Blank sent successfully.")))
        << w.barStat->currentMessage().toStdString();
    // Both send flags are cleared once the send has finished.
    EXPECT_FALSE(w.SendAfterRun);
    EXPECT_FALSE(s.BookSending[0]);

    const QList<RemailerNetwork::Delivery> got = network_->deliveries().mid(before);
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0].to, QStringLiteral("bob@example.org"));
    EXPECT_TRUE(got[0].headers.contains(QStringLiteral("Subject: Lunch plans")));
    EXPECT_TRUE(got[0].text.contains("Hello Bob,\nsee you at noon.")) << got[0].text.toStdString();

    const QString header = QString::fromUtf8(d.read(QStringLiteral("Books/Blank.bk0")));
    // The header file gets a "---Sent" line followed by the date. "\r\n---Sent\r\n" is 2+7+2 = 11
    // characters, so mid(stamp + 11) starts at the date, and section keeps only that line.
    const qsizetype stamp = header.lastIndexOf(QStringLiteral("\r\n---Sent\r\n"));
    ASSERT_GE(stamp, 0);
    const QString firstSent = header.mid(stamp + 11).section(QStringLiteral("\r\n"), 0, 0);
    ASSERT_FALSE(firstSent.isEmpty());

    // A second send asks first and names the first send's date.
    scriptedDialogs().expectMsgBox(QStringLiteral("You last sent this message ") + firstSent, vbOK);
    // The scripted dialog answers vbOK, which lets the second send go ahead.
    w.cmdSend_Click();
    EXPECT_EQ(scriptedDialogs().shown().last().title, QStringLiteral("Mail Message Created Previously"));
    // Two messages reached the listener: the first send and the confirmed second one.
    EXPECT_EQ(listener.messages(), 2);
}

TEST_F(BookRunEndToEndTest, ANymRunWithReplayLeavesItsOutputAndTheReplayBookSendsItAgain)
{
    ProgramRun r = user_->makeKeys(keyParams({.name = QStringLiteral("Nym Server"), .email = QStringLiteral("send@nyms.test")}));
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The plain SMTP sink keeps each message's envelope and data for the checks at the end.
    SmtpSinkServer sink;
    ASSERT_TRUE(sink.start(SmtpSinkServer::Mode::Plain)) << sink.error().toStdString();
    SharedState &s = shared();
    s.ActiveSMTP = 0;
    s.SMTPServers[0][0] = QStringLiteral("sam@nyms.test");
    s.SMTPServers[0][2] = sink.address();
    s.NymTable[0] = {QStringLiteral("sam@nyms.test"), QString::fromUtf8(SignerPass), signerId_, {}, {}, {}, {}};
    frmMBook &w = openChain();
    w.cboFrom->setEditText(QStringLiteral("sam@nyms.test"));
    w.chkReplay->setChecked(true);
    // Answering No to the send prompt leaves the run's output unsent, for the replay book to send
    // later.
    scriptedDialogs().expectMsgBox(QStringLiteral("Send/Queue message now?"), vbNo);
    w.cmdRunBook_Click();
    // The wait also requires the scripted prompt to have been shown and answered.
    ASSERT_TRUE(waitFor([&] { return idle(w) && scriptedDialogs().pending() == 0; }, 180000))
        << w.barStat->currentMessage().toStdString();
    const QByteArray output = d.read(QStringLiteral("Books/Blank.asc"));
    ASSERT_TRUE(output.startsWith("-----BEGIN PGP MESSAGE-----")) << w.barStat->currentMessage().toStdString();
    // After the run, slot 0 points at the replay book Blank.bk_ instead of Blank.bk.
    EXPECT_EQ(s.BookPaths[0], d.file(QStringLiteral("Books/Blank.bk_")));
    EXPECT_TRUE(w.windowTitle().endsWith(QStringLiteral("Replay Book")));
    EXPECT_EQ(w.cboTo[0]->currentText(), QStringLiteral("send@nyms.test"));
    // There are two attachments. The first is the saved output, marked with no encoding.
    ASSERT_EQ(w.lstAttach->count(), 2);
    EXPECT_EQ(w.lstAttach->item(0)->text(), d.file(QStringLiteral("Books/Blank.asc")) + QStringLiteral("     ;Encode: None"));

    // The replay book runs without a chain and sends the output again.
    w.cmdRunBook_Click();
    // The replay book runs without a chain.
    ASSERT_TRUE(waitFor([&] { return idle(w); }, 180000));
    // The replay book file is still there after its own run.
    EXPECT_TRUE(QFile::exists(d.file(QStringLiteral("Books/Blank.bk_"))));
    w.cmdSend_Click();
    ASSERT_TRUE(sink.waitForMessages(1)) << w.barStat->currentMessage().toStdString();
    const SmtpSinkServer::Message m = sink.messages().first();
    // The envelope's RCPT line names the nym server address from the replay book's To line.
    EXPECT_TRUE(m.envelope.contains("RCPT send@nyms.test\n")) << m.envelope.toStdString();
    // The body after the header's blank line, with CRLF turned into LF and trimmed, must equal the
    // saved output treated the same way.
    QByteArray body = m.data.mid(m.data.indexOf("\r\n\r\n") + 4);
    body.replace("\r\n", "\n");
    EXPECT_EQ(body.trimmed(), QByteArray(output).replace("\r\n", "\n").trimmed());
}

TEST_F(BookRunEndToEndTest, ThreeAutoHopsAreDrawnFromQualifyingRemailersAndDelivered)
{
    // remailer.txt as the statistics update writes it.
    d.write(QStringLiteral("remailer.txt"),
            remailerFile({typeOneLine(QStringLiteral("alpha"), QStringLiteral("00:10"), QStringLiteral("100"), QStringLiteral(" LC    ")),
                          typeOneLine(QStringLiteral("beta"), QStringLiteral("00:20"), QStringLiteral(" 99"), QStringLiteral(" LC    ")),
                          typeOneLine(QStringLiteral("gamma"), QStringLiteral("01:00"), QStringLiteral(" 95"), QStringLiteral(" LC    ")),
                          typeOneLine(QStringLiteral("delta"), QStringLiteral("00:05"), QStringLiteral(" 94"), QStringLiteral(" LC    ")),
                          typeOneLine(QStringLiteral("echo"), QStringLiteral("00:05"), QStringLiteral("100"), QStringLiteral("DLC    "))})
                .toUtf8());
    SharedState &s = shared();
    // By the rows above, delta's 94 is under the 95 set here, and echo's "D" marks it a middleman,
    // as the fixture's comment describes.
    s.AutoOpts[0] = QStringLiteral("95");
    s.AutoOpts[3] = QStringLiteral("1");
    frmMBook &w = openRunnable(0);
    // The five lines of remailer.txt are read when the window opens.
    ASSERT_EQ(w.RemailerNameCount, 5);
    // "AUTO" plus 37 spaces is 41 characters, the width hop() pads names to.
    const QString autoHop = QStringLiteral("AUTO") + QString(37, u' ');
    setChain(w, {autoHop, autoHop, autoHop});
    w.txtSubject->setText(QStringLiteral("Drawn"));
    w.txtMessage->setText(QStringLiteral("Through three drawn remailers.\n"));
    const qsizetype hopsBefore = network_->log().size();
    w.cmdRunBook_Click();
    ASSERT_TRUE(w.RunActive) << w.barStat->currentMessage().toStdString();
    ASSERT_TRUE(waitFor([&] { return idle(w); }, 180000));
    EXPECT_EQ(w.barStat->currentMessage(), QStringLiteral("Mail message created through 3 remailer(s)."));

    const QString book = QString::fromUtf8(d.read(QStringLiteral("Books/Blank.bk")));
    const qsizetype at = book.indexOf(QStringLiteral("\r\n---AutoRemailers\r\n"));
    ASSERT_GE(at, 0) << book.toStdString();
    // "\r\n---AutoRemailers\r\n" is 2+16+2 = 20 characters, so mid(at + 20) starts at the first
    // drawn name. The next three lines are the draw.
    const QStringList drawn = book.mid(at + 20).split(QStringLiteral("\r\n")).mid(0, 3);
    // These are the capitalized names the book writes. delta, under the minimum, is not among
    // them.
    const QStringList allowed{QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("Gamma"), QStringLiteral("Echo")};
    for (const QString &hop : drawn)
        EXPECT_TRUE(allowed.contains(hop)) << hop.toStdString();
    // echo, the middleman, may appear in the chain but not at the last place.
    EXPECT_NE(drawn[2], QStringLiteral("Echo")) << "a middleman at the last place";
    // Three distinct names means no remailer was drawn twice.
    EXPECT_EQ(QSet<QString>(drawn.begin(), drawn.end()).size(), 3);
    EXPECT_TRUE(book.contains(QStringLiteral("---Remailers\r\n") + autoHop + QStringLiteral("\r\n") + autoHop))
        << "the book keeps its AUTO entries";

    const QList<RemailerNetwork::Delivery> got = deliver();
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0].to, QStringLiteral("bob@example.org"));
    EXPECT_TRUE(got[0].text.contains("Through three drawn remailers.")) << got[0].text.toStdString();
    QStringList path;
    // The hops logged in order must match the drawn names lowercased, first hop first.
    for (const RemailerNetwork::Hop &hop : network_->log().mid(hopsBefore))
        path << hop.remailer;
    QStringList expected;
    for (const QString &hop : drawn)
        expected << hop.toLower();
    EXPECT_EQ(path, expected);

    // The drawn chain went into that one written book only.
    ASSERT_TRUE(w.SaveOwnBook());
    // Saving the book again writes it without the drawn list, which belonged only to the run's
    // copy.
    EXPECT_FALSE(d.read(QStringLiteral("Books/Blank.bk")).contains("---AutoRemailers"));
}

// A windowed signed run goes through a terminal window: straight, or handed
// to a terminal server that returns at once. An abort part-way through stops
// all of it before the session lock is free; afterwards no file anywhere
// holds the passphrase and no mail file turns up.
TEST_F(BookRunEndToEndTest, AnAbortedWindowedSignedRunLeavesNothingBehind)
{
    // Two seconds back, so a file written in the same second as the start is not missed by the
    // time comparison in filesHolding.
    const QDateTime testStart = QDateTime::currentDateTime().addSecs(-2);
    // The fake terminal is placed in the run folder under the name the windowed run starts, with
    // its permissions copied so it stays runnable.
    ASSERT_TRUE(QFile::copy(QStringLiteral(FAKE_TERMINAL), d.file(QStringLiteral("x-terminal-emulator"))));
    QFile::setPermissions(d.file(QStringLiteral("x-terminal-emulator")), QFile::permissions(QStringLiteral(FAKE_TERMINAL)));
    // DISPLAY is set for the windowed run and restored when the test ends.
    const ScopedEnv display("DISPLAY", ":65000");
    shared().NymTable[0] = {QStringLiteral("sam@nyms.test"), QString::fromUtf8(SignerPass), signerId_, {}, {}, {}, {}};
    user_->forgetPassphrases();
    frmMBook &w = openChain();
    // Five hops and a long letter keep the run busy past the abort.
    setChain(w, {hop(QStringLiteral("echo")), hop(QStringLiteral("delta")), hop(QStringLiteral("gamma")),
                 hop(QStringLiteral("beta")), hop(QStringLiteral("alpha"))});
    // With chkMin off, the run is windowed and goes through the terminal program.
    w.chkMin->setChecked(false);
    w.cboSign[0]->setEditText(signerId_);
    QString text;
    // 3000 lines of about 70 characters each come to roughly 200 KB of letter to layer five times.
    for (int i = 0; i < 3000; ++i)
        text += QStringLiteral("Line %1 of a letter long enough to keep the run busy for a while.\r\n").arg(i);
    w.txtMessage->setText(text);
    const QStringList mailFiles{QStringLiteral("Blank.bk0"), QStringLiteral("Blank.bk1")};
    // This lists which of the run's two mail files exist in Books. An empty list means the run
    // left no mail.
    auto mailLeft = [&] { return QDir(d.file(QStringLiteral("Books"))).entryList(mailFiles, QDir::Files); };

    // A whole run in the window, as a measure of how long one takes.
    QElapsedTimer whole;
    whole.start();
    QTest::mouseClick(w.cmdRunBook, Qt::LeftButton);
    ASSERT_TRUE(w.RunActive) << w.barStat->currentMessage().toStdString();
    ASSERT_TRUE(waitFor([&] { return idle(w); }, 180000));
    ASSERT_EQ(w.barStat->currentMessage(), QStringLiteral("Mail message created through 5 remailer(s)."));
    const qint64 runMs = whole.elapsed();
    // The terminal record shows the in-window flag but never the passphrase.
    EXPECT_TRUE(d.read(QStringLiteral("terminal.out")).contains("--in-window"));
    EXPECT_FALSE(d.read(QStringLiteral("terminal.out")).contains(SignerPass));
    // Mail files from the full run are removed, so the later checks see only what the aborted runs
    // leave.
    for (const QString &f : mailLeft())
        QFile::remove(d.file(QStringLiteral("Books/") + f));

    // An empty kind runs the terminal straight, and "server" hands the run to a terminal server
    // that returns at once.
    for (const char *kind : {"", "server"}) {
        SCOPED_TRACE(kind);
        const ScopedEnv terminalKind("MORVEL_FAKE_TERMINAL", kind);
        QElapsedTimer since;
        since.start();
        QTest::mouseClick(w.cmdRunBook, Qt::LeftButton);
        ASSERT_TRUE(w.RunActive) << w.barStat->currentMessage().toStdString();
        // The work file is named from the first 8 characters of the session tag plus ".WRK". Its
        // appearance marks the worker as started.
        const QString work = d.file(shared().DOSTagFile.left(8) + QStringLiteral(".WRK"));
        // The window's run under way, and a quarter of a whole run in (at
        // most half a second): well before a quick machine would finish.
        const qint64 abortAt = std::min<qint64>(500, runMs / 4);
        ASSERT_TRUE(waitFor([&] { return since.elapsed() >= abortAt && QFileInfo::exists(work); }, 10000));
        ASSERT_TRUE(w.RunActive) << "the run ended before the abort";
        // Processes must be running before the abort, or the empty check after it would prove
        // nothing.
        ASSERT_FALSE(runProcesses(d.path()).isEmpty());

        // Clicking the status bar aborts the run, as its message offers.
        QTest::mouseClick(w.barStat, Qt::LeftButton);
        EXPECT_EQ(w.barStat->currentMessage(), QStringLiteral("Run aborted."));
        EXPECT_TRUE(shared().DOSTagFile.isEmpty());
        const QStringList left = runProcesses(d.path());
        // This is checked at once after the click: the session tag is already cleared, so every
        // run process must already be gone.
        EXPECT_TRUE(left.isEmpty()) << "the lock was freed before the run was gone: " << left.join(u' ').toStdString();

        // As long as a whole run takes, and more: nothing turns up.
        BookRunTest::waitFor([] { return false; }, static_cast<int>(std::clamp<qint64>(2 * runMs, 3000, 10000)));
        EXPECT_TRUE(mailLeft().isEmpty()) << mailLeft().join(u' ').toStdString();
        EXPECT_TRUE(runFiles().isEmpty()) << runFiles().join(u' ').toStdString();
        // Both the test folder and the system temporary folder are searched, looking only at files
        // changed since the test began.
        for (const QString &root : {d.path(), QDir::tempPath()}) {
            const QStringList holding = filesHolding(SignerPass, root, testStart);
            EXPECT_TRUE(holding.isEmpty()) << holding.join(u' ').toStdString();
        }
    }
}
