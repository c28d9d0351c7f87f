// The TCP port control over QTcpSocket.
#include "sockline.h"

#include "winsock_errors.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

namespace morvel {

namespace {
// Status 0 reads "OK". Any other code goes through the shared Winsock table, which gives "[code]
// (no description available)" where it has no row.
QString describe(int code)
{
    return code == 0 ? QStringLiteral("OK") : QString::fromStdString(winsockErrorDescription(code));
}
} // namespace

Sockline::Sockline(QObject *parent) : QObject(parent) {}

Sockline::~Sockline()
{
    drop();
}

// Maps each Qt error to a fixed Winsock number, and three cases depend on whether the connection
// had been made. RemoteHostClosedError after connecting yields 0, which onError treats as an
// orderly close left to disconnected(). Unlisted errors fall to one of two catch-all numbers.
int Sockline::winsockCode(QAbstractSocket::SocketError error, bool afterConnect)
{
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError: return 10061;
    case QAbstractSocket::RemoteHostClosedError: return afterConnect ? 0 : 10054;
    case QAbstractSocket::HostNotFoundError: return 11001;
    case QAbstractSocket::SocketAccessError: return 10013;
    case QAbstractSocket::SocketResourceError: return 10055;
    case QAbstractSocket::SocketTimeoutError: return 10060;
    case QAbstractSocket::NetworkError: return afterConnect ? 10054 : 10051;
    case QAbstractSocket::AddressInUseError: return 10048;
    case QAbstractSocket::SocketAddressNotAvailableError: return 10049;
    case QAbstractSocket::UnsupportedSocketOperationError: return 10047;
    default: return afterConnect ? 10053 : 10050;
    }
}

bool Sockline::fail(int number, const QString &description)
{
    errorNumber_ = number;
    errorDescription_ = description;
    return false;
}

bool Sockline::setRemoteHost(const QString &host)
{
    // A socket exists both while connecting and while connected, so both states refuse the change.
    if (socket_)
        return fail(20102, QStringLiteral("You cannot change the RemoteHost at this time. A connection is in progress."));
    remoteHost_ = host;
    return true;
}

bool Sockline::setRemotePort(int port)
{
    if (socket_)
        return fail(20101, QStringLiteral("You cannot change the RemotePort at this time. A connection is in progress."));
    // Only the low 16 bits are kept: 65537 becomes 1 and -1 becomes 65535.
    remotePort_ = port & 0xFFFF;
    return true;
}

bool Sockline::IsConnected() const
{
    return socket_ && connected_;
}

// Writing false closes through drop, with no event. Writing true checks, in order, the loaded
// flag, an existing socket, the host and the port, each with its own error number. It then starts
// connectToHost and returns before the outcome is known.
bool Sockline::setIsConnected(bool connect)
{
    if (!connect) {
        drop();
        return true;
    }
    if (!WinsockLoaded)
        return fail(10093, describe(10093));
    if (socket_)
        return fail(20105, QStringLiteral("Already connected. If you want to reconnect, close the current connection first."));
    if (remoteHost_.isEmpty() || remoteHost_ == u"0.0.0.0")
        return fail(20103, QStringLiteral("The RemoteHost address is invalid (0.0.0.0)."));
    if (remotePort_ == 0)
        return fail(20117, QStringLiteral("RemotePort can't be zero. Please specify a valid service port number."));

    socket_ = new QTcpSocket(this);
    connected_ = false;
    // A new generation lets a deferred error or a delivery loop from an earlier socket see that it
    // is stale.
    ++generation_;
    QObject::connect(socket_, &QTcpSocket::connected, this, &Sockline::onConnected);
    QObject::connect(socket_, &QTcpSocket::readyRead, this, &Sockline::onReadyRead);
    QObject::connect(socket_, &QTcpSocket::disconnected, this, &Sockline::onDisconnected);
    QObject::connect(socket_, &QTcpSocket::errorOccurred, this, &Sockline::onError);
    // starting_ covers the span of connectToHost, during which errorOccurred may fire
    // synchronously. onError then defers its report, so no event is raised inside this write.
    starting_ = true;
    socket_->connectToHost(remoteHost_, static_cast<quint16>(remotePort_));
    starting_ = false;
    return true;
}

bool Sockline::setDataToSend(const QByteArray &data)
{
    // IsConnected needs the connected signal first, so this also fails with 10057 while still
    // connecting.
    if (!IsConnected())
        return fail(10057, describe(10057));
    socket_->write(data);
    return true;
}

// socket_ is cleared and generation_ bumped before teardown, so handlers further up the stack see
// the connection gone. Disconnecting first keeps abort() from calling back into this object.
// deleteLater avoids deleting a socket whose signal may still be running.
void Sockline::drop()
{
    if (!socket_)
        return;
    QTcpSocket *s = socket_;
    socket_ = nullptr;
    connected_ = false;
    ++generation_;
    s->disconnect(this);
    s->abort();
    s->deleteLater();
}

void Sockline::onConnected()
{
    connected_ = true;
    emit Connected(0, describe(0));
}

// Cuts after each EOL. With EOL CR LF, "a\r\nb" gives DataIn("a\r\n", true) and then DataIn("b",
// false); an empty EOL gives the whole block with eol false. After each emit it returns false if a
// receiver destroyed this object or closed or reopened the connection.
bool Sockline::deliver(const QByteArray &bytes)
{
    const quint64 generation = generation_;
    QPointer<Sockline> self = this;
    qsizetype from = 0;
    if (!EOL.isEmpty()) {
        qsizetype at;
        while ((at = bytes.indexOf(EOL, from)) >= 0) {
            const qsizetype end = at + EOL.size();
            emit DataIn(bytes.mid(from, end - from), true);
            if (!self || generation_ != generation)
                return false;
            from = end;
        }
    }
    if (from < bytes.size()) {
        emit DataIn(bytes.mid(from), false);
        if (!self || generation_ != generation)
            return false;
    }
    return true;
}

void Sockline::onReadyRead()
{
    if (socket_)
        deliver(socket_->readAll());
}

void Sockline::onDisconnected()
{
    if (!socket_)
        return;
    // What arrived with the close is handed on before the close itself.
    if (!deliver(socket_->readAll()))
        return;
    // Reached only when no DataIn receiver closed the connection while the last bytes were handed
    // on.
    drop();
    emit Disconnected(0, describe(0));
}

void Sockline::onError(QAbstractSocket::SocketError error)
{
    if (!socket_)
        return;
    if (starting_) {
        // A failure found inside the write is reported from the event loop.
        const quint64 generation = generation_;
        // The generation check drops the failure of a socket closed or replaced before the event
        // loop runs. The retried call sees starting_ false.
        QTimer::singleShot(0, this, [this, error, generation] {
            if (generation_ == generation)
                onError(error);
        });
        return;
    }
    // Whether connected had fired picks both the code and the event. Once connected, the failure
    // is reported through Disconnected; while connecting, through Connected with the code.
    const bool after = connected_;
    const int code = winsockCode(error, after);
    if (after && code == 0)
        return; // the peer closed; disconnected() follows
    // Bytes still buffered are handed on before the break is reported, as in onDisconnected.
    if (after && !deliver(socket_->readAll()))
        return;
    drop();
    if (after)
        emit Disconnected(code, describe(code));
    else
        emit Connected(code, describe(code));
}

} // namespace morvel
