// A small POP3 server on 127.0.0.1 for fault tests: it serves a list of
// messages and can refuse the login, cut the connection at a chosen point
// or stop answering. Deletions take effect on QUIT only, as on a real
// server. It runs in the test's own event loop.
#pragma once

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

namespace morvel::test {

class ScriptedPopServer {
public:
    enum class Fault {
        None,
        BusyGreeting,     // greets with -ERR and closes
        RefuseLogin,      // PASS gets -ERR
        CutOnList,        // closes on "LIST n" of faultMessage
        CutOnTop,         // closes on "TOP n" of faultMessage
        CutInMessage,     // sends half of message faultMessage, then closes
        SilentInMessage,  // sends half of message faultMessage, then nothing
        SilentOnList,     // no answer to "LIST n" of faultMessage
        RefuseQuit,       // QUIT gets -ERR; the deleted messages stay
        EndlessGreeting,  // a greeting line of a megabyte with no end
        DripGreeting,     // a greeting that comes one byte every 50 ms, never ending
        EndlessLineInMessage, // RETR of faultMessage: a line with no end after the header
        EndlessLineInCapa,    // CAPA: a capability line with no end
        EndlessList,          // the whole LIST: lines without end, as fast as they go
        DripList,             // the whole LIST or UIDL: lines one byte every 50 ms, never ending
        EndlessMessage,       // RETR of faultMessage: lines without end, as fast as they go
        DripMessage,          // RETR of faultMessage: lines one byte every 50 ms, never ending
        EndlessTop,           // TOP of faultMessage: body lines without end, as fast as they go
        DripTop,              // TOP of faultMessage: header lines one byte every 50 ms, never ending
        EndlessHeaderInTop,   // TOP of faultMessage: header lines without end, as fast as they go
        SlowMessage,          // RETR of faultMessage: whole, in pieces of 4 KiB every 40 ms
    };

    // As on the wire, CR LF line ends, unstuffed; QUIT removes the deleted.
    QList<QByteArray> messages;
    Fault fault = Fault::None;
    int faultMessage = 1;
    // What "LIST n" of faultMessage says after the number, when set (empty:
    // no size at all), in place of its true size.
    std::optional<QByteArray> faultListing;
    bool offerStls = false;
    // What STLS gets; empty: "-ERR" (the offer is then refused). The server
    // never speaks TLS: a "+OK" here is followed by whatever else is given.
    QByteArray stlsAnswer;
    QList<QByteArray> commands; // every command line received
    int connections = 0;

    ScriptedPopServer()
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
    struct Session {
        QByteArray buffer;
        QSet<int> marked;
        bool silent = false;
    };

    // Writes chunk again whenever the last one has gone out, up to 64 MiB
    // (far past any limit of the client), then falls silent.
    static void feed(QTcpSocket *s, const QByteArray &chunk)
    {
        auto sent = std::make_shared<qint64>(0);
        auto more = [s, chunk, sent] {
            if (s->bytesToWrite() < chunk.size() && *sent < (qint64(64) << 20)) {
                s->write(chunk);
                *sent += chunk.size();
            }
        };
        QObject::connect(s, &QTcpSocket::bytesWritten, s, more);
        more();
    }

    // Writes pattern over and over, one byte every 50 ms.
    static void drip(QTcpSocket *s, const QByteArray &pattern)
    {
        auto *timer = new QTimer(s);
        auto at = std::make_shared<qsizetype>(0);
        QObject::connect(timer, &QTimer::timeout, s, [s, pattern, at] { s->write(pattern.mid((*at)++ % pattern.size(), 1)); });
        timer->start(50);
    }

    static QByteArray stuffed(const QByteArray &text)
    {
        QByteArray out;
        for (const QByteArray &line : text.split('\n')) {
            if (line.startsWith('.'))
                out.append('.');
            out.append(line).append('\n');
        }
        out.chop(1); // split added one line end too many
        if (!out.endsWith("\r\n"))
            out.append("\r\n");
        return out + ".\r\n";
    }

    void serve(QTcpSocket *s)
    {
        ++connections;
        auto session = std::make_shared<Session>();
        QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        if (fault == Fault::BusyGreeting) {
            s->write("-ERR too busy\r\n");
            s->disconnectFromHost();
            return;
        }
        if (fault == Fault::EndlessGreeting) {
            s->write("+OK " + QByteArray(1 << 20, 'x'));
            return;
        }
        if (fault == Fault::DripGreeting) {
            s->write("+OK ");
            drip(s, "x");
            return;
        }
        s->write("+OK scripted POP3 ready\r\n");
        QObject::connect(s, &QTcpSocket::readyRead, s, [this, s, session] {
            session->buffer += s->readAll();
            qsizetype end;
            while (!session->silent && (end = session->buffer.indexOf("\r\n")) >= 0) {
                const QByteArray line = session->buffer.left(end);
                session->buffer.remove(0, end + 2);
                commands.append(line);
                if (!answer(s, *session, line))
                    return;
            }
        });
    }

    // False when the connection is gone.
    bool answer(QTcpSocket *s, Session &session, const QByteArray &line)
    {
        const QList<QByteArray> w = line.split(' ');
        const QByteArray cmd = w.value(0).toUpper();
        const int n = w.value(1).toInt();
        const bool valid = n >= 1 && n <= messages.size() && !session.marked.contains(n);
        auto cut = [s] {
            s->abort();
            return false;
        };
        if (cmd == "CAPA" && fault == Fault::EndlessLineInCapa) {
            s->write("+OK\r\nUSER\r\n");
            feed(s, QByteArray(1 << 16, 'x'));
        } else if ((cmd == "LIST" || cmd == "UIDL") && w.size() == 1 &&
                   (fault == Fault::EndlessList || fault == Fault::DripList)) {
            s->write("+OK\r\n");
            if (fault == Fault::DripList)
                drip(s, "1 20\r\n");
            else
                feed(s, QByteArray("1 20\r\n").repeated(1 << 13));
        } else if (cmd == "CAPA") {
            s->write(offerStls ? "+OK\r\nUSER\r\nSTLS\r\n.\r\n" : "+OK\r\nUSER\r\nTOP\r\n.\r\n");
        } else if (cmd == "STLS" && !stlsAnswer.isEmpty()) {
            s->write(stlsAnswer);
        } else if (cmd == "USER") {
            s->write("+OK\r\n");
        } else if (cmd == "PASS") {
            if (fault == Fault::RefuseLogin)
                s->write("-ERR [AUTH] Authentication failed.\r\n");
            else
                s->write("+OK Logged in.\r\n");
        } else if (cmd == "STAT") {
            qsizetype total = 0;
            for (const QByteArray &m : messages)
                total += m.size();
            s->write("+OK " + QByteArray::number(messages.size()) + ' ' + QByteArray::number(total) + "\r\n");
        } else if (cmd == "LIST" && w.size() > 1) {
            if (n == faultMessage && fault == Fault::CutOnList)
                return cut();
            if (n == faultMessage && fault == Fault::SilentOnList) {
                session.silent = true;
                return false;
            }
            if (!valid)
                s->write("-ERR no such message\r\n");
            else if (n == faultMessage && faultListing)
                s->write("+OK " + QByteArray::number(n) + (faultListing->isEmpty() ? "" : " " + *faultListing) +
                         "\r\n");
            else
                s->write("+OK " + QByteArray::number(n) + ' ' + QByteArray::number(messages[n - 1].size()) + "\r\n");
        } else if (cmd == "TOP" && valid && n == faultMessage &&
                   (fault == Fault::EndlessTop || fault == Fault::DripTop || fault == Fault::EndlessHeaderInTop)) {
            s->write("+OK\r\nSubject: endless\r\n");
            if (fault == Fault::DripTop)
                drip(s, "X-Drip: y\r\n");
            else if (fault == Fault::EndlessHeaderInTop)
                feed(s, QByteArray("X-Filler: a header line that never ends the header\r\n").repeated(1 << 10));
            else
                feed(s, QByteArray("\r\n") + QByteArray("body line\r\n").repeated(1 << 12));
        } else if (cmd == "TOP") {
            if (n == faultMessage && fault == Fault::CutOnTop) {
                s->write("+OK\r\n" + messages[n - 1].left(40));
                s->flush();
                return cut();
            }
            if (!valid) {
                s->write("-ERR no such message\r\n");
            } else {
                const QByteArray &m = messages[n - 1];
                const qsizetype split = m.indexOf("\r\n\r\n");
                QByteArray top = split < 0 ? m : m.left(split + 4);
                if (split >= 0) {
                    const QList<QByteArray> body = m.mid(split + 4).split('\n');
                    const int lines = w.value(2).toInt();
                    for (int i = 0; i < lines && i < body.size(); ++i)
                        if (!(i == body.size() - 1 && body[i].isEmpty()))
                            top += body[i] + '\n';
                }
                s->write("+OK\r\n" + stuffed(top));
            }
        } else if (cmd == "RETR") {
            if (!valid) {
                s->write("-ERR no such message\r\n");
            } else if (n == faultMessage && (fault == Fault::EndlessMessage || fault == Fault::DripMessage)) {
                s->write("+OK\r\nSubject: endless\r\n\r\n");
                if (fault == Fault::DripMessage)
                    drip(s, "y\r\n");
                else
                    feed(s, QByteArray("body line\r\n").repeated(1 << 12));
            } else if (n == faultMessage && fault == Fault::SlowMessage) {
                const QByteArray whole = "+OK\r\n" + stuffed(messages[n - 1]);
                auto *timer = new QTimer(s);
                auto at = std::make_shared<qsizetype>(0);
                QObject::connect(timer, &QTimer::timeout, s, [s, timer, whole, at] {
                    s->write(whole.mid(*at, 4096));
                    *at += 4096;
                    if (*at >= whole.size())
                        timer->stop();
                });
                timer->start(40);
            } else if (n == faultMessage && fault == Fault::EndlessLineInMessage) {
                s->write("+OK\r\nSubject: endless\r\n\r\n");
                feed(s, QByteArray(1 << 16, 'x'));
            } else if (n == faultMessage && (fault == Fault::CutInMessage || fault == Fault::SilentInMessage)) {
                const QByteArray whole = stuffed(messages[n - 1]);
                s->write("+OK\r\n" + whole.left(whole.size() / 2));
                s->flush();
                if (fault == Fault::CutInMessage)
                    return cut();
                session.silent = true;
                return false;
            } else {
                s->write("+OK " + QByteArray::number(messages[n - 1].size()) + " octets\r\n" +
                         stuffed(messages[n - 1]));
            }
        } else if (cmd == "DELE") {
            if (!valid) {
                s->write("-ERR no such message\r\n");
            } else {
                session.marked.insert(n);
                s->write("+OK Marked to be deleted.\r\n");
            }
        } else if (cmd == "QUIT" && fault == Fault::RefuseQuit) {
            s->write("-ERR some deleted messages not removed\r\n");
            s->disconnectFromHost();
            return false;
        } else if (cmd == "QUIT") {
            QList<int> gone(session.marked.begin(), session.marked.end());
            std::sort(gone.begin(), gone.end(), std::greater<int>());
            for (int i : gone)
                messages.removeAt(i - 1);
            session.marked.clear();
            s->write("+OK Logging out.\r\n");
            s->disconnectFromHost();
            return false;
        } else {
            s->write("-ERR unknown command\r\n");
        }
        return true;
    }

    QTcpServer server_;
};

} // namespace morvel::test
