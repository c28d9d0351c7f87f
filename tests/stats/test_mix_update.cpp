// The Mixmaster list and key ring update through the window: from local
// files and over finger, the backups, the book windows told; and what leaves
// all four files as they were.
#include "finger_server.h"
#include "frm_stats.h"
#include "linked_windows_double.h"
#include "stats_test_support.h"

#include <gtest/gtest.h>

using namespace morvel;
using namespace morvel::test;

namespace {
// Takes its argument by value, so the caller's array is untouched, and turns every LF into CR LF:
// "a\nb\n" becomes "a\r\nb\r\n". An LF already after a CR would gain a second CR, so it suits only
// the LF-only fixtures it is given here.
QByteArray crlf(QByteArray text)
{
    return text.replace("\n", "\r\n");
}

// Each test starts with all four Mixmaster files present, each holding "old <name>". That way
// expectUnchanged, and the backup checks, can tell whether a file was rewritten.
class MixUpdateTest : public StatsTest {
protected:
    void SetUp() override
    {
        StatsTest::SetUp();
        SharedState &s = shared();
        s.BookPaths[1] = QStringLiteral("/books/two.bk");
        // The Mixmaster path setting points at the fresh "mix" folder, so every update in these
        // tests writes inside the temporary folder.
        s.Settings[SetMixmasterPath] = folder.mkdir(QStringLiteral("mix"));
        for (const char *name : {"type2.lis", "pubring.mix", "type2.bak", "pubring.bak"})
            folder.write(QStringLiteral("mix/") + QLatin1String(name), QByteArray("old ") + name);
        w = std::make_unique<frmStats>();
    }
    void TearDown() override
    {
        // The window goes first, the reverse of SetUp, so it is destroyed while the shared state
        // the base class tears down still exists.
        w.reset();
        StatsTest::TearDown();
    }
    QByteArray mixFile(const char *name) const { return folder.read(QStringLiteral("mix/") + QLatin1String(name)); }
    // Compares each of the four files with the "old <name>" text from SetUp; the streamed name
    // tells which file changed.
    void expectUnchanged() const
    {
        for (const char *name : {"type2.lis", "pubring.mix", "type2.bak", "pubring.bak"})
            EXPECT_EQ(mixFile(name), QByteArray("old ") + name) << name;
    }

    std::unique_ptr<frmStats> w;
    // A double for book window 1; its channelLog counts the notices an update sends to the book
    // windows.
    LinkedWindowDoubles windows{{WindowKind::MessageBook1, QStringLiteral("book1")}};
};
} // namespace

TEST_F(MixUpdateTest, FromLocalFilesAndFinger)
{
    SharedState &s = shared();
    // Settings 13 and 14 are the list and ring sources. The list comes from an HTML page, and only
    // its pre text is written. Both files gain CR LF line ends plus one extra CR LF at the end.
    s.Settings[13] = folder.write(QStringLiteral("type2.list.html"), statsFixture("type2.list.html"));
    s.Settings[14] = folder.write(QStringLiteral("ring.txt"), statsFixture("pubring.mix"));
    w->mnuUpdateMix_Click();
    EXPECT_EQ(mixFile("type2.lis"), crlf(statsFixture("type2.list")) + "\r\n");
    EXPECT_EQ(mixFile("pubring.mix"), crlf(statsFixture("pubring.mix")) + "\r\n");
    // The backups hold exactly what the main files held before the update.
    EXPECT_EQ(mixFile("type2.bak"), "old type2.lis");
    EXPECT_EQ(mixFile("pubring.bak"), "old pubring.mix");
    EXPECT_EQ(w->barStat->currentMessage(), QStringLiteral("Mixmaster files updated."));
    // One successful update gives one log entry in the book window.
    EXPECT_EQ(windows[WindowKind::MessageBook1].channelLog.size(), 1);
    EXPECT_TRUE(w->mnuUpdateMix->isEnabled());

    // Over finger, with CR LF: the same files; the previous ones become the backups.
    const QByteArray first = mixFile("type2.lis");
    FingerServer server;
    server.replies["type2"] = crlf(statsFixture("type2.list"));
    server.replies["ring"] = crlf(statsFixture("pubring.mix"));
    StatsFetch::setFingerPort(server.port());
    s.Settings[13] = QStringLiteral("type2@127.0.0.1");
    s.Settings[14] = QStringLiteral("finger:ring@127.0.0.1");
    w->mnuUpdateMix_Click();
    // The list is fetched before the ring, each once.
    EXPECT_EQ(server.queries, (QList<QByteArray>{"type2", "ring"}));
    EXPECT_EQ(mixFile("type2.lis"), first);
    EXPECT_EQ(mixFile("type2.bak"), first);
    EXPECT_EQ(mixFile("pubring.mix"), crlf(statsFixture("pubring.mix")) + "\r\n");
    EXPECT_EQ(windows[WindowKind::MessageBook1].channelLog.size(), 2);
}

TEST_F(MixUpdateTest, WhatChangesNothing)
{
    SharedState &s = shared();
    const QByteArray ring = statsFixture("pubring.mix");
    QByteArray longRing = ring;
    // Repeats the ring until it passes 100000 bytes, longer than the ring limit the "a ring longer
    // than its limit" case relies on.
    while (longRing.size() <= 100000)
        longRing += ring;
    const QString list = folder.write(QStringLiteral("list.txt"), statsFixture("type2.list"));
    struct Case {
        const char *what;
        QString listSource;
        QByteArray ringBytes;
        const char *box;    // a box expected, if any
        const char *status; // the status bar at the end, if no box
    } cases[] = {
        {"an error page as the list", folder.write(QStringLiteral("e.html"), statsFixture("http_404.html")), ring,
         nullptr, "Error: Parse error"},
        {"an error page as the ring", list, statsFixture("http_404.html"), nullptr, "Error: Parse error"},
        {"a ring cut inside a key", list, ring.left(ring.size() - 30), nullptr, "Error: Parse error"},
        {"a ring longer than its limit", list, longRing, nullptr, "Error: Parse error"},
        {"an empty ring", list, "", nullptr, "Error: Unknown download failure - try again"},
        {"a missing list file", QStringLiteral("/nowhere/type2.list"), ring, nullptr,
         "Error: Unknown download failure - try again"},
        {"HTML without its end", folder.write(QStringLiteral("h.html"), "<pre>\n" + statsFixture("type2.list")),
         ring, "Type2.list download was not successfully converted from HTML format.\r\nMixmaster files not updated.",
         nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        s.Settings[13] = c.listSource;
        // Each case rewrites ring.txt, so the ring source path stays the same and only its bytes
        // change.
        s.Settings[14] = folder.write(QStringLiteral("ring.txt"), c.ringBytes);
        // Only the unterminated-HTML case expects a box; the status line is checked only in cases
        // without one.
        if (c.box)
            scriptedDialogs().expectMsgBox(QLatin1String(c.box), vbOK);
        w->mnuUpdateMix_Click();
        // Verifies the scripted boxes before checking the files, so a missing or extra box is
        // reported under this case's trace.
        scriptedDialogs().verifyAndReset();
        expectUnchanged();
        if (c.status) {
            EXPECT_EQ(w->barStat->currentMessage(), QLatin1String(c.status));
        }
        EXPECT_TRUE(windows[WindowKind::MessageBook1].channelLog.isEmpty());
        // After a failure the update button is enabled again, as after a success.
        EXPECT_TRUE(w->cmdUpdate->isEnabled());
    }

    // A ring with "<pre>" from a source whose name is no HTML page is
    // written as fetched, tags included.
    s.Settings[13] = list;
    s.Settings[14] = folder.write(QStringLiteral("ring.txt"), "<pre>\n" + ring + "</pre>\n");
    w->mnuUpdateMix_Click();
    // Plain content is written the same way: LF becomes CR LF, with one extra CR LF at the end.
    EXPECT_EQ(mixFile("pubring.mix"), crlf("<pre>\n" + ring + "</pre>\n") + "\r\n");

    // Clearing only the ring source is enough to bring up the configuration box.
    s.Settings[14].clear();
    scriptedDialogs().expectMsgBox(QStringLiteral("You must configure Mix URLs and Mix Path in Global Settings"), vbOK);
    w->mnuUpdateMix_Click();
}
