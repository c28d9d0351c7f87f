// A small finger server on 127.0.0.1 (RFC 1288): it reads one query line,
// answers the named user from its table with CR LF line ends and closes, as
// finger servers do. For fault tests it can refuse connections, take none
// (the connection never completes), stay silent after the query, close in
// the middle of its reply, send the rest of it later, or never stop sending. It runs in the test's
// own event loop.
#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <memory>

namespace morvel::test {

class FingerServer {
public:
    enum class Mode {
        Answer,   // the whole reply, then close
        Refuse,   // nothing listens on the port
        NoAccept, // the accept queue is full: the connection never completes
        Silent,   // reads the query, says nothing, keeps the connection
        Part,     // sends the first half of the reply, then stays silent
        Cut,      // sends the first half of the reply, then closes
        Endless,  // sends the reply over and over and never closes
        Later,    // sends the first half, the rest laterMs after, and stays open
    };

    explicit FingerServer(Mode mode = Mode::Answer) : mode_(mode)
    {
        if (mode == Mode::NoAccept)
            server_.setListenBacklogSize(0);
        server_.listen(QHostAddress::LocalHost, 0);
        port_ = server_.serverPort();
        if (mode == Mode::Refuse) {
            server_.close();
            return;
        }
        if (mode == Mode::NoAccept) {
            // One connection nobody takes fills the queue of length 0.
            server_.pauseAccepting();
            filler_.connectToHost(QHostAddress::LocalHost, port_);
            filler_.waitForConnected(2000);
            return;
        }
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
            while (QTcpSocket *s = server_.nextPendingConnection())
                serve(s);
        });
    }

    // Replies by user name; an unknown user gets unknownReply.
    QMap<QByteArray, QByteArray> replies;
    QByteArray unknownReply = "finger: no such user.\r\n";
    // Every query line received, without its line end.
    QList<QByteArray> queries;
    // Bytes sent by the endless mode so far, and whether its peer went away.
    qint64 endlessSent = 0;
    bool peerClosed = false;
    int laterMs = 500;

    quint16 port() const { return port_; }

private:
    void serve(QTcpSocket *s)
    {
        sockets_.append(s);
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(s, &QTcpSocket::disconnected, s, [this, s] {
            peerClosed = true;
            s->deleteLater();
        });
        QObject::connect(s, &QTcpSocket::readyRead, s, [this, s, buffer] {
            if (buffer->contains('\n'))
                return; // one query per connection
            buffer->append(s->readAll());
            const qsizetype end = buffer->indexOf('\n');
            if (end < 0)
                return;
            QByteArray user = buffer->left(end);
            if (user.endsWith('\r'))
                user.chop(1);
            queries.append(user);
            answer(s, replies.value(user, unknownReply));
        });
    }

    void answer(QTcpSocket *s, const QByteArray &reply)
    {
        switch (mode_) {
        case Mode::Silent:
            return;
        case Mode::Part:
            s->write(reply.left(reply.size() / 2));
            return;
        case Mode::Later: {
            s->write(reply.left(reply.size() / 2));
            QPointer<QTcpSocket> socket(s);
            QTimer::singleShot(laterMs, s, [socket, rest = reply.mid(reply.size() / 2)] {
                if (socket && socket->state() == QAbstractSocket::ConnectedState)
                    socket->write(rest);
            });
            return;
        }
        case Mode::Cut:
            s->write(reply.left(reply.size() / 2));
            s->disconnectFromHost();
            return;
        case Mode::Endless: {
            const QByteArray chunk = reply.repeated(std::max<qsizetype>(1, 16384 / std::max<qsizetype>(1, reply.size())));
            auto more = [this, s, chunk] {
                while (s->state() == QAbstractSocket::ConnectedState && s->bytesToWrite() < 65536) {
                    s->write(chunk);
                    endlessSent += chunk.size();
                }
            };
            QObject::connect(s, &QTcpSocket::bytesWritten, s, more);
            more();
            return;
        }
        default:
            s->write(reply);
            s->disconnectFromHost();
        }
    }

    Mode mode_;
    QTcpServer server_;
    QTcpSocket filler_;
    quint16 port_ = 0;
    QList<QPointer<QTcpSocket>> sockets_;
};

} // namespace morvel::test
