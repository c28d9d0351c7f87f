// The POP3 client control against a private dovecot (STLS and implicit TLS
// with a test CA) and against the scripted server for its failures.
#include "dovecot_server.h"
#include "pop_client.h"
#include "pop_reply.h"
#include "scripted_pop_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>
#include <optional>

using namespace morvel;
using namespace morvel::test;

namespace {

struct ErrorLog {
    QList<int> codes;
    QStringList texts;
    void attach(PopClient &c)
    {
        QObject::connect(&c, &PopClient::LastError, &c, [this](int code, const QString &text, int) {
            codes.append(code);
            texts.append(text);
        });
    }
};

// yield: the events are handled after each piece, as a window does, so
// that the server may send faster than the pieces are taken.
QByteArray readAllData(PopClient &c, QList<int> *pieceSizes = nullptr, bool yield = false)
{
    QByteArray all;
    QByteArray piece;
    do {
        c.DataLength = 1024;
        piece = c.Data();
        all += piece;
        if (pieceSizes)
            pieceSizes->append(c.DataLength);
        if (yield)
            QCoreApplication::processEvents();
    } while (piece.size() >= 1024 && c.IsConnected());
    return all;
}

class DovecotClientTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        server = new DovecotServer;
        // 3000 bytes, then exactly 2048, then a body with a dot-led line.
        QByteArray big = "Subject: big\r\n\r\n";
        while (big.size() < 3000)
            big += "0123456789abcdefghijklmnopqrstuvwxyz0123456789\r\n";
        QByteArray exact = "Subject: exact\r\n\r\n";
        while (exact.size() < 2048 - 8)
            exact += "x";
        exact += "\r\n";
        exact += QByteArray(2048 - exact.size() - 2, 'y') + "\r\n";
        messages = {big, exact, "Subject: dots\r\n\r\n.leading dot\r\n..two\r\nend\r\n"};
        for (const QByteArray &m : messages)
            server->addMessage(m);
        started = server->start();
        if (started) {
            server->trustTestCa();
            PopClient::setImplicitTlsPort(server->tlsPort());
        }
    }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
        PopClient::setImplicitTlsPort(0);
    }
    void SetUp() override { ASSERT_TRUE(started) << server->lastError().toStdString(); }

    void login(PopClient &c, const QString &address)
    {
        c.MailServer = address;
        c.UserName = server->user;
        c.Password = server->password;
        ASSERT_TRUE(c.Connect()) << server->log().toStdString();
    }

    static inline DovecotServer *server = nullptr;
    static inline bool started = false;
    static inline QList<QByteArray> messages;
};

TEST_F(DovecotClientTest, StlsSessionListsScansAndFetchesInPieces)
{
    PopClient c;
    ErrorLog errors;
    errors.attach(c);
    login(c, server->plainServer());
    EXPECT_TRUE(c.IsConnected());
    EXPECT_FALSE(c.LoginInClear()); // STLS came first
    EXPECT_EQ(c.MessageCount(), 3);

    for (int n = 1; n <= 3; ++n) {
        c.Command = QStringLiteral("LIST %1").arg(n);
        ASSERT_TRUE(c.setCommandMode(true));
        EXPECT_EQ(c.Reply(), QStringLiteral("%1 %2").arg(n).arg(messages[n - 1].size()));
        ASSERT_TRUE(c.setCommandMode(false));
    }

    // TOP in pieces of at most 1024 bytes, dot-stuffing undone.
    c.Command = QStringLiteral("TOP 3 10");
    ASSERT_TRUE(c.setCommandMode(true));
    QByteArray top, buffer;
    do {
        ASSERT_TRUE(c.Read(buffer, 1024));
        EXPECT_LE(buffer.size(), 1024);
        top += buffer;
    } while (c.BytesRead() > 0);
    EXPECT_EQ(top, messages[2]);
    ASSERT_TRUE(c.setCommandMode(false));

    // A message of 2048 bytes comes as 1024, 1024, then an empty piece.
    QList<int> sizes;
    ASSERT_TRUE(c.RetrieveMessage(2));
    EXPECT_EQ(readAllData(c, &sizes), messages[1]);
    EXPECT_EQ(sizes, (QList<int>{1024, 1024, 0}));

    sizes.clear();
    ASSERT_TRUE(c.RetrieveMessage(1));
    EXPECT_EQ(readAllData(c, &sizes), messages[0]);
    EXPECT_EQ(sizes.size(), 3);
    EXPECT_LT(sizes.last(), 1024);

    c.Disconnect();
    EXPECT_FALSE(c.IsConnected());
    EXPECT_TRUE(errors.codes.isEmpty()) << errors.texts.join(u'\n').toStdString();
    EXPECT_EQ(server->messageCount(), 3);
}

TEST_F(DovecotClientTest, DeletionTakesEffectOnlyWithAnOrderlyEnd)
{
    {
        PopClient c;
        login(c, server->plainServer());
        ASSERT_TRUE(c.DeleteMessage(3));
        c.Cancel(); // nothing waits: no effect
    } // destroyed without Disconnect: the connection just drops
    EXPECT_EQ(server->messageCount(), 3);

    PopClient c;
    ErrorLog errors;
    errors.attach(c);
    login(c, server->plainServer());
    ASSERT_TRUE(c.RetrieveMessage(3));
    EXPECT_EQ(readAllData(c), messages[2]);
    ASSERT_TRUE(c.DeleteMessage(3));
    // The sizes come from one listing of the session; a deleted message is
    // no longer in it.
    c.Command = QStringLiteral("LIST 3");
    EXPECT_FALSE(c.setCommandMode(true));
    EXPECT_EQ(errors.codes, QList<int>{PopErrorServer});
    ASSERT_TRUE(c.setCommandMode(false));
    c.Disconnect();
    EXPECT_EQ(server->messageCount(), 2);
    server->addMessage(messages[2]);
}

TEST_F(DovecotClientTest, ImplicitTlsAndCertificateCheck)
{
    PopClient c;
    login(c, QStringLiteral("127.0.0.1:%1").arg(server->tlsPort()));
    EXPECT_FALSE(c.LoginInClear());
    EXPECT_EQ(c.MessageCount(), 3);
    c.Disconnect();

    // Without the test CA the server's certificate is refused.
    const QSslConfiguration trusted = QSslConfiguration::defaultConfiguration();
    QSslConfiguration plain = trusted;
    plain.setCaCertificates(QSslConfiguration::systemCaCertificates());
    QSslConfiguration::setDefaultConfiguration(plain);
    for (const QString &address : {server->plainServer(), QStringLiteral("127.0.0.1:%1").arg(server->tlsPort())}) {
        PopClient untrusting;
        ErrorLog errors;
        errors.attach(untrusting);
        untrusting.MailServer = address;
        untrusting.UserName = server->user;
        untrusting.Password = server->password;
        EXPECT_FALSE(untrusting.Connect());
        EXPECT_EQ(errors.codes, QList<int>{PopErrorTls}) << errors.texts.join(u'\n').toStdString();
        EXPECT_FALSE(untrusting.IsConnected());
    }
    QSslConfiguration::setDefaultConfiguration(trusted);
}

TEST_F(DovecotClientTest, WrongPasswordIsALoginError)
{
    PopClient c;
    ErrorLog errors;
    errors.attach(c);
    c.MailServer = server->plainServer();
    c.UserName = server->user;
    c.Password = QStringLiteral("wrong");
    EXPECT_FALSE(c.Connect());
    ASSERT_EQ(errors.codes, QList<int>{PopErrorLogin});
    EXPECT_FALSE(errors.texts.first().contains(QStringLiteral("wrong"))); // the password is never shown
    EXPECT_FALSE(c.IsConnected());
}

// A client with its errors recorded, aimed at the scripted server as user
// "u" with password "p".
void aimAtScripted(PopClient &client, ErrorLog &errors, const ScriptedPopServer &server)
{
    errors.attach(client);
    client.MailServer = server.address();
    client.UserName = QStringLiteral("u");
    client.Password = QStringLiteral("p");
}

// A client aimed at a scripted server with a fault, with its errors and the
// most it held of an answer at any time recorded.
struct FaultySession {
    ScriptedPopServer server;
    PopClient client;
    ErrorLog errors;
    qsizetype mostHeld = 0;
    explicit FaultySession(ScriptedPopServer::Fault fault)
    {
        server.fault = fault;
        aimAtScripted(client, errors, server);
        QObject::connect(&client, &PopClient::progressed, &client,
                         [this] { mostHeld = qMax(mostHeld, client.bufferedBytes()); });
    }
};

// The reply reader on its own: status lines, dot stuffing with either line
// end and split anywhere, and the capability list.
TEST(PopReply, StatusMultiLineAndCapabilities)
{
    EXPECT_EQ(parsePopStatus("+OK 3 120\r\n").kind, PopStatusKind::Ok);
    EXPECT_EQ(parsePopStatus("+OK 3 120\r\n").text, QByteArray("3 120"));
    EXPECT_EQ(parsePopStatus("-ERR no such message").kind, PopStatusKind::Err);
    EXPECT_EQ(parsePopStatus("* OK IMAP4 ready\r\n").kind, PopStatusKind::NotPop);

    const QByteArray answer = "..first\r\n.\r\n...\r\nplain\n.\r\n+OK next";
    for (qsizetype cut = 0; cut <= answer.size(); ++cut) {
        QByteArray in = answer.left(cut), out;
        bool ended = false;
        qsizetype pos = unstuffMultiLine(in, 0, out, ended);
        if (!ended) {
            in = answer;
            pos = unstuffMultiLine(in, pos, out, ended);
        }
        ASSERT_TRUE(ended) << cut;
        EXPECT_EQ(out, QByteArray(".first\r\n")) << cut; // the bare "." line ends it
        EXPECT_EQ(answer.mid(pos), QByteArray("...\r\nplain\n.\r\n+OK next")) << cut;
    }

    EXPECT_TRUE(capabilitiesOfferStls("USER\r\nstls\r\nTOP\r\n"));
    EXPECT_TRUE(capabilitiesOfferStls("STLS"));
    EXPECT_FALSE(capabilitiesOfferStls("USER\r\nSTLSX\r\nX-STLS\r\n"));
}

// The line limit counts the line end, and holds for a line still arriving
// as for a whole one; reading stops where the long line begins.
TEST(PopReply, LineLimitOfAMultiLineAnswer)
{
    using S = MultiLineState;
    const struct {
        QByteArray in;
        S state;
        qsizetype pos;
        QByteArray out;
    } cases[] = {
        {"abc\r\n.\r\n", S::Ended, 8, "abc\r\n"}, // a line of exactly the limit
        {"ok\r\nabcd\r\n.\r\n", S::TooLong, 4, "ok\r\n"},
        {"ok\r\nabcde", S::More, 4, "ok\r\n"}, // still arriving, at the limit
        {"ok\r\nabcdef", S::TooLong, 4, "ok\r\n"},
    };
    for (const auto &c : cases) {
        QByteArray out;
        S state = S::More;
        EXPECT_EQ(unstuffMultiLine(c.in, 0, out, state, 5), c.pos) << c.in.toStdString();
        EXPECT_EQ(state, c.state) << c.in.toStdString();
        EXPECT_EQ(out, c.out) << c.in.toStdString();
    }
}

// Failures of the session, each with the code the caller acts on.
TEST(PopClientFaults, ConnectFailuresCarryTheirCodes)
{
    struct Case {
        const char *name;
        std::function<QString(ScriptedPopServer &)> server;
        int code;
    };
    const quint16 closedPort = freeLocalPort();
    const Case cases[] = {
        {"refused", [&](ScriptedPopServer &) { return QStringLiteral("127.0.0.1:%1").arg(closedPort); },
         PopErrorTransient},
        {"busy", [](ScriptedPopServer &s) { s.fault = ScriptedPopServer::Fault::BusyGreeting; return s.address(); },
         PopErrorTransient},
        {"login", [](ScriptedPopServer &s) { s.fault = ScriptedPopServer::Fault::RefuseLogin; return s.address(); },
         PopErrorLogin},
        {"malformed", [](ScriptedPopServer &) { return QStringLiteral("host:notaport"); }, PopErrorBadServer},
        {"unknown host", [](ScriptedPopServer &) { return QStringLiteral("no-such-host.invalid"); },
         PopErrorHostNotFound},
        {"line break in the password", [](ScriptedPopServer &s) { return s.address(); }, PopErrorLogin},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPopServer server;
        PopClient client;
        ErrorLog errors;
        errors.attach(client);
        client.MailServer = c.server(server);
        client.UserName = QStringLiteral("u");
        client.Password = c.code == PopErrorLogin && server.fault == ScriptedPopServer::Fault::None
                              ? QStringLiteral("p\r\nDELE 1")
                              : QStringLiteral("p");
        EXPECT_FALSE(client.Connect());
        EXPECT_EQ(errors.codes, QList<int>{c.code}) << errors.texts.join(u'\n').toStdString();
        EXPECT_FALSE(server.commands.contains("DELE 1"));
        EXPECT_FALSE(client.IsConnected());
    }
}

// STLS offered but refused, and STLS accepted with answers pipelined behind
// its "+OK" (RFC 2595 section 4): either way the session ends before the
// user name goes out.
TEST(PopClientFaults, StlsRefusedOrFollowedByInjectedAnswersEndsTheSession)
{
    struct Case {
        const char *name;
        QByteArray stlsAnswer;
        int code;
        const char *text;
    } cases[] = {
        {"refused", "", PopErrorTls, "-ERR"},
        {"injected", "+OK Begin TLS negotiation now.\r\n+OK\r\n+OK Logged in.\r\n+OK 1 20\r\n", PopErrorProtocol,
         "sent data after accepting STLS"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPopServer server;
        server.offerStls = true;
        server.stlsAnswer = c.stlsAnswer;
        server.messages = {"Subject: a\r\n\r\nbody\r\n"};
        PopClient client;
        ErrorLog errors;
        aimAtScripted(client, errors, server);
        EXPECT_FALSE(client.Connect());
        ASSERT_EQ(errors.codes, QList<int>{c.code});
        EXPECT_TRUE(errors.texts.first().contains(QLatin1String(c.text))) << errors.texts.first().toStdString();
        EXPECT_EQ(server.commands, (QList<QByteArray>{"CAPA", "STLS"}));
        EXPECT_FALSE(client.IsConnected());
        EXPECT_FALSE(client.LoginInClear());
    }
}

TEST(PopClientFaults, PlainServerWithoutStlsCutsAndSilence)
{
    PopClient::setSecondLengthMs(20); // Timeout 60 becomes 1.2 s
    ScriptedPopServer server;
    server.messages = {"Subject: a\r\n\r\nbody\r\n", QByteArray("Subject: b\r\n\r\n") + QByteArray(5000, 'z') + "\r\n"};
    PopClient client;
    ErrorLog errors;
    aimAtScripted(client, errors, server);
    ASSERT_TRUE(client.Connect());
    EXPECT_FALSE(server.commands.contains("STLS"));
    EXPECT_TRUE(client.LoginInClear());
    EXPECT_EQ(client.MessageCount(), 2);

    // The server stops answering in the middle of message 2.
    server.fault = ScriptedPopServer::Fault::SilentInMessage;
    server.faultMessage = 2;
    ASSERT_TRUE(client.RetrieveMessage(2));
    const QByteArray got = readAllData(client);
    EXPECT_LT(got.size(), server.messages[1].size());
    EXPECT_FALSE(client.IsConnected());
    EXPECT_EQ(errors.codes.value(0), PopErrorTimeout);

    // A connection cut during LIST.
    errors.codes.clear();
    server.fault = ScriptedPopServer::Fault::CutOnList;
    server.faultMessage = 1;
    ASSERT_TRUE(client.Connect());
    client.Command = QStringLiteral("LIST 1");
    EXPECT_FALSE(client.setCommandMode(true));
    EXPECT_EQ(errors.codes, QList<int>{PopErrorConnectionLost});
    EXPECT_FALSE(client.IsConnected());
    PopClient::setSecondLengthMs(1000);
}

// A greeting without end is refused once it passes the status line limit,
// holding no more than that; one that drips meets the whole answer's limit.
TEST(PopClientFaults, EndlessOrDrippingGreetingEndsTheSession)
{
    PopClient::setSecondLengthMs(20); // Timeout 60 becomes 1.2 s
    const struct {
        ScriptedPopServer::Fault fault;
        int code;
    } cases[] = {{ScriptedPopServer::Fault::EndlessGreeting, PopErrorProtocol},
                 {ScriptedPopServer::Fault::DripGreeting, PopErrorTransient}};
    for (const auto &c : cases) {
        FaultySession s(c.fault);
        EXPECT_FALSE(s.client.Connect());
        EXPECT_EQ(s.errors.codes.value(0), c.code) << int(c.fault);
        // The socket may hold ReadAhead before the line is read from it.
        EXPECT_LE(s.mostHeld, PopClient::StatusLineLimit + PopClient::ReadAhead) << int(c.fault);
        EXPECT_FALSE(s.client.IsConnected());
    }
    PopClient::setSecondLengthMs(1000);
}

// Answers past their limits: a line without end in a mail or in the
// capabilities, a listing without end, listings that drip, mails (RETR, TOP
// of a message listed as 20 bytes) without end or dripping, a RETR of a
// message whose size was not listed without end or dripping, and TOP with a
// header that never ends, of a message not listed or listed as huge. Each
// fails the session within its limit, holding no more of the answer than
// that at any read and handing out no more than its bound.
TEST(PopClientFaults, MultiLineAnswersHaveLimitsOfSizeLinesAndTime)
{
    using Fault = ScriptedPopServer::Fault;
    struct Case {
        const char *name;
        Fault fault;
        const char *command; // after the login; empty: the failure is in Connect
        QList<int> codes;    // the endings allowed
        qsizetype held;      // the most the client may hold
        const char *text = "";
        int secondMs = 20; // Timeout 60 becomes 1.2 s
        // What "LIST 1" says after the number in place of the true size
        // (empty: no size), and the most the client may then hand out.
        std::optional<QByteArray> listing = {};
        qint64 handedOut = 0; // 0: the bound of the true size
    };
    // The bound of an unlisted message, lowered for RETR to keep the table
    // fast: dripping it may take 60 + 128 "seconds", 3.8 s. TOP keeps the
    // true bound, which its header bound comes well within.
    const qint64 unlisted = 128 << 10;
    const qsizetype slack = 4096; // the lines taken before the fault
    // A mail is read ahead by at most ReadAhead, in the socket, in the lines
    // received and in the text decoded.
    const qsizetype mailHeld = 4 * PopClient::ReadAhead;
    const QByteArray message = "Subject: a\r\n\r\nbody\r\n";
    const Case cases[] = {
        {"endless line in RETR", Fault::EndlessLineInMessage, "RETR 1", {PopErrorProtocol},
         PopClient::AnswerLineLimit + mailHeld, "longer than"},
        {"endless line in CAPA", Fault::EndlessLineInCapa, "", {PopErrorProtocol},
         PopClient::AnswerLineLimit + slack + PopClient::ReadAhead, "longer than"},
        // The cap ends it long before the deadline on any machine; a machine
        // too slow for that meets the deadline, still holding no more.
        {"endless LIST", Fault::EndlessList, "LIST 1", {PopErrorProtocol, PopErrorTimeout},
         PopClient::ListingLimit + slack + PopClient::ReadAhead, "", 1000},
        {"dripping LIST", Fault::DripList, "LIST 1", {PopErrorTimeout}, slack},
        {"dripping UIDL read in pieces", Fault::DripList, "UIDL", {PopErrorTimeout}, slack},
        {"endless RETR", Fault::EndlessMessage, "RETR 1", {PopErrorProtocol}, mailHeld,
         "more than 1048616 bytes of message 1, listed as 20 bytes"},
        {"dripping RETR", Fault::DripMessage, "RETR 1", {PopErrorTimeout}, slack,
         "did not send message 1 (listed as 20 bytes) within 60 seconds"},
        {"endless TOP", Fault::EndlessTop, "TOP 1 10", {PopErrorProtocol}, mailHeld,
         "more than the 10 lines asked for of message 1"},
        {"dripping TOP", Fault::DripTop, "TOP 1 10", {PopErrorTimeout}, slack, "did not send message 1"},
        {"endless RETR, size not listed", Fault::EndlessMessage, "RETR 1", {PopErrorProtocol}, mailHeld,
         "more than 131072 bytes of message 1, whose size it did not list", 20, "", unlisted},
        {"dripping RETR, size not listed", Fault::DripMessage, "RETR 1", {PopErrorTimeout}, slack,
         "did not send message 1 (its size not listed) within 188 seconds", 20, "", unlisted},
        {"TOP of an unlisted message, header without end", Fault::EndlessHeaderInTop, "TOP 1 10", {PopErrorProtocol},
         mailHeld, "header of more than 1048576 bytes for message 1", 20, "", PopClient::TopHeaderLimit},
        {"TOP of a message listed as 2000000000 bytes, header without end", Fault::EndlessHeaderInTop, "TOP 1 10",
         {PopErrorProtocol}, mailHeld, "header of more than 1048576 bytes for message 1", 20, "2000000000",
         PopClient::TopHeaderLimit},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PopClient::setSecondLengthMs(c.secondMs);
        PopClient::setUnlistedMailLimit(QByteArray(c.command).startsWith("RETR") ? unlisted : 0);
        FaultySession s(c.fault);
        s.server.messages = {message};
        s.server.faultListing = c.listing;
        PopClient &client = s.client;
        // A client without the limits is cancelled here, well after the
        // longest deadline, rather than left waiting for ever.
        QTimer guard;
        QObject::connect(&guard, &QTimer::timeout, &client, [&] { client.Cancel(); });
        guard.start(qMax(20000, 2 * 60 * c.secondMs));

        const QString command = QLatin1String(c.command);
        QByteArray got;
        if (command.isEmpty()) {
            EXPECT_FALSE(client.Connect());
        } else {
            ASSERT_TRUE(client.Connect()) << s.errors.texts.join(u'\n').toStdString();
            if (command.startsWith(u"RETR") || command.startsWith(u"TOP")) {
                // The size the limits scale with comes from the listing.
                client.Command = QStringLiteral("LIST 1");
                ASSERT_TRUE(client.setCommandMode(true));
                ASSERT_TRUE(client.setCommandMode(false));
            }
            if (command == u"RETR 1") {
                ASSERT_TRUE(client.RetrieveMessage(1));
                got = readAllData(client, nullptr, true);
            } else {
                client.Command = command;
                QByteArray buffer;
                if (client.setCommandMode(true))
                    while (client.Read(buffer, 1024) && client.BytesRead() > 0) {
                        got += buffer;
                        QCoreApplication::processEvents();
                    }
            }
        }
        ASSERT_EQ(s.errors.codes.size(), 1) << s.errors.texts.join(u'\n').toStdString();
        EXPECT_TRUE(c.codes.contains(s.errors.codes.first())) << s.errors.texts.join(u'\n').toStdString();
        EXPECT_TRUE(s.errors.texts.first().contains(QLatin1String(c.text))) << s.errors.texts.first().toStdString();
        EXPECT_LE(s.mostHeld, c.held);
        EXPECT_LE(got.size(), c.handedOut > 0 ? c.handedOut : PopClient::mailAnswerLimit(message.size()));
        EXPECT_FALSE(client.IsConnected());
        EXPECT_FALSE(s.server.commands.contains("DELE 1"));
    }
    PopClient::setSecondLengthMs(1000);
    PopClient::setUnlistedMailLimit(0);
}

// The time for one message grows with its size at a slow line's pace, from
// the silence limit up to a ceiling of hours, never days.
TEST(PopClientFaults, MessageTimeLimitHasAFloorRateAndACeiling)
{
    const struct {
        qint64 size;
        qint64 seconds;
    } cases[] = {
        {20, 60},
        {200 << 10, 260},
        {10 << 20, 60 + 10240},
        {PopClient::UnlistedMailLimit, PopClient::MailSecondsCeiling},
        {2000000000, PopClient::MailSecondsCeiling},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PopClient::mailSecondsAllowed(c.size, 60), c.seconds) << c.size;
}

// A big message that comes slowly but steadily takes longer than the
// silence limit in all, but within its own limit: it arrives whole, read
// no further ahead than the reader takes.
TEST(PopClientFaults, SlowHonestMessageArrivesWhole)
{
    PopClient::setSecondLengthMs(20); // Timeout 60 becomes 1.2 s; 200 KiB add 4 s
    FaultySession s(ScriptedPopServer::Fault::SlowMessage);
    QByteArray big = "Subject: slow\r\n\r\n";
    while (big.size() < (200 << 10))
        big += "..a line that begins with a dot, and goes on for a while.\r\n";
    s.server.messages = {big};
    ASSERT_TRUE(s.client.Connect());
    s.client.Command = QStringLiteral("LIST 1");
    ASSERT_TRUE(s.client.setCommandMode(true));
    ASSERT_TRUE(s.client.setCommandMode(false));
    QElapsedTimer took;
    took.start();
    ASSERT_TRUE(s.client.RetrieveMessage(1));
    EXPECT_EQ(readAllData(s.client, nullptr, true), big);
    EXPECT_GT(took.elapsed(), 1200); // past the silence limit in all
    EXPECT_TRUE(s.errors.codes.isEmpty()) << s.errors.texts.join(u'\n').toStdString();
    EXPECT_LE(s.mostHeld, 4 * PopClient::ReadAhead);
    EXPECT_TRUE(s.client.IsConnected());
    s.client.Disconnect();
    PopClient::setSecondLengthMs(1000);
}

TEST(PopClientFaults, CancelAndDestructionDuringAWait)
{
    PopClient::setSecondLengthMs(50);
    ScriptedPopServer server;
    server.messages = {"Subject: a\r\n\r\nbody\r\n"};
    server.fault = ScriptedPopServer::Fault::SilentOnList;
    auto *client = new PopClient;
    ErrorLog errors;
    errors.attach(*client);
    client->MailServer = server.address();
    client->UserName = QStringLiteral("u");
    client->Password = QStringLiteral("p");
    ASSERT_TRUE(client->Connect());

    // Cancel from an event handler that runs inside the wait.
    QTimer::singleShot(0, client, [client] { client->Cancel(); });
    client->Command = QStringLiteral("LIST 1");
    EXPECT_FALSE(client->setCommandMode(true));
    EXPECT_EQ(errors.codes, QList<int>{PopErrorCancelled});
    client->Disconnect(); // out of step: dropped, not hung
    EXPECT_FALSE(client->IsConnected());

    // The control destroyed while one of its calls waits.
    ASSERT_TRUE(client->Connect());
    QTimer::singleShot(0, [client] { delete client; });
    QPointer<PopClient> watch = client;
    client->Command = QStringLiteral("LIST 1");
    EXPECT_FALSE(client->setCommandMode(true));
    EXPECT_TRUE(watch.isNull());
    PopClient::setSecondLengthMs(1000);
}

} // namespace
