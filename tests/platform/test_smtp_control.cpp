// The SMTP control against a real server (aiosmtpd: plain, STARTTLS, TLS from
// the start) and against a scripted server for the faults.
#include "remailer_smtp_listener.h"
#include "scripted_smtp_server.h"
#include "smtp_control.h"
#include "smtp_message.h"
#include "smtp_sink_server.h"
#include "temp_folder.h"

#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>

using namespace morvel;
using namespace morvel::test;

namespace {

// ClearHeaders runs first so nothing from an earlier use of the control remains. The values cover
// a quoted display name holding a comma, two Cc entries and a BCc, which must reach the envelope
// but not the header.
void fillHeaders(SmtpControl &c)
{
    c.setAction(SmtpControl::ClearHeaders);
    c.From = QStringLiteral("\"Ann, the Sender\" <ann@example.invalid>");
    c.SendTo = QStringLiteral("bob@example.invalid");
    c.Cc = QStringLiteral("\"Carl\" <carl@example.invalid>, dora@example.invalid");
    c.BCc = QStringLiteral("eve@example.invalid");
    c.ReplyTo = QStringLiteral("ann@example.invalid");
    c.Subject = QStringLiteral("Three parts");
    c.MessageDate = QStringLiteral("Sat, 12 Dec 2026 21:00:00 +0000");
    // The custom header line and one line of the header block, joined by
    // one CR LF as the book sender leaves them; the empty line is dropped.
    c.OtherHeaders = QStringLiteral("X-Custom: from profile\r\n\r\nComments: from the book");
}

// The header is kept up to the first CR LF of the blank line, so its last line keeps its own CR
// LF.
QByteArray headerOf(const QByteArray &data)
{
    return data.left(data.indexOf("\r\n\r\n") + 2);
}

// The body starts after the four bytes of the blank line.
QByteArray bodyOf(const QByteArray &data)
{
    return data.mid(data.indexOf("\r\n\r\n") + 4);
}

// With &&, Send runs only if Connect succeeded. Disconnect runs either way, so the server side is
// always closed before the result is returned.
bool sendOne(SmtpControl &c, const QString &server, const QString &body)
{
    c.setWinsockLoaded(true);
    fillHeaders(c);
    c.MessageText = body;
    c.MailServer = server;
    const bool ok = c.setAction(SmtpControl::Connect) && c.setAction(SmtpControl::Send);
    c.setAction(SmtpControl::Disconnect);
    return ok;
}

} // namespace

// Each Send posts the file named in AttachedFile as a separate message under the same headers. It
// reuses the one connection opened by Connect.
TEST(SmtpControl, SendsEveryPartWithTheSameHeadersOverOneConnection)
{
    SmtpSinkServer server;
    ASSERT_TRUE(server.start(SmtpSinkServer::Mode::Plain)) << server.error().toStdString();
    TempFolder dir;
    const QByteArray parts[] = {
        "first part\n.a line with a dot\n.\nlast line without end",
        "second \xe9 part, eight-bit, LF ends\n\n",
        "third\r\n..two dots\r\n",
    };
    SmtpControl c;
    QStringList log;
    QObject::connect(&c, &SmtpControl::Log, [&](const QString &l) { log << l; });
    // AttachedFile is set before each Send, so each part travels as the file just written.
    c.setWinsockLoaded(true);
    fillHeaders(c);
    c.MailServer = server.address();
    ASSERT_TRUE(c.setAction(SmtpControl::Connect)) << c.ErrorText().toStdString();
    for (int i = 0; i < 3; ++i) {
        const QString path = dir.file(QStringLiteral("Letter.%1").arg(i + 1));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(parts[i]);
        f.close();
        c.AttachedFile = path;
        ASSERT_TRUE(c.setAction(SmtpControl::Send)) << c.ErrorText().toStdString();
    }
    EXPECT_TRUE(c.setAction(SmtpControl::Disconnect));
    ASSERT_TRUE(server.waitForMessages(3));
    const auto mail = server.messages();
    ASSERT_EQ(mail.size(), 3);
    // The expected header has no BCc line and keeps OtherHeaders' two lines in order, with the
    // empty line between them gone.
    const QByteArray header = "Date: Sat, 12 Dec 2026 21:00:00 +0000\r\n"
                              "From: \"Ann, the Sender\" <ann@example.invalid>\r\n"
                              "To: bob@example.invalid\r\n"
                              "Cc: \"Carl\" <carl@example.invalid>, dora@example.invalid\r\n"
                              "Reply-To: ann@example.invalid\r\n"
                              "Subject: Three parts\r\n"
                              "X-Custom: from profile\r\n"
                              "Comments: from the book\r\n";
    // The envelope lists each recipient once by bare address, BCc included, with display names and
    // quotes removed.
    const QByteArray envelope = "MAIL ann@example.invalid\nRCPT bob@example.invalid\nRCPT carl@example.invalid\n"
                                "RCPT dora@example.invalid\nRCPT eve@example.invalid\n";
    // Bodies as the sink receives them: LF ends become CR LF and a last line without an end gets
    // one. Lines starting with a dot, and the lone "." that would otherwise end DATA, arrive
    // unchanged, so dot-stuffing is applied on the wire. "..two dots" also survives as two dots.
    const QByteArray bodies[] = {
        "first part\r\n.a line with a dot\r\n.\r\nlast line without end\r\n",
        "second \xe9 part, eight-bit, LF ends\r\n\r\n",
        "third\r\n..two dots\r\n",
    };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(mail[i].envelope, envelope);
        EXPECT_EQ(headerOf(mail[i].data), header);
        EXPECT_EQ(bodyOf(mail[i].data), bodies[i]);
    }
    // 8BITMIME is declared for the part that needs it, and only for it.
    EXPECT_EQ(log.filter(QStringLiteral("BODY=8BITMIME")).size(), 1);
    // The log records one "<message," entry per part in place of its data. No logged line contains
    // the body text itself.
    EXPECT_TRUE(log.filter(QStringLiteral("<message,")).size() == 3);
    EXPECT_TRUE(log.filter(QStringLiteral("second")).isEmpty()); // message data is not logged
}

// StartTls upgrades the plain connection after the server offers it; Tls speaks TLS from the first
// byte. setImplicitTlsPort is a shared setting, where 0 means no implicit-TLS port, so it is set
// per mode and reset after the loop.
TEST(SmtpControl, StartsTlsWhenOfferedAndSpeaksTlsOnTheTlsPort)
{
    for (const auto mode : {SmtpSinkServer::Mode::StartTls, SmtpSinkServer::Mode::Tls}) {
        SCOPED_TRACE(int(mode));
        SmtpSinkServer server;
        const quint16 port = freeLocalPort();
        ASSERT_TRUE(server.start(mode, QStringLiteral("DNS:localhost,IP:127.0.0.1"), port))
            << server.error().toStdString();
        server.ca().trust();
        SmtpControl::setImplicitTlsPort(mode == SmtpSinkServer::Mode::Tls ? port : 0);
        SmtpControl c;
        QStringList log;
        QObject::connect(&c, &SmtpControl::Log, [&](const QString &l) { log << l; });
        EXPECT_TRUE(sendOne(c, QStringLiteral("localhost:%1").arg(port), QStringLiteral("over TLS")))
            << c.ErrorText().toStdString();
        ASSERT_TRUE(server.waitForMessages(1));
        EXPECT_EQ(bodyOf(server.messages().value(0).data), QByteArray("over TLS\r\n"));
        // "C: STARTTLS" appears in the log only in the StartTls mode, so on the TLS port the
        // control does not try a second upgrade.
        EXPECT_EQ(log.contains(QStringLiteral("C: STARTTLS")), mode == SmtpSinkServer::Mode::StartTls);
    }
    SmtpControl::setImplicitTlsPort(0);
}

// Each failure (an unknown CA, or a certificate for another name) is tried in both TLS modes.
// Connect must fail with an error and leave the control unconnected. A later Send must fail as
// well, and the server must receive no message.
TEST(SmtpControl, RefusesACertificateOfAnUnknownCaOrForAnotherName)
{
    struct Case {
        const char *name;
        SmtpSinkServer::Mode mode;
        bool trusted;
        const char *altNames;
    };
    const Case cases[] = {
        {"unknown CA, STARTTLS", SmtpSinkServer::Mode::StartTls, false, "DNS:localhost,IP:127.0.0.1"},
        {"unknown CA, TLS port", SmtpSinkServer::Mode::Tls, false, "DNS:localhost,IP:127.0.0.1"},
        {"another name, STARTTLS", SmtpSinkServer::Mode::StartTls, true, "DNS:mail.other.invalid"},
        {"another name, TLS port", SmtpSinkServer::Mode::Tls, true, "DNS:mail.other.invalid"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        SmtpSinkServer server;
        const quint16 port = freeLocalPort();
        ASSERT_TRUE(server.start(k.mode, QString::fromLatin1(k.altNames), port)) << server.error().toStdString();
        if (k.trusted)
            server.ca().trust();
        SmtpControl::setImplicitTlsPort(k.mode == SmtpSinkServer::Mode::Tls ? port : 0);
        SmtpControl c;
        c.setWinsockLoaded(true);
        c.MailServer = QStringLiteral("localhost:%1").arg(port);
        EXPECT_FALSE(c.setAction(SmtpControl::Connect));
        EXPECT_FALSE(c.ErrorText().isEmpty());
        EXPECT_FALSE(c.IsConnected());
        // Nothing goes on in the clear.
        fillHeaders(c);
        c.MessageText = QStringLiteral("secret");
        EXPECT_FALSE(c.setAction(SmtpControl::Send));
        // This gives the server time to record anything sent late before the check that it has
        // nothing.
        QThread::msleep(200);
        EXPECT_TRUE(server.messages().isEmpty());
    }
    SmtpControl::setImplicitTlsPort(0);
}

// failingAction is the Action code of the step that fails: 1 for Connect and 3 for Send.
// setSecondLengthMs(100) shortens each second the control waits, so Timeout = 5 takes about half a
// real second. The setting is shared, so it is restored to 0 after the loop.
TEST(SmtpControl, EveryFaultEndsInAnErrorAndNothingIsTaken)
{
    using F = ScriptedSmtpServer::Fault;
    struct Case {
        const char *name;
        F fault;
        bool refused = false;   // a port where nothing listens
        int failingAction = 3;  // the Action that fails
        const char *text = "";  // a piece of the error text
    };
    const Case cases[] = {
        // Nothing listens on the port: no connection was ever made.
        {"connection refused", F::None, true, 1, "The mail server could not be reached (connecting to 127.0.0.1:"},
        {"421 greeting", F::BusyGreeting, false, 1, "421"},
        {"STARTTLS refused", F::RefuseStartTls, false, 1, "454"},
        {"MAIL refused", F::RefuseMail, false, 3, "550"},
        {"login demanded", F::RequireAuth, false, 3, "requires a login"},
        {"RCPT refused", F::RefuseRcpt, false, 3, "550"},
        {"DATA refused", F::RefuseData, false, 3, "554"},
        {"cut in the data", F::CutInData, false, 3, "The connection to the mail server was lost ("},
        {"silent after the data", F::SilentAfterData, false, 3, "did not answer"},
        // Hostile servers: past the limits, or past the whole wait's time
        // (the dripped bytes come well within the silence limit).
        {"greeting line without end", F::EndlessLine, false, 1, "a reply line longer than 2048 bytes"},
        {"greeting without end", F::EndlessReply, false, 1, "a reply longer than 8192 bytes"},
        {"greeting dripped", F::DripGreeting, false, 1, "did not answer within 5 seconds"},
    };
    SmtpControl::setSecondLengthMs(100);
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        ScriptedSmtpServer server;
        server.fault = k.fault;
        SmtpControl c;
        c.Timeout = 5;
        c.setWinsockLoaded(true);
        c.MailServer = k.refused ? QStringLiteral("127.0.0.1:%1").arg(freeLocalPort()) : server.address();
        fillHeaders(c);
        c.MessageText = QStringLiteral("body");
        // What the control holds of the replies stays bounded throughout.
        qsizetype mostBuffered = 0;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] { mostBuffered = qMax(mostBuffered, c.bufferedBytes()); });
        watch.start(1);
        const bool connected = c.setAction(SmtpControl::Connect);
        EXPECT_EQ(connected, k.failingAction != 1);
        EXPECT_LE(mostBuffered, 2 * SmtpControl::ReplyLimit + 256 * 1024);
        if (connected) {
            EXPECT_FALSE(c.setAction(SmtpControl::Send));
        }
        EXPECT_TRUE(c.ErrorText().contains(QLatin1String(k.text))) << c.ErrorText().toStdString();
        if (k.refused)
            EXPECT_EQ(c.ErrorText().toStdString(),
                      ("The mail server could not be reached (connecting to " + c.MailServer + "): Connection refused")
                          .toStdString());
        // A refused STARTTLS ends the connection, and no MAIL FROM is ever sent in the clear.
        if (k.fault == F::RefuseStartTls) {
            EXPECT_FALSE(c.IsConnected());
            EXPECT_FALSE(server.commands.contains("MAIL FROM:<ann@example.invalid>"));
        }
        // Interrupt and Disconnect after a failure must still be callable. In every case the
        // server ends with accepted at 0, meaning no message was taken.
        c.setAction(SmtpControl::Interrupt);
        c.setAction(SmtpControl::Disconnect);
        EXPECT_EQ(server.accepted, 0);
    }
    SmtpControl::setSecondLengthMs(0);
}

// The server stays silent after the data, so Send waits. onDataEnd queues a zero-delay timer that
// runs inside that wait and either deletes the control or interrupts, clears and disconnects it.
// The QPointer becomes null on deletion, which tells the test which case happened.
TEST(SmtpControl, AnInterruptOrTheEndOfTheControlDuringSendIsSafe)
{
    for (const bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "destroyed" : "interrupted");
        ScriptedSmtpServer server;
        server.fault = ScriptedSmtpServer::Fault::SilentAfterData;
        auto *c = new SmtpControl;
        QPointer<SmtpControl> watch(c);
        c->setWinsockLoaded(true);
        c->MailServer = server.address();
        fillHeaders(*c);
        c->MessageText = QStringLiteral("body");
        ASSERT_TRUE(c->setAction(SmtpControl::Connect));
        server.onDataEnd = [&] {
            QTimer::singleShot(0, [&, destroy] {
                if (destroy) {
                    delete watch.data();
                } else {
                    // The abort of the book window: interrupt, clear, disconnect.
                    EXPECT_TRUE(watch->setAction(SmtpControl::Interrupt));
                    watch->setAction(SmtpControl::ClearHeaders);
                    watch->setAction(SmtpControl::Disconnect);
                }
            });
        };
        // Only the returned value is used after this call, because the control may have been
        // deleted during it.
        const bool sent = c->setAction(SmtpControl::Send); // c may be gone now
        EXPECT_FALSE(sent);
        EXPECT_EQ(watch.isNull(), destroy);
        if (watch) {
            // After an interrupt the error mentions "interrupted" and the control is disconnected,
            // yet one more Disconnect still returns true.
            EXPECT_TRUE(watch->ErrorText().contains(QStringLiteral("interrupted"))) << watch->ErrorText().toStdString();
            EXPECT_FALSE(watch->IsConnected());
            EXPECT_TRUE(watch->setAction(SmtpControl::Disconnect));
            delete watch.data();
        }
    }
}

// A CR LF in Subject would slip in a Bcc header line. Send refuses it with an error naming
// Subject, and the server never sees DATA.
TEST(SmtpControl, AHeaderMemberWithALineBreakIsRefusedBeforeAnythingIsSent)
{
    ScriptedSmtpServer server;
    SmtpControl c;
    c.setWinsockLoaded(true);
    c.MailServer = server.address();
    ASSERT_TRUE(c.setAction(SmtpControl::Connect));
    fillHeaders(c);
    c.Subject = QStringLiteral("Hi\r\nBcc: hidden@example.invalid");
    EXPECT_FALSE(c.setAction(SmtpControl::Send));
    EXPECT_TRUE(c.ErrorText().contains(QStringLiteral("Subject")));
    EXPECT_FALSE(server.commands.contains("DATA"));
    // envelopeAddresses splits on both commas and semicolons, skips empty entries and keeps only
    // the address inside angle brackets, even after a quoted name that contains a comma.
    EXPECT_EQ(envelopeAddresses(QStringLiteral("\"Doe, J\" <j@x.invalid>; k@x.invalid,, <l@x.invalid>")),
              QStringList({"j@x.invalid", "k@x.invalid", "l@x.invalid"}));
}

// The listener delivers one copy per envelope recipient into the network, here four. The stored
// text has dot-stuffing undone and LF line ends, including a final LF added to the last line.
TEST(SmtpControl, TheRemailerNetworkListenerTakesMailForEveryAddress)
{
    TempFolder boxes;
    RemailerNetwork network({}, boxes.path());
    RemailerSmtpListener listener(network);
    SmtpControl c;
    fillHeaders(c);
    EXPECT_TRUE(sendOne(c, listener.address(), QStringLiteral("to the end\n..stuffed")));
    ASSERT_EQ(network.deliveries().size(), 4); // To, two Cc, BCc
    EXPECT_EQ(network.deliveries().first().to, QStringLiteral("bob@example.invalid"));
    EXPECT_EQ(network.deliveries().first().text, QByteArray("to the end\n..stuffed\n"));
}
