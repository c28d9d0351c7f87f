// A small SMTP server on 127.0.0.1 for fault tests: it answers like a plain
// server and can refuse at a chosen step, cut the connection in the data or
// stop answering. It runs in the test's own event loop.
#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <functional>
#include <memory>

namespace morvel::test {

class ScriptedSmtpServer {
public:
    enum class Fault {
        None,
        BusyGreeting,     // greets with 421 and closes
        RefuseStartTls,   // offers STARTTLS, answers it with 454
        RefuseMail,       // MAIL FROM gets 550
        RefuseRcpt,       // RCPT TO gets 550
        RefuseData,       // DATA gets 554
        CutInData,        // closes once the first data bytes arrive
        SilentAfterData,  // takes the data, never answers the final "."
        RequireAuth,      // MAIL FROM gets 530
        RefuseHello,      // EHLO and HELO get 554
        CutAfterAccept,   // answers the data with 250, then closes
        CutAtQuit,        // closes on QUIT without an answer
        EndlessLine,      // a greeting line that never ends
        EndlessReply,     // a greeting of continuation lines without end
        DripGreeting,     // the greeting one byte every dripMs
    };

    Fault fault = Fault::None;
    // The fault strikes only the faultAt-th time its step comes (counted
    // over the server's life: MAIL commands, RCPT commands, DATA commands,
    // messages); 0 strikes every time.
    int faultAt = 0;
    int dripMs = 100;
    QList<QByteArray> commands; // every command line received
    int accepted = 0;           // messages answered with 250 after the data
    // Called when the data of a message has fully arrived.
    std::function<void()> onDataEnd;
    // Takes each message (recipients and data, unstuffed); the reply to the
    // data, or empty for "250 queued".
    std::function<QByteArray(const QStringList &rcpts, const QByteArray &data)> onMessage;

    ScriptedSmtpServer()
    {
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
            while (QTcpSocket *s = server_.nextPendingConnection())
                serve(s);
        });
    }

    quint16 port() const { return server_.serverPort(); }
    QString address() const { return QStringLiteral("127.0.0.1:%1").arg(port()); }

private:
    // The data less the dot stuffing (RFC 5321 4.5.2).
    static QByteArray unstuffed(const QByteArray &data)
    {
        QList<QByteArray> lines = data.split('\n');
        for (QByteArray &line : lines)
            if (line.startsWith('.'))
                line.remove(0, 1);
        return lines.join('\n');
    }

    void serve(QTcpSocket *s)
    {
        QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        if (fault == Fault::BusyGreeting) {
            s->write("421 busy, try later\r\n");
            s->disconnectFromHost();
            return;
        }
        if (fault == Fault::EndlessLine || fault == Fault::EndlessReply || fault == Fault::DripGreeting) {
            hostileGreeting(s);
            return;
        }
        s->write("220 scripted ESMTP\r\n");
        auto inData = std::make_shared<bool>(false);
        auto buffer = std::make_shared<QByteArray>();
        auto rcpts = std::make_shared<QStringList>();
        auto cutChecked = std::make_shared<bool>(false);
        QObject::connect(s, &QTcpSocket::readyRead, s, [this, s, inData, buffer, rcpts, cutChecked] {
            buffer->append(s->readAll());
            for (;;) {
                if (*inData) {
                    if (!buffer->isEmpty() && !*cutChecked) {
                        *cutChecked = true;
                        if (strikes(Fault::CutInData, messages_)) {
                            s->abort();
                            return;
                        }
                    }
                    const qsizetype end = buffer->indexOf("\r\n.\r\n");
                    if (end < 0 && !buffer->startsWith(".\r\n"))
                        return;
                    const QByteArray data = end < 0 ? QByteArray() : unstuffed(buffer->left(end + 2));
                    buffer->remove(0, end < 0 ? 3 : end + 5);
                    *inData = false;
                    *cutChecked = false;
                    if (onDataEnd)
                        onDataEnd();
                    if (fault == Fault::SilentAfterData && (faultAt == 0 || messages_ == faultAt))
                        return;
                    const bool cutAfter = fault == Fault::CutAfterAccept && (faultAt == 0 || messages_ == faultAt);
                    const QByteArray reply = onMessage ? onMessage(*rcpts, data) : QByteArray();
                    rcpts->clear();
                    if (!reply.isEmpty()) {
                        s->write(reply + "\r\n");
                        continue;
                    }
                    ++accepted;
                    s->write("250 queued\r\n");
                    if (cutAfter) {
                        s->flush();
                        s->disconnectFromHost();
                        return;
                    }
                    continue;
                }
                const qsizetype end = buffer->indexOf("\r\n");
                if (end < 0)
                    return;
                const QByteArray line = buffer->left(end);
                buffer->remove(0, end + 2);
                commands.append(line);
                const QByteArray verb = line.left(4).toUpper();
                if (fault == Fault::RefuseHello && (verb == "EHLO" || verb == "HELO"))
                    s->write("554 no greeting for you\r\n");
                else if (verb == "EHLO")
                    s->write(fault == Fault::RefuseStartTls ? "250-scripted\r\n250-8BITMIME\r\n250 STARTTLS\r\n"
                                                            : "250-scripted\r\n250 8BITMIME\r\n");
                else if (verb == "STAR")
                    s->write("454 TLS not available\r\n");
                else if (verb == "MAIL") {
                    const bool refuse = strikes(Fault::RefuseMail, mails_);
                    --mails_;
                    const bool auth = strikes(Fault::RequireAuth, mails_);
                    s->write(refuse ? "550 sender refused\r\n"
                             : auth ? "530 5.7.0 Authentication required\r\n"
                                    : "250 ok\r\n");
                }
                else if (verb == "RCPT") {
                    const qsizetype open = line.indexOf('<'), close = line.lastIndexOf('>');
                    if (open >= 0 && close > open)
                        rcpts->append(QString::fromUtf8(line.mid(open + 1, close - open - 1)));
                    s->write(strikes(Fault::RefuseRcpt, rcpts_) ? "550 no such user\r\n" : "250 ok\r\n");
                }
                else if (verb == "DATA") {
                    if (strikes(Fault::RefuseData, datas_)) {
                        s->write("554 no data today\r\n");
                    } else {
                        s->write("354 go ahead\r\n");
                        *inData = true;
                    }
                } else if (verb == "QUIT") {
                    if (strikes(Fault::CutAtQuit, quits_)) {
                        s->abort();
                        return;
                    }
                    s->write("221 bye\r\n");
                    s->disconnectFromHost();
                    return;
                } else
                    s->write("250 ok\r\n");
            }
        });
    }

    // Sends its greeting without end, or drips it, until the client leaves;
    // no more is queued while the client takes nothing.
    void hostileGreeting(QTcpSocket *s)
    {
        auto *timer = new QTimer(s);
        auto sent = std::make_shared<qsizetype>(0);
        if (fault == Fault::EndlessLine)
            s->write("220 ");
        const QByteArray chunk = fault == Fault::EndlessLine ? QByteArray(16384, 'a')
                                 : fault == Fault::EndlessReply
                                     ? QByteArray("220-still greeting you\r\n").repeated(512)
                                     : QByteArray("220 slow\r\n");
        QObject::connect(timer, &QTimer::timeout, s, [this, s, chunk, sent] {
            if (fault == Fault::DripGreeting) {
                s->write(chunk.mid(*sent % chunk.size(), 1));
                ++*sent;
            } else if (s->bytesToWrite() < 65536) {
                s->write(chunk);
            }
        });
        timer->start(fault == Fault::DripGreeting ? dripMs : 1);
    }

    // Counts one more time of a step; true when the fault strikes now.
    bool strikes(Fault f, int &counter)
    {
        ++counter;
        return fault == f && (faultAt == 0 || counter == faultAt);
    }

    QTcpServer server_;
    int mails_ = 0, rcpts_ = 0, datas_ = 0, messages_ = 0, quits_ = 0;
};

} // namespace morvel::test
