// The page files: byte-exact round trips, pages from an older install,
// failures that keep the old files, and a writer killed part-way.
#include "spawn_child.h"
#include "stats_pages.h"
#include "temp_folder.h"

#include <QDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/wait.h>

using namespace morvel;
using namespace morvel::test;

namespace {
QString name(int page)
{
    return QStringLiteral("stats.zm%1").arg(page);
}
} // namespace

TEST(StatsPages, RoundTripIsByteExact)
{
    TempFolder d;
    StatsPages pages;
    pages[0] = QStringLiteral("Updated: today\r\n\r\nremailer  ####  1:00  99%\r\n");
    pages[2] = QStringLiteral("no line end at the end");
    pages[3] = QStringLiteral("bare\nline\rends\r\n\r\n");
    pages[5] = QStringLiteral("Notes \u00e9\u20ac\u00fc\r\n");
    ASSERT_TRUE(writeStatsPages(d.path(), pages));
    EXPECT_EQ(QDir(d.path()).entryList(QDir::Files).size(), 6);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(d.read(name(i)), pages[i].toUtf8()); // UTF-8, nothing added; empty pages are 0 bytes
    }
    const StatsPagesRead read = readStatsPages(d.path());
    EXPECT_EQ(read.failedPage, -1);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(read.pages[i], pages[i]);
    // Read and written again: the same bytes.
    const QByteArray before = d.read(name(5));
    StatsPages again;
    for (int i = 0; i < 6; ++i)
        again[i] = *read.pages[i];
    ASSERT_TRUE(writeStatsPages(d.path(), again));
    EXPECT_EQ(d.read(name(5)), before);
}

TEST(StatsPages, MissingFilesOlderPagesAndCase)
{
    TempFolder d;
    d.write(QStringLiteral("stats.zm1"), "caf\xe9 \x80\r\n"); // Windows-1252 from an older install
    d.write(QStringLiteral("STATS.ZM4"), "news");
    const StatsPagesRead read = readStatsPages(d.path());
    EXPECT_EQ(read.failedPage, -1);
    EXPECT_FALSE(read.pages[0].has_value());
    EXPECT_EQ(read.pages[1], QStringLiteral("caf\u00e9 \u20ac\r\n"));
    EXPECT_EQ(read.pages[4], QStringLiteral("news"));
    // Written back where it was found.
    StatsPages pages;
    pages[4] = QStringLiteral("fresh");
    ASSERT_TRUE(writeStatsPages(d.path(), pages));
    EXPECT_EQ(d.read(QStringLiteral("STATS.ZM4")), "fresh");
    EXPECT_FALSE(QDir(d.path()).entryList().contains(QStringLiteral("stats.zm4")));
}

TEST(StatsPages, FailuresKeepTheOldFiles)
{
    TempFolder d;
    for (int i = 0; i < 6; ++i)
        d.write(name(i), "old " + QByteArray::number(i));
    // A page file that cannot be read (a folder in its place) ends the reading there.
    QFile::remove(d.file(name(2)));
    d.mkdir(name(2));
    const StatsPagesRead read = readStatsPages(d.path());
    EXPECT_EQ(read.failedPage, 2);
    EXPECT_FALSE(read.error.isEmpty());
    EXPECT_EQ(read.pages[1], QStringLiteral("old 1"));
    EXPECT_FALSE(read.pages[3].has_value());

    // The write stops at the page it cannot write; pages after it are not written.
    StatsPages pages;
    pages.fill(QStringLiteral("new"));
    const StatsPagesWrite written = writeStatsPages(d.path(), pages);
    EXPECT_EQ(written.failedPage, 2);
    EXPECT_FALSE(written.error.isEmpty());
    EXPECT_EQ(d.read(name(1)), "new");
    EXPECT_EQ(d.read(name(3)), "old 3");
    EXPECT_EQ(d.read(name(5)), "old 5");
}

// A writer killed in the middle of its pages leaves each file whole: the old
// one, or the new one for the pages it had finished.
TEST(StatsPages, KilledWriterLeavesEveryPageWhole)
{
    TempFolder d;
    for (int i = 0; i < 6; ++i)
        d.write(name(i), "old page " + QByteArray::number(i) + "\r\n");
    const pid_t pid = spawnChild(STATS_PAGES_WRITER, {d.path().toLocal8Bit(), "stop", "8192"});
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, WUNTRACED), pid);
    ASSERT_TRUE(WIFSTOPPED(status)) << "the writer ended before it stopped mid-way";
    kill(pid, SIGKILL);
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const QByteArray now = d.read(name(i));
        if (i < 3)
            EXPECT_EQ(now, QStringLiteral("new page %1\r\n").arg(i).repeated(10).toUtf8());
        else
            EXPECT_EQ(now, "old page " + QByteArray::number(i) + "\r\n");
    }
    EXPECT_EQ(QDir(d.path()).entryList(QDir::Files).size(), 6); // no half-written leftovers
}
