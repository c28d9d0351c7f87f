// The TCP port control: one client connection to a host and port, with the
// members, events and order of use its callers follow. Writing IsConnected
// true starts a connection and returns at once; Connected reports it (status
// 0) or its failure (a Winsock code and text, "[10061] Connection
// refused."). Received bytes come through DataIn in pieces cut after each
// EOL, line ends kept: a piece that ends with EOL comes with eol true, what
// follows the last EOL with eol false. Disconnected reports a close by the
// peer (status 0) or a broken connection. Closing from this side (writing
// IsConnected false) raises no event. Every event is raised from the event
// loop, never inside a member write.
#pragma once

#include <QAbstractSocket>
#include <QByteArray>
#include <QObject>
#include <QString>

class QTcpSocket;

namespace morvel {

class Sockline : public QObject {
    Q_OBJECT
public:
    explicit Sockline(QObject *parent = nullptr);
    ~Sockline() override;

    // Must be true before a connection is started.
    bool WinsockLoaded = false;
    // The line end after which DataIn cuts the received bytes; empty hands
    // on each block as it comes.
    QByteArray EOL = "\r\n";

    // Member writes that fail return false and leave ErrorNumber and
    // ErrorDescription set.
    QString RemoteHost() const { return remoteHost_; }
    bool setRemoteHost(const QString &host);
    int RemotePort() const { return remotePort_; }
    bool setRemotePort(int port);
    // True once connected, until either side closes.
    bool IsConnected() const;
    // True from the start of a connection until it is closed: connected, or
    // still connecting.
    bool InUse() const { return socket_ != nullptr; }
    bool setIsConnected(bool connect);
    bool setDataToSend(const QByteArray &data);

    int ErrorNumber() const { return errorNumber_; }
    QString ErrorDescription() const { return errorDescription_; }

    // The Winsock code for a socket failure, before or after the connection was made.
    static int winsockCode(QAbstractSocket::SocketError error, bool afterConnect);

signals:
    void Connected(int StatusCode, const QString &Description);
    void DataIn(const QByteArray &Text, bool EOL);
    void Disconnected(int StatusCode, const QString &Description);

private:
    bool fail(int number, const QString &description);
    void drop();
    void onConnected();
    void onReadyRead();
    void onDisconnected();
    void onError(QAbstractSocket::SocketError error);
    // False when the connection went away while the pieces were handed on.
    bool deliver(const QByteArray &bytes);

    QTcpSocket *socket_ = nullptr;
    bool connected_ = false;
    bool starting_ = false; // inside the write that starts a connection
    quint64 generation_ = 0;
    QString remoteHost_;
    int remotePort_ = 0;
    int errorNumber_ = 0;
    QString errorDescription_;
};

} // namespace morvel
