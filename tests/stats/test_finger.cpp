// Finger fetches against a loopback finger server: what arrives in the
// receive buffer for each way a server behaves, the source forms, the 1 MB
// cap, waiting without spinning, and the Finger menu of the window.
#include "finger_server.h"
#include "frm_stats.h"
#include "stats_test_support.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>
#include <time.h>

using namespace morvel;
using namespace morvel::test;

namespace {
using Mode = FingerServer::Mode;

double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

class FingerTest : public StatsTest {};
} // namespace

TEST_F(FingerTest, WhatArrivesForEachServer)
{
    const QByteArray reply = statsFixture("finger_remailer_list.txt");
    ASSERT_TRUE(reply.contains("\r\n"));
    const QByteArray half = reply.left(reply.size() / 2);
    const struct {
        const char *name;
        Mode mode;
        const char *box; // expected message box, or null
        QByteArray received;
        bool slow;       // lasts until the deadline
    } cases[] = {
        {"answers", Mode::Answer, nullptr, reply, false},
        {"refuses", Mode::Refuse, "Connection failed: [10061] Connection refused.", {}, false},
        {"never accepts", Mode::NoAccept, "Connection timed out.", {}, true},
        {"silent", Mode::Silent, nullptr, {}, true},
        {"silent after part", Mode::Part, nullptr, half, true},
        {"closes mid-reply", Mode::Cut, nullptr, half, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FingerServer server(c.mode);
        server.replies["remailer-list"] = reply;
        StatsFetch::setFingerPort(server.port());
        if (c.box)
            scriptedDialogs().expectMsgBox(QLatin1String(c.box), vbOK);
        StatsFetch fetch;
        QElapsedTimer took;
        took.start();
        fetch.FetchFinger(QStringLiteral("remailer-list@127.0.0.1"));
        EXPECT_EQ(fetch.ReceiveBuffer, c.received);
        EXPECT_FALSE(fetch.ReplyCut);
        EXPECT_EQ(took.elapsed() >= 1400, c.slow) << took.elapsed();
        if (c.box) {
            EXPECT_EQ(scriptedDialogs().last().title, QStringLiteral("Finger Error"));
            EXPECT_EQ(scriptedDialogs().last().style, vbCritical);
        }
        scriptedDialogs().verifyAndReset();
    }
}

TEST_F(FingerTest, SourceForms)
{
    FingerServer server;
    StatsFetch::setFingerPort(server.port());
    StatsFetch fetch;
    const struct {
        const char *source, *query, *host;
    } cases[] = {
        {"finger:  remailer-list@127.0.0.1 ", "remailer-list", "127.0.0.1"},
        {"a@b@127.0.0.1", "a@b", "127.0.0.1"},
        {"finger:127.0.0.1", "", "127.0.0.1"},        // bare host: an empty query
        {"list@localhost", "list", "127.0.0.1"},      // the host after "@" is looked up
        {"localhost", "", "localhost"},               // a bare host is not
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.source);
        server.queries.clear();
        fetch.FetchFinger(QLatin1String(c.source));
        EXPECT_EQ(server.queries, QList<QByteArray>{c.query});
        EXPECT_EQ(fetch.FingerHost, QLatin1String(c.host));
        EXPECT_EQ(fetch.ReceiveBuffer, server.unknownReply);
    }
    // No host at all: the control refuses, reported with a CR alone before the reason.
    scriptedDialogs().expectMsgBox(
        QStringLiteral("A finger error has occurred.\rThe RemoteHost address is invalid (0.0.0.0)."), vbOK);
    fetch.FetchFinger(QStringLiteral("finger:   "));
    EXPECT_EQ(scriptedDialogs().last().text,
              QStringLiteral("A finger error has occurred.\rThe RemoteHost address is invalid (0.0.0.0)."));
    EXPECT_FALSE(fetch.Sockline1.InUse());
}

TEST_F(FingerTest, EndlessReplyIsCutAtOneMegabyte)
{
    FingerServer server(Mode::Endless);
    server.replies["x"] = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcd\r\n";
    StatsFetch::setFingerPort(server.port());
    StatsFetch::setFingerWaitMs(20000);
    StatsFetch fetch;
    fetch.FetchFinger(QStringLiteral("x@127.0.0.1"));
    EXPECT_EQ(fetch.ReceiveBuffer.size(), 1048576);
    EXPECT_TRUE(fetch.ReceiveBuffer.startsWith(server.replies["x"]));
    EXPECT_TRUE(fetch.ReplyCut);
    EXPECT_FALSE(fetch.Sockline1.InUse());
    EXPECT_TRUE(runUntil([&] { return server.peerClosed; }));

    // Through the window: the Info page takes its 30,000 characters and the
    // window is free again.
    server.peerClosed = false;
    frmStats w;
    scriptedDialogs().expectInputBox(QStringLiteral("Finger Address"), QStringLiteral("x@127.0.0.1"));
    w.mnuFinger_Click();
    EXPECT_TRUE(w.fetch.ReplyCut);
    EXPECT_EQ(w.txtStats[2]->Text().size(), 30000);
    EXPECT_TRUE(w.txtStats[2]->Text().startsWith(QStringLiteral("Finger: x@127.0.0.1\r\n\r\n0123456789abcdef")));
    EXPECT_TRUE(w.cmdUpdate->isEnabled());
    EXPECT_TRUE(w.mnuFinger->isEnabled());
    EXPECT_EQ(w.barStat->currentMessage(), QStringLiteral("Finger done."));
    EXPECT_TRUE(runUntil([&] { return server.peerClosed; }));
}

TEST_F(FingerTest, AReplyStillOpenWhenTheWaitEndsIsClosedAndItsRestReachesNoLaterFetch)
{
    const QByteArray reply = "first half of the reply\r\nsecond half, sent late\r\n";
    FingerServer late(Mode::Later);
    late.replies["x"] = reply;
    late.laterMs = 450;
    StatsFetch::setFingerWaitMs(300);
    StatsFetch::setFingerPort(late.port());
    StatsFetch fetch;
    fetch.FetchFinger(QStringLiteral("x@127.0.0.1"));
    EXPECT_EQ(fetch.ReceiveBuffer, reply.left(reply.size() / 2));
    EXPECT_FALSE(fetch.Sockline1.InUse());
    EXPECT_TRUE(runUntil([&] { return late.peerClosed; }));

    // The next fetch waits while the late half would come: it holds nothing
    // of it.
    FingerServer silent(Mode::Silent);
    StatsFetch::setFingerPort(silent.port());
    fetch.FetchFinger(QStringLiteral("y@127.0.0.1"));
    EXPECT_EQ(fetch.ReceiveBuffer, QByteArray());
    EXPECT_EQ(silent.queries, QList<QByteArray>{"y"});
}

TEST_F(FingerTest, ASilentServerCostsLittleProcessorTime)
{
    FingerServer server(Mode::Silent);
    StatsFetch::setFingerPort(server.port());
    StatsFetch::setFingerWaitMs(3000);
    StatsFetch fetch;
    const double before = cpuSeconds();
    QElapsedTimer took;
    took.start();
    fetch.FetchFinger(QStringLiteral("x@127.0.0.1"));
    const double used = cpuSeconds() - before;
    EXPECT_GE(took.elapsed(), 2900);
    EXPECT_LT(used, 0.3) << "spent " << used << " s of processor time in a 3 s wait";
}

TEST_F(FingerTest, FingerMenu)
{
    FingerServer server;
    const QByteArray reply = statsFixture("finger_remailer_list.txt");
    server.replies["remailer-list"] = reply;
    server.replies["two"] = "second\r\n";
    StatsFetch::setFingerPort(server.port());
    frmStats w;
    w.txtStats[2]->setText(QStringLiteral("old info"));

    // Cancel, or only blanks: nothing is fetched, nothing changes.
    scriptedDialogs().expectInputBox(QStringLiteral("Enter address to finger:"), std::nullopt);
    w.mnuFinger_Click();
    scriptedDialogs().expectInputBox(QStringLiteral("Finger Address"), QStringLiteral("   "));
    w.mnuFinger_Click();
    EXPECT_TRUE(server.queries.isEmpty());
    EXPECT_EQ(w.txtStats[2]->Text(), QStringLiteral("old info"));
    EXPECT_TRUE(w.LastFingerAddress.isEmpty());

    scriptedDialogs().expectInputBox(QStringLiteral("Finger Address"), QStringLiteral("remailer-list@127.0.0.1"));
    w.mnuFinger_Click();
    const ShownBox prompt = scriptedDialogs().last();
    EXPECT_EQ(prompt.text,
              QStringLiteral("Enter address to finger:\r\r(Note: Finger response is added to the Info page.)"));
    EXPECT_TRUE(prompt.defaultText.isEmpty());
    const QString first = QStringLiteral("Finger: remailer-list@127.0.0.1\r\n\r\n") + QString::fromLatin1(reply) +
                          QStringLiteral("\r\n\r\n\r\nold info");
    EXPECT_EQ(w.txtStats[2]->Text(), first); // byte for byte: no CR doubled, none lost
    EXPECT_EQ(w.Tab(), 2);
    EXPECT_EQ(w.barStat->currentMessage(), QStringLiteral("Finger done."));
    EXPECT_TRUE(w.cmdUpdate->isEnabled());
    EXPECT_TRUE(w.fetch.ReceiveBuffer.isEmpty());

    // The last address is offered; the newer reply goes on top.
    scriptedDialogs().expectInputBox(QStringLiteral("Finger Address"), QStringLiteral("two@127.0.0.1"));
    w.mnuFinger_Click();
    EXPECT_EQ(scriptedDialogs().last().defaultText, QStringLiteral("remailer-list@127.0.0.1"));
    EXPECT_EQ(w.txtStats[2]->Text(), QStringLiteral("Finger: two@127.0.0.1\r\n\r\nsecond\r\n\r\n\r\n\r\n") + first);
    EXPECT_EQ(w.LastFingerAddress, QStringLiteral("two@127.0.0.1"));

    // A full page loses its oldest end.
    w.txtStats[2]->setText(QString(29990, u'o'));
    scriptedDialogs().expectInputBox(QStringLiteral("Finger Address"), QStringLiteral("two@127.0.0.1"));
    w.mnuFinger_Click();
    EXPECT_EQ(w.txtStats[2]->Text().size(), 30000);
    EXPECT_TRUE(w.txtStats[2]->Text().startsWith(QStringLiteral("Finger: two@127.0.0.1\r\n\r\nsecond\r\n")));

    // A refused finger still adds its header, with nothing under it.
    FingerServer refusing(Mode::Refuse);
    StatsFetch::setFingerPort(refusing.port());
    w.txtStats[2]->setText(QString());
    scriptedDialogs().expectInputBox(QStringLiteral("Finger Address"), QStringLiteral("x@127.0.0.1"));
    scriptedDialogs().expectMsgBox(QStringLiteral("Connection failed: "), vbOK);
    w.mnuFinger_Click();
    EXPECT_EQ(w.txtStats[2]->Text(), QStringLiteral("Finger: x@127.0.0.1\r\n\r\n\r\n\r\n\r\n"));
}
