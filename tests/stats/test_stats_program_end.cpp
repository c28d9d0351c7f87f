// Ending the program, and closing the Stats Book, while a statistics update
// waits on a server that never answers: stats_ending_child plays the
// program, with the control library and the socket library in its program
// folder as installed, and returns from main. It must end soon, with no
// message box, and, in a sanitizer build, with no report of a bad access,
// undefined behaviour or a leak anywhere on the way out.
#include "temp_folder.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

using namespace morvel::test;

namespace {

struct Run {
    int exitCode = -1;
    bool finished = false;
    QString errors;
};

Run runChild(const QString &mode)
{
    TempFolder folder;
    QFile::copy(QStringLiteral(MORVEL_PROGRAM_DIR "/libwebpull.so"), folder.file(QStringLiteral("libwebpull.so")));
    QFile::copy(QStringLiteral(MORVEL_PROGRAM_DIR "/WSOCK32.DLL"), folder.file(QStringLiteral("WSOCK32.DLL")));
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Leaks are looked for here whatever the rest of the suite is run with.
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=1"));
    env.insert(QStringLiteral("UBSAN_OPTIONS"), QStringLiteral("print_stacktrace=1"));
    child.setProcessEnvironment(env);
    child.start(QStringLiteral(STATS_ENDING_CHILD), {mode, folder.path()});
    Run run;
    // The stalled fetch alone would wait a minute before it gave up.
    run.finished = child.waitForStarted(10000) && child.waitForFinished(40000);
    if (!run.finished) {
        child.kill();
        child.waitForFinished(5000);
    }
    run.exitCode = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
    run.errors = QString::fromLocal8Bit(child.readAllStandardError());
    return run;
}

void expectCleanEnd(const Run &run)
{
    EXPECT_TRUE(run.finished) << run.errors.toStdString();
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    for (const char *report : {"Sanitizer", "runtime error:", "box \""})
        EXPECT_FALSE(run.errors.contains(QLatin1String(report))) << run.errors.toStdString();
}

} // namespace

TEST(StatsProgramEnd, EndingTheProgramDuringAStalledFetch)
{
    expectCleanEnd(runChild(QStringLiteral("quit")));
}

TEST(StatsProgramEnd, ClosingTheStatsBookDuringAStalledFetchThenEnding)
{
    expectCleanEnd(runChild(QStringLiteral("close")));
}
