// The Mixmaster list files: the text taken out of an HTML page, the checks
// on the list and the key ring, and the rotation, also when a write fails or
// the writer is killed part-way.
#include "mix_lists.h"
#include "spawn_child.h"
#include "stats_test_support.h"
#include "writer_child_limit.h"

#include <QDir>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

using namespace morvel;
using namespace morvel::test;

TEST(MixLists, HtmlExtraction)
{
    EXPECT_EQ(extractPreText("<html>...<PRE>\nlist\n</pre>..."), QByteArray("list\n"));
    EXPECT_EQ(extractPreText("plain list\n"), QByteArray("plain list\n"));
    EXPECT_EQ(extractPreText("<pre>\nno end"), std::nullopt);
}

TEST(MixLists, ChecksOnListAndRing)
{
    const QByteArray list = statsFixture("type2.list");
    EXPECT_TRUE(isValidType2List(list));
    EXPECT_TRUE(isValidType2List("\r\n" + QByteArray(list).replace("\n", "\r\n")));
    struct {
        const char *what;
        QByteArray text;
    } badLists[] = {
        {"empty", ""},
        {"blank lines only", "\n\n"},
        {"an error page", statsFixture("http_404.html")},
        {"short key id", "a a@b 0123456789abcdef 2.9 C\n"},
        {"key id not hex", "a a@b 0123456789abcdef0123456789abcdeg 2.9 C\n"},
        {"six fields", "a a@b 0123456789abcdef0123456789abcdef 2.9 C 2026-01-01\n"},
        {"hostile name", "a;b a@b 0123456789abcdef0123456789abcdef 2.9 C\n"},
        {"hostile address", "a x@y(z) 0123456789abcdef0123456789abcdef 2.9 C\n"},
        {"one bad line among good ones", list + "list\n"},
    };
    for (const auto &c : badLists)
        EXPECT_FALSE(isValidType2List(c.text)) << c.what;

    const QByteArray ring = statsFixture("pubring.mix");
    EXPECT_TRUE(isValidMixKeyRing(ring));
    EXPECT_FALSE(isValidMixKeyRing(""));
    EXPECT_FALSE(isValidMixKeyRing(statsFixture("http_404.html")));
    EXPECT_FALSE(isValidMixKeyRing(ring.left(ring.size() - 40))); // cut inside its last key
    EXPECT_FALSE(isValidMixKeyRing("-----Begin Mix Key-----\n-----Begin Mix Key-----\nx\n-----End Mix Key-----\n"));
}

TEST(MixLists, WriteRotatesAndAFailedWriteChangesNothing)
{
    TempFolder d;
    d.write(QStringLiteral("type2.lis"), "old list\r\n");
    d.write(QStringLiteral("pubring.mix"), "old ring\r\n");
    d.write(QStringLiteral("type2.bak"), "older list\r\n");
    ASSERT_TRUE(writeMixFiles(d.path(), "list\n", "ring\n"));
    EXPECT_EQ(d.read(QStringLiteral("type2.lis")), "list\r\n\r\n");
    EXPECT_EQ(d.read(QStringLiteral("pubring.mix")), "ring\r\n\r\n");
    EXPECT_EQ(d.read(QStringLiteral("type2.bak")), "old list\r\n");
    EXPECT_EQ(d.read(QStringLiteral("pubring.bak")), "old ring\r\n");
    EXPECT_EQ(QDir(d.path()).entryList(QDir::Files).size(), 4); // no temporary file left

    // A write that fails part-way (the ring passes the file size limit): nothing changes.
    failWhenAFileWouldPass(64);
    const bool written = bool(writeMixFiles(d.path(), "new\n", QByteArray(100, 'k')));
    limitFileSize(RLIM_INFINITY);
    std::signal(SIGXFSZ, SIG_DFL);
    EXPECT_FALSE(written);
    EXPECT_EQ(QDir(d.path()).entryList(QDir::Files).size(), 4);
    EXPECT_EQ(d.read(QStringLiteral("type2.lis")), "list\r\n\r\n");
    EXPECT_EQ(d.read(QStringLiteral("type2.bak")), "old list\r\n");
}

// A writer killed while it writes leaves a list and a ring that both pass
// their checks: the old pair, nothing half-written in their place.
TEST(MixLists, KilledWriterLeavesAWorkingPair)
{
    TempFolder d;
    d.write(QStringLiteral("type2.lis"), statsFixture("type2.list"));
    d.write(QStringLiteral("pubring.mix"), statsFixture("pubring.mix"));
    const pid_t pid = spawnChild(MIX_LISTS_WRITER, {d.path().toLocal8Bit(), "stop", "8192"});
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, WUNTRACED), pid);
    ASSERT_TRUE(WIFSTOPPED(status));
    kill(pid, SIGKILL);
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_EQ(d.read(QStringLiteral("type2.lis")), statsFixture("type2.list"));
    EXPECT_EQ(d.read(QStringLiteral("pubring.mix")), statsFixture("pubring.mix"));
}
