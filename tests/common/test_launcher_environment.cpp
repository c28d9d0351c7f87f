// What every launcher start gets in its environment: the settings of the
// program's Autoexec.BAT and, while the PGP clock is shifted, PGPFAKETIME.
// The shift checked end to end: a signature made through a real session
// carries a creation time 3 to 13 hours away, and the machine's clock is
// never touched.
#include "autoexec_file.h"
#include "clock.h"
#include "clock_shift.h"
#include "dos_session.h"
#include "gpg_home.h"
#include "launcher_environment.h"
#include "marker_waiter.h"
#include "recording_desktop.h"
#include "scripted_dialogs.h"
#include "shared_state.h"
#include "temp_folder.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QThread>
#include <ctime>
#include <sys/stat.h>

using namespace morvel;
using namespace morvel::test;

// Setting names match in any letter case and with spaces around the name or value, a later line
// replaces an earlier value, a trailing redirection such as "> NUL" is dropped, and REM lines are
// skipped. PATHEXT is not taken as PATH.
TEST(AutoexecValues, ReadsTheSettingsAndPathFolders)
{
    const AutoexecValues v = readAutoexecValues({
        "@ECHO OFF",
        "SET TZ=PST8PDT",
        "set tz=EST5EDT > NUL",            // a later line wins; the redirection is not the value
        "  Set PgpPath = /opt/pgp  ",
        "SET PATH=%PATH%;/opt/pgp;/opt/mix",
        "path /usr/local/bin;relative;/bad:folder;C:\\DOS",
        "SET PATHEXT=/not/a/path",
        "SET MIXPATH=/opt/mix",
        "REM SET PGPPATH=/nowhere",
    });
    EXPECT_EQ(v.timeZone, QStringLiteral("EST5EDT"));
    EXPECT_EQ(v.pgpPath, QStringLiteral("/opt/pgp"));
    EXPECT_EQ(v.mixPath, QStringLiteral("/opt/mix"));
    // Both the SET PATH line and the bare PATH command add folders, in file order. "%PATH%",
    // relative entries, entries with a colon and DOS drive paths are left out. An empty file gives
    // no folders.
    EXPECT_EQ(v.pathFolders, (QStringList{"/opt/pgp", "/opt/mix", "/usr/local/bin"}));
    EXPECT_EQ(readAutoexecValues({}).pathFolders, QStringList());
}

namespace {

// Each test starts from reset shared state, with ProgramDir set to a fresh temporary folder and
// "now" fixed at 2000000000 seconds, so PGPFAKETIME values can be checked exactly.
class LauncherEnvironment : public DialogTest {
protected:
    void SetUp() override
    {
        resetSharedState();
        shared().ProgramDir = prog.path();
        setFixedNow(QDateTime::fromSecsSinceEpoch(2000000000));
    }
    void TearDown() override
    {
        // Clearing the desktop matters because tests point it at a RecordingDesktop on their own
        // stack, which is gone once the test returns.
        setFixedNow({});
        setDesktop(nullptr);
        DialogTest::TearDown();
    }
    TempFolder prog;
};

} // namespace

TEST_F(LauncherEnvironment, StartupFileAndClockShiftReachEveryLauncherStart)
{
    // With no AUTOEXEC.BAT and no clock shift, nothing is added.
    EXPECT_EQ(launcherEnvironment(), QStringList());
    prog.write("AUTOEXEC.BAT", "SET PGPPATH=/p\r\nSET TZ=GMT0BST\r\nSET PATH=%PATH%;/extra\r\n");
    // The process PATH is set to a known value because "%PATH%" in the file expands to it.
    // "%PATH%;/extra" then becomes "/usr/bin:/bin:/extra", with ';' turned into ':'.
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", "/usr/bin:/bin");

    ClockShift(0); // not shifted: nothing to end
    EXPECT_FALSE(shared().ClockShiftState.Shifted);
    ClockShift(1);
    const qint64 offset = *clockShiftSeconds();
    // The drawn offset may have either sign and is at least 3 and at most 13 hours.
    EXPECT_GE(std::abs(offset), 3 * 3600);
    EXPECT_LE(std::abs(offset), 13 * 3600);
    // A second shift 100 seconds later keeps both the first offset and the real time recorded at
    // the first shift.
    setFixedNow(QDateTime::fromSecsSinceEpoch(2000000100));
    ClockShift(1); // nested: the first shift holds
    EXPECT_EQ(*clockShiftSeconds(), offset);
    EXPECT_EQ(shared().ClockShiftState.RealTime, QDateTime::fromSecsSinceEpoch(2000000000));

    RecordingDesktop desk;
    setDesktop(&desk);
    ASSERT_TRUE(startDOSProgram(MinimizedPif, u'D', QStringLiteral("AAAA0001"), QStringLiteral("pgp -kv")));
    ASSERT_EQ(desk.started.size(), 1);
    // The Autoexec settings come first, in file order, then PGPFAKETIME. It is the current fixed
    // time plus the offset, not the recorded real time: an offset of -36000 gives 2000000100 -
    // 36000 = 1999964100.
    EXPECT_EQ(desk.started[0].environment,
              (QStringList{"PGPPATH=/p", "TZ=GMT0BST", "PATH=/usr/bin:/bin:/extra",
                           "PGPFAKETIME=" + QString::number(2000000100 + offset)}));
    qputenv("PATH", path);

    // Once the shift has ended there is no offset, and the next start gets no PGPFAKETIME.
    ClockShift(0);
    EXPECT_FALSE(clockShiftSeconds());
    startDOSProgram(MinimizedPif, u'D', QStringLiteral("AAAA0002"), QStringLiteral("pgp -kv"));
    EXPECT_EQ(desk.started[1].environment.filter(QStringLiteral("PGPFAKETIME")), QStringList());

    // Both signs turn up over many draws.
    bool forwards = false, backwards = false;
    // The loop stops as soon as both signs have been seen, and makes at most 200 draws.
    for (int i = 0; i < 200 && !(forwards && backwards); ++i) {
        ClockShift(1);
        (*clockShiftSeconds() > 0 ? forwards : backwards) = true;
        ClockShift(0);
    }
    EXPECT_TRUE(forwards && backwards);
}

namespace {

// Wall-clock seconds minus monotonic seconds. This stays fixed unless the machine's clock is set,
// and whole-second truncation allows a 1-second wobble.
qint64 realMinusMonotonic()
{
    timespec real{}, mono{};
    clock_gettime(CLOCK_REALTIME, &real);
    clock_gettime(CLOCK_MONOTONIC, &mono);
    return qint64(real.tv_sec) - qint64(mono.tv_sec);
}

} // namespace

TEST(ClockShiftEndToEnd, SignaturesCarryTheShiftedTimeAndTheMachineClockStays)
{
    ::umask(077);
    resetSharedState();
    TempFolder prog;
    GpgHome home(QStringLiteral("shift"));
    // Made two days ago, so a clock shifted backwards still finds the key valid.
    const QByteArray twoDaysAgo =
        QDateTime::currentDateTimeUtc().addDays(-2).toString(QStringLiteral("yyyyMMddTHHmmss")).toLatin1();
    ASSERT_EQ(home.makeKeys(keyParams({.name = QStringLiteral("Shift Test"), .creationDate = twoDaysAgo})).exitCode, 0);
    // Copying the permissions as well keeps the worker and pgp executable in the temporary program
    // folder.
    for (const char *name : {"MRVMin.pif", "mrvdos", "pgp"}) {
        const QString from = QStringLiteral(MORVEL_PROGRAM_DIR "/") + name;
        QFile::copy(from, prog.file(name));
        QFile::setPermissions(prog.file(name), QFile::permissions(from));
    }
    qputenv("GNUPGHOME", home.path().toUtf8());
    // Clearing PGPFAKETIME means only the clock shift can supply a fake time to pgp.
    for (const char *name : {"PGPPATH", "PGPFAKETIME", "DISPLAY"})
        qunsetenv(name);
    shared().ProgramDir = prog.path();
    setDesktop(nullptr);
    MarkerWaiter waiter;
    setDOSSessionWaiter(&waiter);

    // The signature's creation time, in seconds since 1970.
    auto signedAt = [&](const QString &name) -> qint64 {
        prog.write(name, "text\n");
        DOSSessionRequest r;
        r.command = QStringLiteral("pgp +bat -sa ") + prog.file(name) + QStringLiteral(" -o ") + prog.file(name + ".asc");
        EXPECT_EQ(RunDOSSession(r), DOSSessionOutcome::Finished);
        const ProgramRun packets = home.run({"--list-packets", prog.file(name + ".asc")});
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("signature packet.*\\n.*created (\\d+)")).match(QString::fromUtf8(packets.out));
        EXPECT_TRUE(m.hasMatch()) << packets.out.toStdString() << packets.err.toStdString();
        return m.captured(1).toLongLong();
    };

    const qint64 before = realMinusMonotonic();
    ClockShift(1);
    const qint64 shiftedDiff = signedAt(QStringLiteral("a.txt")) - QDateTime::currentSecsSinceEpoch();
    // The 60 seconds of slack cover the time the session takes to run.
    EXPECT_GE(std::abs(shiftedDiff), 3 * 3600 - 60);
    EXPECT_LE(std::abs(shiftedDiff), 13 * 3600 + 60);
    // The signature time matches the offset that was drawn.
    EXPECT_LE(std::abs(shiftedDiff - *clockShiftSeconds()), 60);
    EXPECT_LE(std::abs(realMinusMonotonic() - before), 1);
    ClockShift(0);
    EXPECT_LE(std::abs(signedAt(QStringLiteral("b.txt")) - QDateTime::currentSecsSinceEpoch()), 60);
    EXPECT_LE(std::abs(realMinusMonotonic() - before), 1);
    // The waiter is local to this test, so the session code must not keep a pointer to it.
    setDOSSessionWaiter(nullptr);
}
