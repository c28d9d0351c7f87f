// The pgp stand-in end to end: the built program from the program folder
// against real gpg in a throwaway home, results checked with plain gpg.
// Every gpg start goes through a logging wrapper so the test can show that
// no passphrase ever reached its command line or environment.
#include "gpg_home.h"
#include "temp_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

using namespace morvel::test;

namespace {

const QByteArray bobPass = "bob's secret one";

class PgpTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        home_ = new GpgHome("pgphome");
        tools_ = new QTemporaryDir;
        const QString wrapper = tools_->path() + "/gpg";
        QFile w(wrapper);
        ASSERT_TRUE(w.open(QIODevice::WriteOnly));
        // A gpg that logs its arguments and the passphrase and locale
        // variables of its environment before running the real one. With
        // GPG_LEAVES_CHILD set it first starts a program that keeps its
        // output pipes open for 20 s after gpg has ended.
        w.write("#!/bin/sh\nprintf '%s\\n' \"$*\" >> \"" + log().toUtf8() + "\"\n"
                "env | grep -e '^PGPPASS' -e '^LC_ALL=' >> \"" + log().toUtf8() + "\"\n"
                "[ -n \"$GPG_LEAVES_CHILD\" ] && sleep 20 &\n"
                "exec /usr/bin/gpg \"$@\"\n");
        w.close();
        QFile::setPermissions(wrapper, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

        // %no-protection holds for every later key, so Bob's comes first.
        const QByteArray params = keyParams({.name = "Bob Test", .email = "bob@example.org", .passphrase = bobPass}) +
                                  keyParams({.name = "Alice Test", .email = "alice@example.org"}) +
                                  keyParams({.name = "-Carol Dash", .subkey = false});
        const ProgramRun r = home_->makeKeys(params, env());
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    }
    static void TearDownTestSuite()
    {
        delete home_;
        delete tools_;
    }
    void TearDown() override
    {
        QFile f(log());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly) || !f.exists());
        const QByteArray logged = f.readAll();
        for (const QByteArray &secret : {bobPass, QByteArray("conv pass"), QByteArray("wrong pass")})
            EXPECT_FALSE(logged.contains(secret)) << "a passphrase reached gpg's command line or environment";
        EXPECT_FALSE(logged.contains("PGPPASS")) << "gpg got a passphrase variable";
        if (!logged.isEmpty()) {
            EXPECT_TRUE(logged.contains("\nLC_ALL=C.UTF-8\n"));
        }
    }

    static QString log() { return tools_->path() + "/gpg.log"; }
    static QProcessEnvironment env()
    {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.remove("PGPPATH");
        e.remove("PGPPASS");
        e.remove("PGPPASSFD");
        e.insert("GNUPGHOME", home_->path());
        e.insert("PATH", tools_->path() + ":" + e.value("PATH"));
        return e;
    }
    static ProgramRun gpg(const QStringList &args, const QByteArray &input = {})
    {
        return home_->run(args, input, env());
    }
    ProgramRun pgp(const QStringList &args, const QByteArray &input = {}, QProcessEnvironment e = env())
    {
        return runProgram(QString(MORVEL_PROGRAM_DIR) + "/pgp", args, input, e, dir_.path());
    }
    static bool hasKey(const QString &id) { return gpg({"--list-keys", "--", id}).exitCode == 0; }

    static GpgHome *home_;
    static QTemporaryDir *tools_;
    TempFolder dir_;
};

GpgHome *PgpTest::home_ = nullptr;
QTemporaryDir *PgpTest::tools_ = nullptr;

TEST_F(PgpTest, EncryptsAndDecryptsWithEachPassphraseHandOver)
{
    const QByteArray plain = "Meet at noon.\n";
    dir_.write("note.txt", plain);
    ProgramRun r = pgp({"-eat", "note.txt", "bob@example.org"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    ASSERT_TRUE(dir_.exists("note.asc"));
    EXPECT_TRUE(dir_.read("note.asc").startsWith("-----BEGIN PGP MESSAGE-----"));
    EXPECT_TRUE(dir_.exists("note.txt"));

    // -z on the command line, PGPPASS, and PGPPASSFD; "X.asc" gives "X".
    EXPECT_EQ(pgp({"+bat", "-z" + QString::fromUtf8(bobPass), "note.asc", "-o", "z.out"}).exitCode, 0);
    EXPECT_EQ(dir_.read("z.out"), plain);

    QProcessEnvironment e = env();
    e.insert("PGPPASS", QString::fromUtf8(bobPass));
    EXPECT_EQ(pgp({"+bat", "note.asc"}, {}, e).exitCode, 0);
    EXPECT_EQ(dir_.read("note"), plain);
    QFile::remove(dir_.file("note"));

    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    ASSERT_EQ(write(fds[1], bobPass.constData() + 0, size_t(bobPass.size())), bobPass.size());
    ASSERT_EQ(write(fds[1], "\n", 1), 1);
    close(fds[1]);
    e = env();
    e.insert("PGPPASSFD", QString::number(fds[0]));
    r = pgp({"+bat", "note.asc"}, {}, e);
    close(fds[0]);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(dir_.read("note"), plain);
}

TEST_F(PgpTest, SignsEncryptsConventionalAndClearSignsForPlainGpg)
{
    dir_.write("msg.txt", "Hello from Alice\n");
    // Sign and encrypt to Alice as Bob; plain gpg decrypts and checks it.
    QProcessEnvironment e = env();
    e.insert("PGPPASS", QString::fromUtf8(bobPass));
    // Bob signs by his user id, blank and all: one argument.
    ProgramRun r = pgp({"+bat", "-esa", "msg.txt", "alice@example.org", "-u", "Bob Test", "-o", "out"}, {}, e);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    ProgramRun g = gpg({"--status-fd", "2", "--decrypt", dir_.file("out.asc")});
    EXPECT_EQ(g.out, "Hello from Alice\n");
    EXPECT_TRUE(g.err.contains("GOODSIG")) << g.err.toStdString();

    // Binary signature.
    r = pgp({"+bat", "-s", "msg.txt", "-u", "alice@example.org"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    g = gpg({"--status-fd", "2", "--decrypt", dir_.file("msg.pgp")});
    EXPECT_TRUE(g.err.contains("GOODSIG"));

    // Clear signature.
    r = pgp({"+bat", "-sta", "+clearsig=on", "msg.txt", "-u", "alice@example.org", "-o", "clear"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(dir_.read("clear.asc").startsWith("-----BEGIN PGP SIGNED MESSAGE-----"));
    EXPECT_TRUE(dir_.read("clear.asc").contains("Hello from Alice"));
    EXPECT_EQ(gpg({"--verify", dir_.file("clear.asc")}).exitCode, 0);
    // Verifying through pgp writes the text back and reports the signer.
    r = pgp({"+bat", "clear.asc", "-o", "verified.txt"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.out.contains("Good signature from user \"Alice Test <alice@example.org>\"."));
    EXPECT_TRUE(dir_.read("verified.txt").contains("Hello from Alice"));

    // Conventional with wipe: the plain input is gone only after success.
    r = pgp({"+bat", "-cw", "-zconv pass", "msg.txt", "-o", "conv"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_FALSE(dir_.exists("msg.txt"));
    g = gpg({"--pinentry-mode", "loopback", "--passphrase-fd", "0", "--decrypt", dir_.file("conv.pgp")},
            "conv pass\n");
    EXPECT_EQ(g.out, "Hello from Alice\n");
}

TEST_F(PgpTest, FilterModeUsesStdinAndStdout)
{
    ProgramRun r = pgp({"-feat", "alice@example.org"}, "through the pipe\n");
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith("-----BEGIN PGP MESSAGE-----"));
    const ProgramRun back = pgp({"+bat", "-f"}, r.out);
    EXPECT_EQ(back.exitCode, 0) << back.err.toStdString();
    EXPECT_EQ(back.out, "through the pipe\n");
    EXPECT_TRUE(QDir(dir_.path()).isEmpty()); // filter mode writes no file
}

TEST_F(PgpTest, EndsWithGpgThoughAProgramItStartedKeepsThePipes)
{
    QProcessEnvironment e = env();
    e.insert("GPG_LEAVES_CHILD", "1");
    const ProgramRun r = runProgram(QString(MORVEL_PROGRAM_DIR) + "/pgp", {"-feat", "alice@example.org"},
                                    "through the pipe\n", e, dir_.path(), 10000);
    ASSERT_EQ(r.exitCode, 0) << "pgp waited for the pipes, not for gpg: " << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith("-----BEGIN PGP MESSAGE-----"));
    EXPECT_TRUE(r.out.trimmed().endsWith("-----END PGP MESSAGE-----"));
}

TEST_F(PgpTest, ArmourAloneGivesAMessageThatPlainGpgOpensToTheBytes)
{
    QByteArray bytes;
    for (int i = 0; i < 256; ++i)
        bytes += char(i);
    dir_.write("all.bin", bytes);
    ProgramRun r = pgp({"+bat", "-a", "all.bin"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("Transport armor file: all.asc"));
    const QByteArray armoured = dir_.read("all.asc");
    EXPECT_TRUE(armoured.startsWith("-----BEGIN PGP MESSAGE-----")) << armoured.toStdString();
    ProgramRun g = gpg({"--status-fd", "2", "--decrypt", dir_.file("all.asc")});
    EXPECT_EQ(g.out, bytes);
    EXPECT_FALSE(g.err.contains("DECRYPTION")) << "nothing was encrypted";
    EXPECT_FALSE(g.err.contains("SIG")) << "nothing was signed";

    r = pgp({"+bat", "-fa"}, bytes);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(pgp({"+bat", "-f"}, r.out).out, bytes);
}

TEST_F(PgpTest, FailuresLeaveNoOutputAndTheInputUntouched)
{
    dir_.write("plain.txt", "keep me\n");
    ASSERT_EQ(pgp({"-ea", "plain.txt", "bob@example.org"}).exitCode, 0);

    // Bad passphrase and a conventional message with the wrong passphrase.
    ProgramRun r = pgp({"+bat", "-zwrong pass", "plain.asc", "-o", "bad.txt"});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_TRUE(r.err.contains("Bad pass phrase")) << r.out.toStdString() << r.err.toStdString();
    EXPECT_FALSE(dir_.exists("bad.txt"));
    // ... also after a good passphrase was used (no agent cache).
    ASSERT_EQ(pgp({"+bat", "-z" + QString::fromUtf8(bobPass), "plain.asc", "-o", "good.txt"}).exitCode, 0);
    EXPECT_NE(pgp({"+bat", "-zwrong pass", "plain.asc", "-o", "bad.txt"}).exitCode, 0);
    EXPECT_FALSE(dir_.exists("bad.txt"));
    // No passphrase at all in batch mode without a terminal.
    EXPECT_NE(pgp({"+bat", "plain.asc", "-o", "bad.txt"}).exitCode, 0);
    EXPECT_FALSE(dir_.exists("bad.txt"));

    // Unknown recipient and unknown signer: nothing written, input kept (w).
    r = pgp({"+bat", "-eaw", "plain.txt", "nobody@example.org", "-o", "x"});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_TRUE(r.err.contains("nobody@example.org"));
    EXPECT_FALSE(dir_.exists("x.asc"));
    EXPECT_NE(pgp({"+bat", "-saw", "plain.txt", "-u", "nobody", "-o", "x"}).exitCode, 0);
    EXPECT_FALSE(dir_.exists("x.asc"));
    // Signing with Bob's protected key and the wrong passphrase, with wipe.
    EXPECT_NE(pgp({"+bat", "-saw", "-zwrong pass", "plain.txt", "-u", "bob", "-o", "x"}).exitCode, 0);
    EXPECT_FALSE(dir_.exists("x.asc"));
    EXPECT_EQ(dir_.read("plain.txt"), "keep me\n");

    // Missing input file; an existing output without +force in batch mode.
    EXPECT_NE(pgp({"+bat", "-ea", "none.txt", "bob"}).exitCode, 0);
    dir_.write("exists.asc", "old");
    EXPECT_NE(pgp({"+bat", "-ea", "plain.txt", "bob", "-o", "exists"}).exitCode, 0);
    EXPECT_EQ(dir_.read("exists.asc"), "old");
    EXPECT_EQ(pgp({"+bat", "+force", "-ea", "plain.txt", "bob", "-o", "exists"}).exitCode, 0);
    EXPECT_NE(dir_.read("exists.asc"), "old");
}

// The last line of pgp's error output, which is what the decryptor shows.
std::string lastLine(const QByteArray &err)
{
    const QList<QByteArray> lines = err.trimmed().split('\n');
    return lines.last().trimmed().toStdString();
}

// A decryption without a passphrase (none at all, or an empty one handed
// over as the decryptor does) says so and names the key, from a file and in
// filter mode alike; a passphrase of 64 KiB or more is refused as too long.
TEST_F(PgpTest, APassphraseMissingOrTooLongIsNamedAsSuch)
{
    dir_.write("plain.txt", "for Bob\n");
    ASSERT_EQ(pgp({"+bat", "-ea", "plain.txt", "bob@example.org"}).exitCode, 0);
    const QByteArray message = dir_.read("plain.asc");
    const ProgramRun keys = gpg({"--with-colons", "--list-keys", "bob@example.org"});
    const QRegularExpressionMatch pub = QRegularExpression("(?m)^pub:[^:]*:[^:]*:[^:]*:[0-9A-F]{8}([0-9A-F]{8}):")
                                            .match(QString::fromUtf8(keys.out));
    ASSERT_TRUE(pub.hasMatch()) << keys.out.toStdString();
    const std::string named = "Error:  No pass phrase given for \"Bob Test <bob@example.org>\" (key ID " +
                              pub.captured(1).toStdString() + ").";

    // The passphrase through a descriptor, as the decryptor hands it over.
    const auto withPassFd = [this](const QStringList &args, const QByteArray &input, const QByteArray &pass) {
        int fds[2];
        EXPECT_EQ(pipe(fds), 0);
        EXPECT_GT(fcntl(fds[1], F_SETPIPE_SZ, 1 << 20), pass.size()); // the whole passphrase fits
        EXPECT_EQ(write(fds[1], pass.constData(), size_t(pass.size())), pass.size());
        close(fds[1]);
        QProcessEnvironment e = env();
        e.insert("PGPPASSFD", QString::number(fds[0]));
        const ProgramRun r = pgp(args, input, e);
        close(fds[0]);
        return r;
    };
    struct Case {
        const char *what;
        ProgramRun run;
    } missing[] = {
        {"filter mode, empty passphrase", withPassFd({"-f", "+batchmode", "+force"}, message, "\n")},
        {"file, empty passphrase", withPassFd({"+batchmode", "+force", "plain.asc", "-o", "a.txt"}, {}, "\n")},
        {"file, no passphrase", pgp({"+bat", "+force", "plain.asc", "-o", "b.txt"})},
        {"filter mode, no passphrase", pgp({"+bat", "-f"}, message)},
    };
    for (const Case &c : missing) {
        SCOPED_TRACE(c.what);
        EXPECT_NE(c.run.exitCode, 0);
        EXPECT_EQ(lastLine(c.run.err), named) << c.run.err.toStdString();
        EXPECT_TRUE(c.run.out.isEmpty());
    }
    EXPECT_FALSE(dir_.exists("a.txt") || dir_.exists("b.txt"));

    // 64 KiB is too long; one byte less reaches gpg, which finds it wrong.
    const QByteArray tooLong(65536, 'p');
    for (const ProgramRun &r : {withPassFd({"-f", "+batchmode"}, message, tooLong + "\n"),
                                pgp({"+bat", "-z" + QString::fromLatin1(tooLong), "plain.asc", "-o", "c.txt"})}) {
        EXPECT_NE(r.exitCode, 0);
        EXPECT_EQ(lastLine(r.err), "Error:  Pass phrase too long (64 KiB or more).") << r.err.left(500).toStdString();
    }
    const ProgramRun below = withPassFd({"-f", "+batchmode"}, message, tooLong.left(65535) + "\n");
    EXPECT_NE(below.exitCode, 0);
    EXPECT_FALSE(below.err.contains("too long")) << below.err.left(500).toStdString();
    EXPECT_FALSE(below.err.contains("could not be started"));

    // What is not PGP at all, in filter mode, is named as the input it is.
    const ProgramRun garbage = pgp({"+bat", "-f"}, "-----BEGIN PGP MESSAGE-----\n\nnot one\n-----END PGP MESSAGE-----\n");
    EXPECT_NE(garbage.exitCode, 0);
    EXPECT_EQ(lastLine(garbage.err), "Error: the standard input is not a PGP file that can be read.")
        << garbage.err.toStdString();
}

// Whatever pgp writes may be a letter or a key: readable by its owner only,
// also where it replaces a file (or a link's target) that others could read.
TEST_F(PgpTest, AnOutputReplacesWhatALinkNamesAndIsTheOwnersOnly)
{
    const auto groupAndOthersRead = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                    QFileDevice::ReadOther;
    dir_.write("plain.txt", "through a link\n");
    dir_.write("target.asc", "old");
    QFile::setPermissions(dir_.file("target.asc"), groupAndOthersRead);
    ASSERT_EQ(symlink("target.asc", dir_.file("link.asc").toUtf8().constData()), 0);

    ProgramRun r = pgp({"+bat", "+force", "-ea", "plain.txt", "bob@example.org", "-o", "link"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(QFileInfo(dir_.file("link.asc")).isSymLink());
    EXPECT_TRUE(dir_.read("target.asc").startsWith("-----BEGIN PGP MESSAGE-----"));
    EXPECT_EQ(QFile::permissions(dir_.file("target.asc")) & 0x0777, 0x0600);

    // Decrypting over an existing 0644 file leaves the plaintext 0600.
    dir_.write("read.txt", "old, for all to read");
    QFile::setPermissions(dir_.file("read.txt"), groupAndOthersRead);
    r = pgp({"+bat", "+force", "-z" + QString::fromUtf8(bobPass), "target.asc", "-o", "read.txt"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(dir_.read("read.txt"), "through a link\n");
    EXPECT_EQ(QFile::permissions(dir_.file("read.txt")) & 0x0777, 0x0600);

    // A new file gets only the owner's permissions, and no temporary file
    // is left beside the outputs.
    ASSERT_EQ(pgp({"+bat", "-ea", "plain.txt", "bob@example.org", "-o", "new"}).exitCode, 0);
    EXPECT_EQ(QFile::permissions(dir_.file("new.asc")) & 0x0777, 0x0600);
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::System | QDir::Hidden, QDir::Name),
              (QStringList{"link.asc", "new.asc", "plain.txt", "read.txt", "target.asc"}));
}

TEST_F(PgpTest, DashAndBlankNamesAreData)
{
    dir_.write("-x my file.txt", "odd name\n");
    // A file name may begin with "-"; a user id with a blank is one name.
    ProgramRun r = pgp({"-ea", "-x my file.txt", "Alice Test"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    ASSERT_TRUE(dir_.exists("-x my file.asc"));
    const ProgramRun g = gpg({"--decrypt", "--", dir_.file("-x my file.asc")});
    EXPECT_EQ(g.out, "odd name\n");
    EXPECT_EQ(pgp({"-kv", "-Carol"}).out.count("matching key found."), 1);
    // A user id that begins with "-" is refused, saying why.
    QFile::remove(dir_.file("-x my file.asc"));
    r = pgp({"-ea", "-x my file.txt", "-Carol Dash"});
    EXPECT_EQ(r.exitCode, 5);
    EXPECT_TRUE(r.err.contains("begins with \"-\"")) << r.err.toStdString();
    EXPECT_FALSE(dir_.exists("-x my file.asc"));
}

TEST_F(PgpTest, ListsTheDefaultRingAndARingFile)
{
    ProgramRun r = pgp({"+verbose=1", "-kv"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QStringList lines = QString::fromUtf8(r.out).split('\n');
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines[0], "Key ring: '" + home_->path() + "/pubring.kbx'");
    EXPECT_EQ(lines[1], "Type bits/keyID    Date       User ID");
    const QRegularExpression keyLine("^pub  1024/[0-9A-F]{8} \\d{4}/\\d{2}/\\d{2} (.*)$");
    QStringList ids;
    for (const QString &l : lines)
        if (const auto m = keyLine.match(l); m.hasMatch())
            ids << m.captured(1);
    EXPECT_TRUE(ids.contains("Alice Test <alice@example.org>"));
    EXPECT_TRUE(ids.contains("Bob Test <bob@example.org>"));
    EXPECT_TRUE(r.out.contains("\n3 matching keys found.\n"));

    // A ring file: the exported keys of Alice, listed without touching ours.
    const ProgramRun exported = gpg({"--armor", "--export", "alice@example.org"});
    dir_.write("friends.asc", exported.out);
    r = pgp({"-kv", "friends.asc"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith("Key ring: '" + dir_.file("friends.asc").toUtf8() + "'\n"));
    EXPECT_TRUE(r.out.contains("Alice Test <alice@example.org>\n1 matching key found.\n"));

    // -kvv shows the certifications beneath the user id.
    r = pgp({"-kvv", "bob"});
    EXPECT_TRUE(QString::fromUtf8(r.out).contains(QRegularExpression("\nsig       [0-9A-F]{8}             Bob Test")));
}

TEST_F(PgpTest, KeyCommandsChangeTheRing)
{
    // Extract Alice's key into FILE.asc.
    ProgramRun r = pgp({"+bat", "-kxa", "alice@example.org", dir_.file("MRVKey")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    ASSERT_TRUE(dir_.read("MRVKey.asc").startsWith("-----BEGIN PGP PUBLIC KEY BLOCK-----"));

    // A new key generated elsewhere is added with -ka, certified with -ks,
    // and removed with -kr +force.
    QByteArray daveKey;
    {
        const GpgHome other;
        const ProgramRun made =
            other.makeKeys(keyParams({.name = "Dave Remailer", .email = "dave@example.net", .subkey = false}), env());
        ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
        daveKey = other.run({"--armor", "--export"}, {}, env()).out;
    }
    dir_.write("dave.txt", daveKey);

    ASSERT_FALSE(hasKey("dave@example.net"));
    r = pgp({"+bat", "-ka", "dave.txt"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    ASSERT_TRUE(hasKey("dave@example.net"));

    QProcessEnvironment e = env();
    e.insert("PGPPASS", QString::fromUtf8(bobPass));
    r = pgp({"+bat", "-ks", "dave@example.net", "-u", "bob@example.org"}, {}, e);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const ProgramRun sigs = gpg({"--with-colons", "--list-sigs", "dave@example.net"});
    EXPECT_TRUE(sigs.out.contains("Bob Test <bob@example.org>")) << sigs.out.toStdString();

    // Without +force or +batchmode and without a terminal nothing is removed.
    EXPECT_NE(pgp({"-kr", "dave@example.net"}).exitCode, 0);
    EXPECT_TRUE(hasKey("dave@example.net"));
    r = pgp({"-kr", "+force", "dave@example.net"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_FALSE(hasKey("dave@example.net"));

    // The default action on a key file adds the keys as well.
    r = pgp({"+bat", "dave.txt"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(hasKey("dave@example.net"));
    EXPECT_EQ(pgp({"-kr", "+force", "dave@example.net"}).exitCode, 0);

    // Unknown keys.
    EXPECT_NE(pgp({"+bat", "-kxa", "nobody", dir_.file("none")}).exitCode, 0);
    EXPECT_FALSE(dir_.exists("none.asc"));
    EXPECT_NE(pgp({"-kr", "+force", "nobody"}).exitCode, 0);
}

TEST_F(PgpTest, FakedTimeReachesGpg)
{
    dir_.write("t.txt", "old times\n");
    QProcessEnvironment e = env();
    e.insert("PGPFAKETIME", "20300101T120000");
    ProgramRun r = pgp({"+bat", "-sa", "t.txt", "-u", "alice@example.org"}, {}, e);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const ProgramRun g = gpg({"--status-fd", "1", "--verify", dir_.file("t.asc")});
    EXPECT_TRUE(g.out.contains(" 2030-01-01 ")) << g.out.toStdString();
    e.insert("PGPFAKETIME", "--debug-all");
    EXPECT_NE(pgp({"+bat", "-sa", "t.txt", "-u", "alice@example.org", "-o", "u"}, {}, e).exitCode, 0);
}

TEST_F(PgpTest, APgpPathOfItsOwnFolderMeansTheKeysBesideIt)
{
    // A copy of pgp in a folder of its own, with Alice's key in gnupg/ beside it.
    TempFolder folder;
    const QString from = QString(MORVEL_PROGRAM_DIR) + "/pgp";
    ASSERT_TRUE(QFile::copy(from, folder.file("pgp")));
    QFile::setPermissions(folder.file("pgp"), QFile::permissions(from));
    QDir().mkdir(folder.file("gnupg"));
    QFile::setPermissions(folder.file("gnupg"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const ProgramRun exported = gpg({"--armor", "--export", "alice@example.org"});
    ASSERT_EQ(runProgram("/usr/bin/gpg", {"--batch", "--homedir", folder.file("gnupg"), "--import"}, exported.out).exitCode,
              0);

    for (const QString &pgpPath : {folder.path(), folder.path() + "/", folder.path() + "/gnupg/.."}) {
        QProcessEnvironment e = env(); // GNUPGHOME names the test's home, which PGPPATH overrides
        e.insert("PGPPATH", pgpPath);
        const ProgramRun r = runProgram(folder.file("pgp"), {"-kv"}, {}, e, dir_.path());
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_TRUE(r.out.contains("Alice Test <alice@example.org>\n1 matching key found.\n")) << r.out.toStdString();
    }
    // Any other folder is the key home itself.
    QProcessEnvironment e = env();
    e.insert("PGPPATH", home_->path());
    EXPECT_TRUE(runProgram(folder.file("pgp"), {"-kv"}, {}, e, dir_.path()).out.contains("3 matching keys found."));
    EXPECT_TRUE(pgp({"-h"}).out.contains("a PGPPATH that names pgp's own folder means gnupg/ beside pgp too."));
}

} // namespace
