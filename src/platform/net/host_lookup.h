// The host lookup control: resolves one host name at a time in the
// background and reports the end of each lookup with its request id.
#pragma once

#include <QObject>
#include <QString>

class QHostInfo;

namespace morvel {

class HostLookup : public QObject {
    Q_OBJECT
public:
    explicit HostLookup(QObject *parent = nullptr);
    ~HostLookup() override;

    // Must be true before a lookup; kept for the order of use callers follow.
    bool WinsockLoaded = false;
    // Setting the name starts a lookup and gives it a new RequestId.
    void setHostName(const QString &name);
    QString HostName() const { return hostName_; }
    qint32 RequestId() const { return requestId_; }
    // The dotted address of the last finished lookup (IPv4 preferred);
    // "0.0.0.0" when it failed, "" before any lookup finished.
    QString HostAddress() const { return hostAddress_; }

signals:
    // A lookup ended; the two further arguments are always 0.
    void RequestComplete(qint32 requestId, int reserved1, int reserved2);

private:
    void lookedUp(const QHostInfo &info);

    QString hostName_;
    QString hostAddress_;
    qint32 requestId_ = 0;
    int qtLookupId_ = -1;
};

} // namespace morvel
