// The decryptor end to end: DecMin.pif from the program folder starts
// mrvdec, which decrypts through the pgp program over real gpg in a
// throwaway home. Checks the outputs, the run file, the marker, the PassFile
// wipe and what happens to the input mail.
#include "gpg_home.h"
#include "process_probe.h"
#include "temp_folder.h"
#include "text_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace morvel::test;

namespace {

const QByteArray keyPass = "key pass one";
const QByteArray convPass = "conv pass two";

class DecryptorRun : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        home_ = new GpgHome("mdh", {"--no-symkey-cache"}, 120000);
        const ProgramRun r =
            home_->makeKeys(keyParams({.name = "Nym One", .email = "nym1@example.org", .passphrase = keyPass}));
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    }
    static void TearDownTestSuite() { delete home_; }
    static QByteArray toKey(const QByteArray &plain) { return home_->encryptTo("nym1@example.org", plain); }
    static QByteArray conventional(const QByteArray &plain, const QByteArray &pass)
    {
        return home_->encryptConventionally(plain, pass);
    }

    // The PassFile's settings as the program writes them, then the nym
    // with its passphrase sets (one set unless given).
    QByteArray passFile(const QString &settings, const QByteArray &sets = {}) const
    {
        return "# Morvel PassFile\r\n# If this file remains after program termination, it should be deleted or wiped\r\n"
               "\r\n---versn=2.1\r\n---WorkPath=" + work_.path().toUtf8() + "/work\r\n---AttachPath="
               + work_.path().toUtf8() + "/Attach\r\n---DelWith=zapfile /3\r\n---WipeWith=zapfile /3\r\n"
               "---PGP=pgp\r\n" + settings.toUtf8() + "\r\n"
               "# nym1@example.org\r\n---KeyPass=" + keyPass + "\r\n"
               + (sets.isEmpty() ? "---block\r\n---block = nym1@example.org (nym.nbk) 12-Dec-26 10:00\r\n"
                                   "not this one\r\n" + convPass + "\r\n---endblock\r\n\r\n"
                                 : sets);
    }

    // Runs a session through the launcher; the run file's lines.
    QStringList runSession(const QByteArray &passFileText)
    {
        work_.mkdir("work");
        work_.mkdir("Attach");
        const QString pass = work_.write("work/PassFile.tmp", passFileText);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("PGPPATH", home_->path());
        const QString launcher = QStringLiteral(MORVEL_PROGRAM_DIR) + "/DecMin.pif";
        const QByteArray line = ("-MRVX " + work_.file("T1234567") + " -JI " + pass).toUtf8();
        last_ = runProgram(launcher, {}, line, env, {}, 120000);
        EXPECT_TRUE(work_.exists("T1234567.TAG")) << last_.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(pass)) << "the PassFile must be wiped";
        return morvel::readTextLines(work_.file("T1234567.RUN")).value_or(QStringList());
    }

    // DecWin.pif's environment: a display, the fake terminal of the given
    // kind ("" runs the window's program, "server" hands it to a terminal
    // server, "fail" fails) first on the search path.
    QProcessEnvironment windowEnvironment(const char *kind) const
    {
        const QString bin = work_.mkdir("bin");
        const QString terminal = bin + "/x-terminal-emulator";
        QFile::copy(QStringLiteral(FAKE_TERMINAL), terminal);
        QFile::setPermissions(terminal, QFile::permissions(QStringLiteral(FAKE_TERMINAL)));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("PGPPATH", home_->path());
        env.insert("PATH", bin + ":" + env.value("PATH"));
        env.insert("DISPLAY", ":99");
        env.remove("WAYLAND_DISPLAY");
        env.insert("MORVEL_FAKE_TERMINAL", QString::fromLatin1(kind));
        return env;
    }
    // A PassFile that decrypts Mail.txt into Dec.txt, written for a tag;
    // the launcher's argument string.
    QByteArray windowedSession(const QString &tag, const QByteArray &pgp = "pgp")
    {
        work_.mkdir("work");
        work_.mkdir("Attach");
        QByteArray text = passFile("---KeepMail= 1 \r\n---Overwrite= 1 \r\n---InputFile=" + work_.file("Mail.txt")
                                   + "\r\n---OutputFile=" + work_.file(tag + ".dec") + "\r\n");
        text.replace("---PGP=pgp\r\n", "---PGP=" + pgp + "\r\n");
        const QString pass = work_.write("work/" + tag + ".tmp", text);
        return ("-MRVX " + work_.file(tag) + " -JI " + pass).toUtf8();
    }

    static GpgHome *home_;
    TempFolder work_;
    ProgramRun last_;
};

GpgHome *DecryptorRun::home_ = nullptr;

TEST_F(DecryptorRun, InputFileToOutputFileWithKeyAndConventionalBlocks)
{
    const QByteArray mail = "From: someone\r\nSubject: two\r\n\r\n" + toKey("Secret for the key.\n") + "\r\nmiddle\r\n"
                            + conventional("Secret for the set.\n", convPass);
    // The input file is missing; its ".1" sibling stands in.
    work_.write("Mail.1", mail);
    // An output and a run file that others could read before are the
    // owner's alone afterwards.
    const auto readable = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther;
    for (const char *old : {"Dec.txt", "T1234567.RUN"})
        QFile::setPermissions(work_.write(old, "old"), readable);
    const QStringList run = runSession(passFile("---KeepMail= 1 \r\n---Overwrite= 1 \r\n---InputFile="
                                                + work_.file("Mail.txt") + "\r\n---OutputFile=" + work_.file("Dec.txt")
                                                + "\r\n---MinRun= 1 \r\n"));
    ASSERT_GE(run.size(), 6) << last_.err.toStdString();
    EXPECT_EQ(run[0], "DEC_RUN");
    EXPECT_EQ(run[5], "SUCCESS") << run.join("\n").toStdString();
    const QByteArray out = work_.read("Dec.txt");
    // One layer opened with a passphrase, the second of its set.
    EXPECT_TRUE(out.startsWith("From mail-decryptor@morvel.invalid 1.RBE.2.12-Dec-26 ")) << out.toStdString();
    EXPECT_TRUE(out.contains("Subject: two\r\n"));
    EXPECT_TRUE(out.contains("Secret for the key.\r\n\r\nmiddle\r\n")) << out.toStdString();
    EXPECT_TRUE(out.contains("Secret for the set.\r\n"));
    EXPECT_FALSE(out.contains("BEGIN PGP"));
    EXPECT_TRUE(work_.exists("Mail.1")); // kept
    for (const char *written : {"Dec.txt", "T1234567.RUN"})
        EXPECT_EQ(QFile::permissions(work_.file(written)) & 0x0777, 0x0600) << written;
}

TEST_F(DecryptorRun, MailFilesGetTheirDecryptedCopiesAndGo)
{
    work_.mkdir("Inbox");
    const QString a = work_.write("Inbox/AAAA0001.ML0", "From x\r\nSubject: a\r\n\r\n" + toKey("first mail\n"));
    const QString b = work_.write("Inbox/AAAA0002.ML0", "From x\r\nSubject: b\r\n\r\n" + conventional("second mail\n", convPass));
    const QStringList run = runSession(passFile("---KeepMail= 0 \r\n---Overwrite= 0 \r\n---InputFile=\r\n"
                                                "---OutputFile=" + work_.file("Dec.txt") + "\r\n---OutputPath="
                                                + work_.file("Inbox") + "\r\n\r\n---InputList\r\n 2 \r\n" + a + "\r\n"
                                                + b + "\r\n"));
    ASSERT_GE(run.size(), 6);
    EXPECT_EQ(run[5], "SUCCESS") << run.join("\n").toStdString();
    EXPECT_TRUE(work_.read("Inbox/AAAA0001.ML1").contains("first mail"));
    EXPECT_TRUE(work_.read("Inbox/AAAA0002.ML1").contains("second mail"));
    EXPECT_TRUE(work_.read("Inbox/AAAA0001.ML1").startsWith("From mail-decryptor@morvel.invalid 0. "));
    EXPECT_TRUE(work_.read("Inbox/AAAA0002.ML1").startsWith("From mail-decryptor@morvel.invalid 1.RBE.2.12-Dec-26 "));
    // The input's envelope line stays behind: the copy goes on with its headers.
    for (const char *copy : {"Inbox/AAAA0001.ML1", "Inbox/AAAA0002.ML1"}) {
        const QByteArray text = work_.read(copy);
        EXPECT_FALSE(text.contains("From x")) << text.toStdString();
        EXPECT_EQ(text.split('\n').value(1).left(9), "Subject: ") << text.toStdString();
    }
    EXPECT_FALSE(work_.exists("Inbox/AAAA0001.ML0")); // wiped, as KeepMail 0 asks
    EXPECT_FALSE(work_.exists("Inbox/AAAA0002.ML0"));
    EXPECT_FALSE(work_.exists("Dec.txt"));
}

TEST_F(DecryptorRun, NoPassphraseOpensItGivesTheErrorAndKeepsTheMail)
{
    work_.mkdir("Inbox");
    const QString a = work_.write("Inbox/BBBB0001.ML0", "From x\r\n\r\n" + conventional("unreadable\n", "nobody knows"));
    const QStringList run = runSession(passFile("---KeepMail= 0 \r\n---InputFile=\r\n---OutputPath=" + work_.file("Inbox")
                                                + "\r\n\r\n---InputList\r\n 1 \r\n" + a + "\r\n"));
    ASSERT_GE(run.size(), 8);
    EXPECT_EQ(run[5], "ERROR");
    EXPECT_TRUE(run[6].startsWith("Unable to decrypt BBBB0001.ML0, block 1:")) << run[6].toStdString();
    EXPECT_EQ(run.last(), "---end");
    EXPECT_TRUE(work_.exists("Inbox/BBBB0001.ML0"));
    EXPECT_TRUE(work_.read("Inbox/BBBB0001.ML1").contains("-----BEGIN PGP MESSAGE-----"));
    for (const QString &line : run)
        EXPECT_FALSE(line.contains(QString::fromUtf8(convPass)) || line.contains(QString::fromUtf8(keyPass)));
}

// A KeyPass that fails is reported for what it is; the later try without a
// passphrase does not put "No pass phrase given" in its place.
TEST_F(DecryptorRun, AFailedKeyPassIsReportedWithItsOwnReason)
{
    const struct {
        QByteArray keyPass;
        QString reason;
    } cases[] = {
        {QByteArray(65536, 'p'), "The passphrase is too long to hand over (64 KiB or more)."},
        {"not the key pass", "Error:  Bad pass phrase."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.reason.toStdString());
        work_.write("Mail.txt", "Subject: k\r\n\r\n" + toKey("Secret for the key.\n"));
        QByteArray text = passFile("---KeepMail= 1 \r\n---Overwrite= 1 \r\n---InputFile=" + work_.file("Mail.txt")
                                   + "\r\n---OutputFile=" + work_.file("Dec.txt") + "\r\n");
        text.replace("---KeyPass=" + keyPass + "\r\n", "---KeyPass=" + c.keyPass + "\r\n");
        const QStringList run = runSession(text);
        ASSERT_GE(run.size(), 8) << last_.err.toStdString();
        EXPECT_EQ(run[5], "ERROR");
        EXPECT_EQ(run[6].toStdString(), ("Unable to decrypt Mail.txt, block 1: " + c.reason).toStdString());
    }
}

TEST_F(DecryptorRun, MimeAttachmentIsSavedInsideTheAttachmentFolder)
{
    const QByteArray mime = "Subject: with files\r\nMIME-Version: 1.0\r\n"
                            "Content-Type: multipart/mixed; boundary=\"B\"\r\n\r\n"
                            "--B\r\nContent-Type: text/plain\r\n\r\nHere they are.\r\n"
                            "--B\r\nContent-Type: application/octet-stream\r\n"
                            "Content-Disposition: attachment; filename=\"../../x\"\r\n"
                            "Content-Transfer-Encoding: base64\r\n\r\nc2VjcmV0IGZpbGU=\r\n"
                            "--B\r\nContent-Type: application/octet-stream; name=\"/etc/x2\"\r\n"
                            "Content-Transfer-Encoding: base64\r\n\r\nb3RoZXI=\r\n--B--\r\n";
    work_.write("Mail.txt", "Subject: outer\r\n\r\n" + toKey(mime));
    const QStringList run = runSession(passFile("---KeepMail= 1 \r\n---Overwrite= 1 \r\n---InputFile="
                                                + work_.file("Mail.txt") + "\r\n---OutputFile=" + work_.file("work/DEC_MSG.tmp")
                                                + "\r\n---MIME= 1 \r\n---UUE= 1 \r\n"));
    ASSERT_GE(run.size(), 6);
    EXPECT_EQ(run[5], "SUCCESS") << run.join("\n").toStdString();
    EXPECT_EQ(work_.read("Attach/x"), QByteArray("secret file"));
    EXPECT_EQ(work_.read("Attach/x2"), QByteArray("other"));
    EXPECT_FALSE(QFileInfo::exists(work_.path() + "/x"));
    const QByteArray out = work_.read("work/DEC_MSG.tmp");
    EXPECT_TRUE(out.contains("\r\n=====Decrypt: MIME attachment saved to file " + work_.file("Attach/x").toUtf8() + "\r\n"))
        << out.toStdString();
    EXPECT_TRUE(out.contains("Here they are."));
}

TEST_F(DecryptorRun, PassphrasesNeverReachACommandLineOrTheEnvironment)
{
    // A pgp that logs how it was called before it runs the real one.
    const QString log = work_.file("calls.log");
    const QString wrapper = work_.write("logpgp", "#!/bin/sh\nprintf '%s|%s|%s\\n' \"$*\" \"$PGPPASS\" \"$PGPPASSFD\" >> \""
                                                      + log.toUtf8() + "\"\nexec \"" MORVEL_PROGRAM_DIR "/pgp\" \"$@\"\n");
    QFile::setPermissions(wrapper, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    work_.write("Mail.txt", toKey("by key\n") + conventional("by set\n", convPass));
    QByteArray text = passFile("---KeepMail= 1 \r\n---Overwrite= 1 \r\n---InputFile=" + work_.file("Mail.txt")
                               + "\r\n---OutputFile=" + work_.file("Dec.txt") + "\r\n");
    text.replace("---PGP=pgp\r\n", "---PGP=" + wrapper.toUtf8() + "\r\n");
    const QStringList run = runSession(text);
    ASSERT_GE(run.size(), 6);
    EXPECT_EQ(run[5], "SUCCESS") << run.join("\n").toStdString();
    const QByteArray calls = work_.read("calls.log");
    EXPECT_GE(calls.count('\n'), 2);
    EXPECT_FALSE(calls.contains(keyPass));
    EXPECT_FALSE(calls.contains(convPass));
    EXPECT_TRUE(calls.contains("-f +batchmode +force||3\n")); // the passphrase comes through descriptor 3
}

} // namespace

TEST_F(DecryptorRun, EveryPassphraseSetOfAnEntryIsTried)
{
    // Two sets in the current column and one prior set, as the program
    // writes them: each set ends in its own "---endblock", the column in one more.
    const QByteArray sets = "---block\r\n"
                            "---block = nym1@example.org (nym.nbk) 12-Dec-26 10:00\r\nfirst set\r\n---endblock\r\n"
                            "---block = nym1@example.org (old.nbk) 13-Dec-26 11:00\r\nsecond set one\r\n"
                            "second set two\r\n---endblock\r\n\r\n---endblock\r\n"
                            "---prior\r\n---block = nym1@example.org (a.nbk) 01-Dec-26 09:00\r\nprior one\r\n"
                            "---endblock\r\n---block = nym1@example.org (b.nbk) 02-Dec-26 09:00\r\nprior two\r\n"
                            "---endblock\r\n\r\n---endblock\r\n\r\n";
    work_.mkdir("Inbox");
    const QString a = work_.write("Inbox/CCCC0001.ML0", "From x\r\n\r\n" + conventional("from the second set\n", "second set two"));
    const QString b = work_.write("Inbox/CCCC0002.ML0", "From x\r\n\r\n" + conventional("from a later prior set\n", "prior two"));
    const QStringList run = runSession(passFile("---KeepMail= 1 \r\n---InputFile=\r\n---OutputPath=" + work_.file("Inbox")
                                                    + "\r\n\r\n---InputList\r\n 2 \r\n" + a + "\r\n" + b + "\r\n",
                                                sets));
    ASSERT_GE(run.size(), 6);
    EXPECT_EQ(run[5], "SUCCESS") << run.join("\n").toStdString();
    const QByteArray first = work_.read("Inbox/CCCC0001.ML1");
    EXPECT_TRUE(first.contains("from the second set")) << first.toStdString();
    // The reply block is named by its place in its own set and that set's date.
    EXPECT_TRUE(first.startsWith("From mail-decryptor@morvel.invalid 1.RBE.2.13-Dec-26 ")) << first.toStdString();
    EXPECT_TRUE(work_.read("Inbox/CCCC0002.ML1").contains("from a later prior set"));
}

// Whatever the terminal does, a windowed decrypt runs exactly once and its
// session ends with the run file and the marker: in the window, through a
// terminal server that returns at once, or here when the terminal fails.
// The window's run takes its argument string from the launcher, never from
// its command line.
TEST_F(DecryptorRun, AWindowedDecryptRunsOnceWhateverTheTerminalDoes)
{
    work_.write("Mail.txt", "Subject: w\r\n\r\n" + conventional("Windowed secret.\n", convPass));
    struct Case {
        const char *kind;
        QString tag;
        bool inWindow;
    };
    const QList<Case> cases = {{"", "W0000001", true}, {"server", "W0000002", true}, {"fail", "W0000003", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        QFile::remove(work_.file("terminal.out"));
        const QByteArray line = windowedSession(c.tag);
        const ProgramRun r = runProgram(QStringLiteral(MORVEL_PROGRAM_DIR "/DecWin.pif"), {}, line,
                                        windowEnvironment(c.kind), work_.path(), 120000);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_TRUE(work_.exists(c.tag + ".TAG"));
        const QStringList run = morvel::readTextLines(work_.file(c.tag + ".RUN")).value_or(QStringList());
        ASSERT_GE(run.size(), 6);
        EXPECT_EQ(run[5], "SUCCESS") << run.join("\n").toStdString();
        EXPECT_TRUE(work_.read(c.tag + ".dec").contains("Windowed secret.")) << r.err.toStdString();
        EXPECT_FALSE(work_.exists("work/" + c.tag + ".tmp")) << "the PassFile must be wiped";
        EXPECT_FALSE(work_.exists(c.tag + ".WRK") || work_.exists(c.tag + ".END"));
        const QByteArray terminalArgs = work_.read("terminal.out");
        EXPECT_TRUE(terminalArgs.contains("--in-window\n")) << terminalArgs.toStdString();
        EXPECT_FALSE(terminalArgs.contains("-MRVX") || terminalArgs.contains("-JI")) << terminalArgs.toStdString();
        EXPECT_EQ(r.err.contains("ended with status 1"), !c.inWindow) << r.err.toStdString();
    }
}

// A window's run refused its hand-over says why, and leaves the work mark
// of the run that has it as it was: a launcher that has ended, or a
// hand-over that another window's run already holds.
TEST_F(DecryptorRun, ARefusedWindowsRunSaysWhyAndLeavesTheMark)
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    ASSERT_TRUE(stat.open(QIODevice::ReadOnly));
    const QByteArray statLine = stat.readAll();
    const QString started = QString::fromLatin1(statLine.mid(statLine.lastIndexOf(')') + 2).split(' ').value(19));
    int fds[2];
    ASSERT_EQ(::pipe2(fds, O_NONBLOCK | O_CLOEXEC), 0);
    struct stat st {};
    ASSERT_EQ(::fstat(fds[0], &st), 0);
    const QString self = QString::number(::getpid());
    const QString pipe = QString::number(fds[0]) + ":" + QString::number(st.st_ino) + ":" + started;
    QProcess ended;
    ended.start(QStringLiteral("true"), {});
    ASSERT_TRUE(ended.waitForStarted());
    const QString endedPid = QString::number(ended.processId());
    ASSERT_TRUE(ended.waitForFinished(5000));
    const QByteArray job = windowedSession("R0000001");
    ASSERT_EQ(::write(fds[1], job.constData(), size_t(job.size())), job.size());

    const struct {
        QString argument, says;
    } cases[] = {
        {endedPid + ":" + pipe, "mrvdec: no process " + endedPid + " runs to hold a hand-over\n"},
        {self + ":" + pipe, "mrvdec: process " + self + " already runs " + work_.file("R0000001.WRK") + "\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.argument.toStdString());
        // The mark of the run that works (this process stands for it).
        work_.write("R0000001.WRK", self.toUtf8() + "\n");
        const ProgramRun r = runProgram(QStringLiteral(MORVEL_PROGRAM_DIR "/mrvdec"),
                                        {"--in-window", work_.file("R0000001"), c.argument}, {},
                                        windowEnvironment(""), work_.path(), 20000);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err.toStdString(), c.says.toStdString());
        EXPECT_EQ(work_.read("R0000001.WRK"), self.toUtf8() + "\n");
        EXPECT_FALSE(work_.exists("R0000001.END") || work_.exists("R0000001.RUN"));
    }
    QByteArray left(job.size() + 1, '\0');
    EXPECT_EQ(::read(fds[0], left.data(), size_t(left.size())), job.size()) << "the string stays for its reader";
    ::close(fds[0]);
    ::close(fds[1]);
}

// The program aborts a decrypt session by stopping the launcher's process
// group. The launcher stops the window's run, also one that a terminal
// server started, and all it started, and ends only when they are gone:
// nothing writes a file of the session afterwards and no marker comes.
TEST_F(DecryptorRun, AnAbortedWindowedDecryptLeavesNothingRunning)
{
    work_.write("Mail.txt", "Subject: a\r\n\r\n" + conventional("Never decrypted.\n", convPass));
    // A pgp that notes its start and takes its time before the real one runs.
    const QString wrapper = work_.write("slowpgp", "#!/bin/sh\necho $$ >> \"" + work_.file("started").toUtf8()
                                                       + "\"\nsleep 2\nexec \"" MORVEL_PROGRAM_DIR "/pgp\" \"$@\"\n");
    QFile::setPermissions(wrapper, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    int n = 0;
    for (const char *kind : {"", "server"}) {
        SCOPED_TRACE(kind);
        const QString tag = QStringLiteral("A000000%1").arg(++n);
        QFile::remove(work_.file("started"));
        const QByteArray line = windowedSession(tag, wrapper.toUtf8());
        QProcess p;
        p.setProcessEnvironment(windowEnvironment(kind));
        p.setWorkingDirectory(work_.path());
        p.setChildProcessModifier([] { ::setpgid(0, 0); });
        p.start(QStringLiteral(MORVEL_PROGRAM_DIR "/DecWin.pif"), {});
        ASSERT_TRUE(p.waitForStarted());
        p.write(line);
        p.waitForBytesWritten();
        p.closeWriteChannel();
        auto firstPgp = [&] { return work_.read("started").split('\n').value(0).toLongLong(); };
        ASSERT_TRUE(waitUntil([&] { return firstPgp() > 0; }, 20000));
        const qint64 pgp = firstPgp();

        ::kill(-static_cast<pid_t>(p.processId()), SIGTERM);
        ASSERT_TRUE(p.waitForFinished(5000));
        EXPECT_FALSE(processRuns(pgp)) << "the launcher ended before the window's run";
        EXPECT_EQ(processesHolding(("-JI " + work_.file("work/" + tag + ".tmp")).toUtf8()), QStringList{});
        EXPECT_EQ(processesHolding(work_.file(tag).toUtf8()), QStringList{});

        QThread::msleep(3000); // past the time the decrypt would have written
        for (const QString &file : {tag + ".dec", tag + ".RUN", tag + ".TAG", tag + ".WRK", tag + ".END"})
            EXPECT_FALSE(work_.exists(file)) << file.toStdString();
    }
}
