// The TCP port control against a loopback finger server: the order of its
// events, received bytes cut after each line end with the line ends kept,
// failures as Winsock codes and texts, and refused member writes.
#include "finger_server.h"
#include "sockline.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QStringList>
#include <QTimer>
#include <gtest/gtest.h>

using namespace morvel;
using namespace morvel::test;

namespace {
// Gathers what one Sockline reports. Connected and Disconnected become text lines. DataIn adds
// each piece to one growing byte string and also keeps the piece with its eol flag. ended is set
// by Disconnected, and also by a Connected whose code is nonzero, since a refused connect is
// expected to report nothing more.
struct Recorder {
    QStringList events;
    QByteArray bytes;
    QList<QPair<QByteArray, bool>> pieces;
    bool ended = false;

    // The lambdas capture this with no context object, so each connection lasts as long as s does.
    explicit Recorder(Sockline &s)
    {
        QObject::connect(&s, &Sockline::Connected, [this](int code, const QString &text) {
            events.append(QStringLiteral("Connected %1 %2").arg(code).arg(text));
            if (code != 0)
                ended = true;
        });
        QObject::connect(&s, &Sockline::DataIn, [this](const QByteArray &text, bool eol) {
            bytes += text;
            pieces.append({text, eol});
        });
        QObject::connect(&s, &Sockline::Disconnected, [this](int code, const QString &text) {
            events.append(QStringLiteral("Disconnected %1 %2").arg(code).arg(text));
            ended = true;
        });
    }
    // Runs short nested event loops of 10 ms each, so queued socket signals get delivered, until
    // ended is set or ms passes. A timeout returns quietly and leaves the caller's EXPECTs to show
    // what was missing.
    void waitEnd(int ms = 5000)
    {
        const QDeadlineTimer deadline(ms);
        while (!ended && !deadline.hasExpired()) {
            QEventLoop loop;
            QTimer::singleShot(10, &loop, &QEventLoop::quit);
            loop.exec();
        }
    }
};

// Marks Winsock loaded and picks CR LF as the line end before setting host and port. The setters
// return false when a write is refused, and EXPECT_TRUE records that.
Sockline &ready(Sockline &s, quint16 port)
{
    s.WinsockLoaded = true;
    s.EOL = "\r\n";
    EXPECT_TRUE(s.setRemoteHost(QStringLiteral("127.0.0.1")));
    EXPECT_TRUE(s.setRemotePort(port));
    return s;
}
} // namespace

TEST(Sockline, QueryAndReplyWithLineEndsKept)
{
    FingerServer server;
    // Two CR LF lines and then a tail with no line end, so the last piece must arrive with eol
    // false.
    server.replies["list"] = "line one\r\nline two\r\nno end";
    Sockline s;
    Recorder r(s);
    ready(s, server.port());
    ASSERT_TRUE(s.setIsConnected(true));
    EXPECT_FALSE(s.IsConnected()); // the write only starts the connection
    EXPECT_TRUE(r.events.isEmpty());
    const QDeadlineTimer deadline(5000);
    // Each round blocks for up to 50 ms waiting for events, so the connect can finish without a
    // busy loop.
    while (!s.IsConnected() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    ASSERT_TRUE(s.IsConnected());
    // While connected, a host change is refused with 20102 and a second connect with 20105.
    EXPECT_FALSE(s.setRemoteHost(QStringLiteral("other")));
    EXPECT_EQ(s.ErrorNumber(), 20102);
    EXPECT_FALSE(s.setIsConnected(true));
    EXPECT_EQ(s.ErrorNumber(), 20105);
    // The query ends in a bare LF, yet the server is expected to record only "list".
    ASSERT_TRUE(s.setDataToSend("list\n"));
    r.waitEnd();
    EXPECT_EQ(r.events, (QStringList{"Connected 0 OK", "Disconnected 0 OK"}));
    EXPECT_EQ(r.bytes, "line one\r\nline two\r\nno end");
    // Every piece's eol flag must match whether the piece ends in CR LF. This covers the tail "no
    // end" as well as the full lines.
    for (const auto &[piece, eol] : r.pieces)
        EXPECT_EQ(eol, piece.endsWith("\r\n")) << piece.toStdString();
    // The received bytes are cut right after the first CR LF, and that line end stays in the
    // piece.
    EXPECT_EQ(r.pieces.first(), qMakePair(QByteArray("line one\r\n"), true));
    EXPECT_EQ(server.queries, QList<QByteArray>{"list"});
    EXPECT_FALSE(s.IsConnected());
}

TEST(Sockline, RefusedConnectionAndRefusedWrites)
{
    FingerServer server(FingerServer::Mode::Refuse);
    Sockline s;
    Recorder r(s);
    // Sending before any connection fails with the text of error 10057.
    EXPECT_FALSE(s.setDataToSend("x\n"));
    EXPECT_EQ(s.ErrorDescription(), QStringLiteral("[10057] Socket is not connected."));
    // Return values are ignored here. The outcome is checked through setIsConnected below.
    s.setRemoteHost(QStringLiteral("127.0.0.1"));
    s.setRemotePort(server.port());
    EXPECT_FALSE(s.setIsConnected(true)); // Winsock not loaded
    EXPECT_EQ(s.ErrorNumber(), 10093);
    s.WinsockLoaded = true;
    ASSERT_TRUE(s.setIsConnected(true));
    EXPECT_TRUE(r.events.isEmpty()); // reported from the event loop only
    r.waitEnd();
    // The Connected text holds the numeric code and then the description with the same code in
    // brackets.
    EXPECT_EQ(r.events, QStringList{"Connected 10061 [10061] Connection refused."});
    EXPECT_FALSE(s.InUse());

    const struct {
        const char *host;
        int port, error;
    } bad[] = {{"", 79, 20103}, {"0.0.0.0", 79, 20103}, {"127.0.0.1", 0, 20117}};
    for (const auto &b : bad) {
        s.setRemoteHost(QLatin1String(b.host));
        s.setRemotePort(b.port);
        EXPECT_FALSE(s.setIsConnected(true));
        EXPECT_EQ(s.ErrorNumber(), b.error);
    }
}

TEST(Sockline, ClosingFromThisSideRaisesNothing)
{
    FingerServer server(FingerServer::Mode::Silent);
    Sockline s;
    Recorder r(s);
    ready(s, server.port());
    ASSERT_TRUE(s.setIsConnected(true));
    const QDeadlineTimer deadline(5000);
    while (!s.IsConnected() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    ASSERT_TRUE(s.setDataToSend("x\n"));
    // A close made from this side emits no Disconnected, so waitEnd(300) is expected to run to its
    // deadline.
    ASSERT_TRUE(s.setIsConnected(false));
    r.waitEnd(300);
    EXPECT_EQ(r.events, QStringList{"Connected 0 OK"});
    // After the close, a host change is accepted again, unlike the 20102 refusal while connected
    // in the first test.
    EXPECT_TRUE(s.setRemoteHost(QStringLiteral("elsewhere"))); // free again
}
