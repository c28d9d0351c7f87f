// The real launchers and worker, run from a throwaway program folder: each
// mode, the passphrase hand-over, redirection, batch files, and the marker
// that ends every session whatever happened.
#include "dos_run.h"
#include "process_probe.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using morvel::test::ProgramFolder;
using morvel::test::processesHolding;
using morvel::test::processRuns;
using morvel::test::waitUntil;

namespace {

QStringList lines(const QByteArray &bytes)
{
    QStringList out = QString::fromUtf8(bytes).split(u'\n');
    if (!out.isEmpty() && out.last().isEmpty())
        out.removeLast();
    return out;
}

// A display, and the fake terminal's kind ("" runs the window's program
// itself, "server" hands it to a server, "fail" fails).
QProcessEnvironment terminalEnvironment(const char *kind)
{
    QProcessEnvironment env = ProgramFolder::environment();
    env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":99"));
    env.insert(QStringLiteral("MORVEL_FAKE_TERMINAL"), QLatin1String(kind));
    return env;
}

} // namespace

TEST(MrvdosRun, RunsOneProgramWithDosWordsAndNoShell)
{
    ProgramFolder pf;
    const QString odd = QStringLiteral("a b; touch X $(touch Y) -rf");
    ASSERT_EQ(pf.run("MRVMin.pif", "DAAAA0001recorder one \"two words\" \"" + odd.toUtf8() + "\" -z\"x y\""), 0);
    EXPECT_EQ(lines(pf.read("args.out")), (QStringList{"one", "two words", odd, "-zx y"}));
    EXPECT_TRUE(pf.exists("AAAA0001.TAG"));
    EXPECT_FALSE(pf.exists("X"));
    EXPECT_FALSE(pf.exists("Y"));
    EXPECT_FALSE(pf.exists("pass.out"));
}

TEST(MrvdosRun, HandsThePgpPassphraseThroughAPipe)
{
    ProgramFolder pf;
    // Mode d as the DEC.INI and secure-mode commands use it, and D likewise.
    for (const char *mode : {"d", "D"}) {
        QFile::remove(pf.file("pass.out"));
        const QByteArray input = QByteArray(mode) + "AAAA0002pgp +bat +f -z\"my pass phrase\" /w/dec.pgp -o /w/dec.ini";
        ASSERT_EQ(pf.run("MRVMin.pif", input), 0) << mode;
        EXPECT_EQ(lines(pf.read("args.out")), (QStringList{"+bat", "+f", "/w/dec.pgp", "-o", "/w/dec.ini"})) << mode;
        EXPECT_EQ(pf.read("pass.out"), "my pass phrase") << mode;
    }
}

TEST(MrvdosRun, RedirectsOutputInModeD)
{
    ProgramFolder pf;
    ASSERT_EQ(pf.run("MRVMin.pif", "dAAAA0003recorder first > " + pf.file("KeyRing.tmp").toUtf8()), 0);
    ASSERT_EQ(pf.run("MRVMin.pif", "dAAAA0004recorder second >> " + pf.file("KeyRing.tmp").toUtf8()), 0);
    EXPECT_EQ(pf.read("KeyRing.tmp"), "first\nsecond\n");
    // Mode D takes ">" as an argument like any other.
    ASSERT_EQ(pf.run("MRVMin.pif", "DAAAA0005recorder a > b"), 0);
    EXPECT_EQ(lines(pf.read("args.out")), (QStringList{"a", ">", "b"}));
    EXPECT_FALSE(pf.exists("b"));
}

TEST(MrvdosRun, ASymbolicLinkAtARedirectionTargetFailsTheJob)
{
    ProgramFolder pf;
    pf.folder.write("victim.txt", "keep me");
    ASSERT_TRUE(QFile::link(pf.file("victim.txt"), pf.file("planted.tmp")));
    for (const QByteArray sign : {">", ">>"}) {
        EXPECT_NE(pf.run("MRVMin.pif", "dAAAA0006recorder overwritten " + sign + " " + pf.file("planted.tmp").toUtf8()),
                  0)
            << sign.constData();
        EXPECT_EQ(pf.read("victim.txt"), "keep me") << sign.constData();
        EXPECT_FALSE(pf.exists("args.out")) << sign.constData(); // the program never ran
        EXPECT_TRUE(pf.exists("AAAA0006.TAG"));
        QFile::remove(pf.file("AAAA0006.TAG"));
    }
}

TEST(MrvdosRun, RunsABatchFileLineByLine)
{
    ProgramFolder pf;
    const QString work = pf.folder.mkdir("work dir");
    const QString book = pf.folder.write("work dir/TEST.BK", "book");
    const QString part = pf.folder.write("work dir/TEST.1", "part");
    const QString plain = pf.folder.write("work dir/PLAIN.BK_", "plain");
    const QString kept = pf.folder.write("work dir/KEEP.BK0", "kept");
    const QByteArray batch = "@echo off\r\n"
                             "REM Morvel Temporary File - Delete at will\r\n"
                             "if exist \"" + book.toUtf8() + "\" zapfile /3 \"" + book.toUtf8() + "\"\r\n"
                             "if exist \"" + work.toUtf8() + "/TEST.BK_\" zapfile /3 \"" + work.toUtf8() + "/TEST.BK_\"\r\n"
                             "if exist \"" + part.toUtf8() + "\" zapfile /3 \"" + part.toUtf8() + "\"\r\n"
                             "if exist \"" + plain.toUtf8() + "\" del \"" + plain.toUtf8() + "\"\r\n"
                             "if not exist \"" + kept.toUtf8() + "\" del \"" + kept.toUtf8() + "\"\r\n";
    const QString bat = pf.folder.write("work dir/WipeFile.BAT", batch);
    ASSERT_EQ(pf.run("MRVMin.pif", "dAAAA0006\"" + bat.toUtf8() + "\""), 0);
    EXPECT_FALSE(QFile::exists(book));
    EXPECT_FALSE(QFile::exists(part));
    EXPECT_FALSE(QFile::exists(plain));
    EXPECT_TRUE(QFile::exists(kept));
    EXPECT_TRUE(pf.exists("AAAA0006.TAG"));
}

TEST(MrvdosRun, CreatesTheMarkerWhateverHappens)
{
    ProgramFolder pf;
    struct Case {
        const char *launcher;
        QByteArray input;
        QString marker;
    };
    const QList<Case> cases = {
        {"MRVMin.pif", "DBBBB0001no-such-program x", "BBBB0001.TAG"},
        {"MRVMin.pif", "DBBBB0002recorder crash", "BBBB0002.TAG"},
        {"MRVMin.pif", "ZBBBB0003recorder x", "BBBB0003.TAG"},
        {"MRVMin.pif", "DBBBB0004", "BBBB0004.TAG"},
        {"MRVMin.pif", "dBBBB0005recorder >", "BBBB0005.TAG"},
        {"MRVWin.pif", "PBBBB0006recorder windowed", "BBBB0006.TAG"},
        {"MRVMin.000", "DBBBB0007recorder spare\n", "BBBB0007.TAG"},
        {"DecMin.pif", "-MRVX " + pf.path().toUtf8() + "/BBBB0008 -JI " + pf.path().toUtf8() + "/PassFile.tmp",
         "BBBB0008.TAG"},
        {"DecWin.pif", "-MRVX " + pf.path().toUtf8() + "/BBBB0009 -JI /x", "BBBB0009.TAG"},
    };
    pf.copy(pf.file("MRVMin.pif"), "MRVMin.000");
    for (const Case &c : cases) {
        pf.run(c.launcher, c.input);
        EXPECT_TRUE(pf.exists(c.marker)) << c.input.constData();
    }
    EXPECT_EQ(lines(pf.read("args.out")), QStringList{"spare"});
}

TEST(MrvdosRun, RefusesATagThatIsNotAName)
{
    ProgramFolder pf;
    pf.folder.mkdir("sub");
    pf.run("MRVMin.pif", "D../sub/Xrecorder x");
    pf.run("MRVMin.pif", "Dsub/XXXXrecorder x");
    EXPECT_TRUE(QDir(pf.file("sub")).isEmpty());
    EXPECT_FALSE(pf.exists("args.out"));
}

TEST(MrvdosRun, BookModesReportTheMissingBookWorkerAndHideThePassphrase)
{
    ProgramFolder pf;
    const QByteArray secret = "Sesame-7q2 open";
    pf.folder.write("CCCC0001.RUN", "MRV_BOOKRUN\r\n");

    QProcess p;
    p.setWorkingDirectory(QDir::tempPath());
    p.start(pf.file("MRVMin.pif"), {});
    ASSERT_TRUE(p.waitForStarted());
    // The string is written but its end not yet: the launcher and worker
    // are running and hold the passphrase while the test looks around.
    p.write("mCCCC0001" + secret + "\"Nym <nym@example.org>");
    p.waitForBytesWritten();
    EXPECT_EQ(processesHolding(secret), QStringList{});
    p.closeWriteChannel();
    ASSERT_TRUE(p.waitForFinished(30000));

    const QStringList run = QString::fromUtf8(pf.read("CCCC0001.RUN")).split(QStringLiteral("\r\n"));
    ASSERT_GE(run.size(), 4);
    EXPECT_EQ(run[1], QStringLiteral("=============================================Next_Part==="));
    EXPECT_EQ(run[2], QStringLiteral("MRV_BOOKERROR"));
    EXPECT_TRUE(run.join(u'\n').contains(QStringLiteral("book worker is not installed")));
    EXPECT_FALSE(pf.read("CCCC0001.RUN").contains(secret));
    EXPECT_TRUE(pf.exists("CCCC0001.TAG"));

    for (const char *mode : {"M", "n", "N"}) {
        const QString tag = QStringLiteral("CCCC000") + QLatin1String(mode == QByteArray("M") ? "2" : mode == QByteArray("n") ? "3" : "4");
        pf.folder.write(tag + ".RUN", "MRV_BOOKRUN\r\n");
        pf.run(mode == QByteArray("m") || mode == QByteArray("n") ? "MRVMin.pif" : "MRVWin.pif",
               QByteArray(mode) + tag.toUtf8());
        EXPECT_TRUE(pf.read(tag + ".RUN").contains("MRV_BOOKERROR")) << mode;
        EXPECT_TRUE(pf.exists(tag + ".TAG")) << mode;
    }
}

TEST(MrvdosRun, WindowedRunsGoToATerminalWhenThereIsADisplay)
{
    ProgramFolder pf;
    pf.copy(QStringLiteral(FAKE_TERMINAL), QStringLiteral("x-terminal-emulator"));
    struct Case {
        const char *launcher;
        QByteArray input;
        bool inTerminal;
    };
    const QList<Case> cases = {
        {"MRVWin.pif", "DDDDD0001recorder win", true},
        {"MRVMin.pif", "PDDDD0002recorder pmode", true},
        {"MRVMin.pif", "DDDDD0003recorder min", false},
        // A run that carries its passphrase needs no answer and no window.
        {"MRVWin.pif", "DDDDD0004pgp +bat -z\"pw\" f", false},
    };
    for (const Case &c : cases) {
        QFile::remove(pf.file("terminal.out"));
        QFile::remove(pf.file("args.out"));
        ASSERT_EQ(pf.run(c.launcher, c.input, QStringLiteral(":99")), 0) << c.input.constData();
        const QString tag = QString::fromUtf8(c.input.mid(1, 8));
        EXPECT_TRUE(pf.exists(tag + ".TAG")) << c.input.constData();
        EXPECT_FALSE(pf.exists(tag + ".WRK") || pf.exists(tag + ".END")) << c.input.constData();
        EXPECT_TRUE(pf.exists("args.out")) << c.input.constData();
        EXPECT_EQ(pf.exists("terminal.out"), c.inTerminal) << c.input.constData();
        // The window's run gets its string from the worker, never from its arguments.
        EXPECT_FALSE(pf.read("terminal.out").contains("recorder")) << c.input.constData();
        EXPECT_FALSE(pf.read("terminal.out").contains("pw"));
    }
    // Without a display the windowed launcher runs as the minimised one.
    QFile::remove(pf.file("terminal.out"));
    ASSERT_EQ(pf.run("MRVWin.pif", "DDDDD0005recorder nodisplay"), 0);
    EXPECT_FALSE(pf.exists("terminal.out"));
    EXPECT_EQ(lines(pf.read("args.out")), QStringList{"nodisplay"});
}

// Whatever the terminal does, a windowed job runs exactly once: in the
// window, through a terminal server that returns at once, or here when the
// terminal fails without running it.
TEST(MrvdosRun, AWindowedJobRunsOnceWhateverTheTerminalDoes)
{
    ProgramFolder pf;
    pf.copy(QStringLiteral(FAKE_TERMINAL), QStringLiteral("x-terminal-emulator"));
    struct Case {
        const char *kind;
        QByteArray tag;
        bool inWindow;
    };
    const QList<Case> cases = {{"", "EEEE0001", true}, {"server", "EEEE0002", true}, {"fail", "EEEE0003", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        QFile::remove(pf.file("args.out"));
        QFile::remove(pf.file("terminal.out"));
        const ProgramFolder::Launch r = pf.launch("MRVWin.pif", "D" + c.tag + "recorder once", terminalEnvironment(c.kind));
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(lines(pf.read("args.out")), QStringList{"once"});
        EXPECT_TRUE(pf.exists(c.tag + ".TAG"));
        EXPECT_FALSE(pf.exists(c.tag + ".WRK") || pf.exists(c.tag + ".END"));
        EXPECT_TRUE(pf.read("terminal.out").contains("--in-window\n" + c.tag + "\n"));
        // A failed terminal is reported, and the run's own output stays off
        // the program's output.
        EXPECT_EQ(r.err.contains("ended with status 1"), !c.inWindow) << r.err.toStdString();
        if (!c.inWindow) {
            EXPECT_FALSE(r.out.contains("once")) << r.out.toStdString();
        }
    }
}

// The terminal emulator that the machine has, asked for a window without a
// display, fails; the job runs here all the same.
TEST(MrvdosRun, AnInstalledTerminalWithoutAUsableDisplayRunsTheJobHere)
{
    if (QStandardPaths::findExecutable(QStringLiteral("x-terminal-emulator")).isEmpty() &&
        QStandardPaths::findExecutable(QStringLiteral("xterm")).isEmpty())
        GTEST_SKIP() << "no terminal emulator installed";
    ProgramFolder pf;
    QProcessEnvironment env = ProgramFolder::environment();
    env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":65000")); // no such display
    const ProgramFolder::Launch r = pf.launch("MRVWin.pif", "DFFFF0001recorder here", env);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(lines(pf.read("args.out")), QStringList{"here"});
    EXPECT_TRUE(pf.exists("FFFF0001.TAG"));
    EXPECT_TRUE(r.err.contains("no terminal window")) << r.err.toStdString();
}

// Without any terminal a windowed job runs here and what it shows goes
// nowhere; a minimised job's output is where it always was.
TEST(MrvdosRun, AWindowedJobWithoutATerminalKeepsItsOutputToItself)
{
    ProgramFolder pf;
    const ProgramFolder::Launch windowed = pf.launch("MRVWin.pif", "DGGGG0001recorder shown", ProgramFolder::environment());
    ASSERT_EQ(windowed.exitCode, 0);
    EXPECT_EQ(lines(pf.read("args.out")), QStringList{"shown"});
    EXPECT_TRUE(pf.exists("GGGG0001.TAG"));
    EXPECT_FALSE(windowed.out.contains("shown")) << windowed.out.toStdString();
    const ProgramFolder::Launch minimised = pf.launch("MRVMin.pif", "DGGGG0002recorder shown", ProgramFolder::environment());
    EXPECT_TRUE(minimised.out.contains("shown")) << minimised.out.toStdString();
}

// The program stops a session by sending SIGTERM to the launcher's process
// group. The worker passes it on to the window's run, also one that a
// terminal server started, and ends only when that run is gone; the job
// writes nothing later, the session leaves no marker, and the hand-over is
// gone with the worker.
TEST(MrvdosRun, StoppingTheWorkerStopsTheWindowsRunFirst)
{
    ProgramFolder pf;
    pf.copy(QStringLiteral(FAKE_TERMINAL), QStringLiteral("x-terminal-emulator"));
    int n = 0;
    for (const char *kind : {"", "server"}) {
        SCOPED_TRACE(kind);
        const QString tag = QStringLiteral("HHHH000%1").arg(++n);
        QFile::remove(pf.file("args.out"));
        QFile::remove(pf.file("terminal.out"));
        QProcess p;
        p.setProcessEnvironment(terminalEnvironment(kind));
        p.setChildProcessModifier([] { ::setpgid(0, 0); });
        p.start(pf.file("MRVWin.pif"), {});
        ASSERT_TRUE(p.waitForStarted());
        p.write("D" + tag.toUtf8() + "recorder slow 2 late");
        p.waitForBytesWritten();
        p.closeWriteChannel();
        ASSERT_TRUE(waitUntil([&] { return pf.read(tag + ".WRK").trimmed().toLongLong() > 0; }, 10000));
        const qint64 inner = pf.read(tag + ".WRK").trimmed().toLongLong();
        ASSERT_TRUE(processRuns(inner));

        ::kill(-static_cast<pid_t>(p.processId()), SIGTERM);
        ASSERT_TRUE(p.waitForFinished(5000));
        EXPECT_FALSE(processRuns(inner)) << "the worker ended before the window's run";
        EXPECT_FALSE(pf.exists(tag + ".TAG"));
        EXPECT_FALSE(pf.exists(tag + ".WRK") || pf.exists(tag + ".END"));

        // A window's run that starts only now finds nothing to run.
        const QStringList terminalArgs = lines(pf.read("terminal.out"));
        ASSERT_GE(terminalArgs.size(), 2);
        QProcess late;
        late.start(pf.file("mrvdos"), {QStringLiteral("--in-window"), tag, terminalArgs.last()});
        ASSERT_TRUE(late.waitForFinished(5000));
        EXPECT_EQ(late.exitCode(), 1);
        EXPECT_FALSE(pf.exists(tag + ".WRK"));

        QThread::msleep(2500); // past the time the job would have written
        EXPECT_FALSE(pf.exists("args.out"));
    }
}

namespace {

// This process's start time as /proc gives it (field 22 of its stat line).
QString ownStartTime()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 19 ? QString::fromLatin1(fields[19]) : QString();
}

QString inodeOf(int fd)
{
    struct stat st {};
    return ::fstat(fd, &st) == 0 ? QString::number(st.st_ino) : QString();
}

// What is left in a pipe (non-blocking).
QByteArray drain(int fd)
{
    QByteArray out(4096, '\0');
    const ssize_t n = ::read(fd, out.data(), out.size());
    return n > 0 ? out.left(n) : QByteArray();
}

} // namespace

// The window's run takes its string only from the anonymous pipe that its
// launcher made. An argument naming another process's pipe, a named FIFO,
// a process that has ended, or a hand-over that another window's run
// already holds ends with a clear word; the data stays for its own reader
// and the work mark of the run that holds it stays as it was.
TEST(MrvdosRun, TheWindowsRunReadsOnlyTheLaunchersOwnPipe)
{
    ProgramFolder pf;
    const QString self = QString::number(::getpid());
    const QString started = ownStartTime();
    ASSERT_FALSE(started.isEmpty());
    const QByteArray job = "DJJJJ0001recorder taken";

    int anonymous[2];
    ASSERT_EQ(::pipe2(anonymous, O_NONBLOCK | O_CLOEXEC), 0);
    const QString fifo = pf.file("named.fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const int named = ::open(QFile::encodeName(fifo).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(named, 0);
    const QString pipeFd = QString::number(anonymous[0]);
    const QString pipeInode = inodeOf(anonymous[0]);
    const QString wrongStart = QString::number(started.toLongLong() + 1);
    // A launcher that has ended: its id and start time as it had them.
    QProcess ended;
    ended.start(QStringLiteral("true"), {});
    ASSERT_TRUE(ended.waitForStarted());
    const QString endedPid = QString::number(ended.processId());
    ASSERT_TRUE(ended.waitForFinished(5000));
    const QString whole = self + ":" + pipeFd + ":" + pipeInode + ":" + started;
    // The mark of a window's run that works (this process stands for it).
    const QByteArray otherRunsMark = self.toUtf8() + "\n";

    struct Case {
        const char *what;
        int readEnd, writeEnd;
        QString argument;
        QByteArray mark; // the work mark that is there before, if any
        QString says;
    } cases[] = {
        {"pid and descriptor only", anonymous[0], anonymous[1], self + ":" + pipeFd, {}, "is not a hand-over"},
        {"another pipe's inode", anonymous[0], anonymous[1], self + ":" + pipeFd + ":" + inodeOf(named) + ":" + started,
         otherRunsMark, "is not the hand-over pipe"},
        {"another start time", anonymous[0], anonymous[1], self + ":" + pipeFd + ":" + pipeInode + ":" + wrongStart,
         otherRunsMark, "no process " + self + " started at " + wrongStart},
        {"a named FIFO", named, named, self + ":" + QString::number(named) + ":" + inodeOf(named) + ":" + started, {},
         "is not the hand-over pipe"},
        {"a process that has ended", anonymous[0], anonymous[1],
         endedPid + ":" + pipeFd + ":" + pipeInode + ":" + started, otherRunsMark,
         "no process " + endedPid + " runs to hold a hand-over"},
        {"a hand-over another window's run holds", anonymous[0], anonymous[1], whole, otherRunsMark,
         "process " + self + " already runs "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(pf.file("JJJJ0001.WRK"));
        if (!c.mark.isEmpty())
            pf.write("JJJJ0001.WRK", c.mark);
        ASSERT_EQ(::write(c.writeEnd, job.constData(), job.size()), job.size());
        QProcess inner;
        inner.start(pf.file("mrvdos"), {QStringLiteral("--in-window"), QStringLiteral("JJJJ0001"), c.argument});
        inner.closeWriteChannel();
        ASSERT_TRUE(inner.waitForFinished(5000));
        EXPECT_EQ(inner.exitCode(), 1);
        const QString said = QString::fromUtf8(inner.readAllStandardError());
        EXPECT_TRUE(said.startsWith("mrvdos: ") && said.contains(c.says)) << said.toStdString();
        if (c.mark.isEmpty())
            EXPECT_FALSE(pf.exists("JJJJ0001.WRK"));
        else
            EXPECT_EQ(pf.read("JJJJ0001.WRK"), c.mark) << "the other run's mark is left alone";
        EXPECT_FALSE(pf.exists("args.out")) << "nothing was run";
        EXPECT_EQ(drain(c.readEnd).toStdString(), job.toStdString()) << "the data is still there for its reader";
    }
    QFile::remove(pf.file("JJJJ0001.WRK"));

    // The same pipe named whole, as its launcher names it, is taken and run.
    ASSERT_EQ(::write(anonymous[1], job.constData(), job.size()), job.size());
    ::close(anonymous[1]);
    QProcess inner;
    inner.start(pf.file("mrvdos"), {QStringLiteral("--in-window"), QStringLiteral("JJJJ0001"), whole});
    inner.closeWriteChannel();
    ASSERT_TRUE(inner.waitForFinished(5000));
    EXPECT_EQ(inner.exitCode(), 0) << inner.readAllStandardError().toStdString();
    EXPECT_EQ(lines(pf.read("args.out")), QStringList{"taken"});
    EXPECT_TRUE(drain(anonymous[0]).isEmpty());
    ::close(anonymous[0]);
    ::close(named);
}
