// The host lookup control over the system resolver (QHostInfo).
#include "host_lookup.h"

#include <QHostInfo>

namespace morvel {

HostLookup::HostLookup(QObject *parent) : QObject(parent) {}

HostLookup::~HostLookup()
{
    // Aborts a lookup still running, so that lookedUp is not called on a destroyed object.
    if (qtLookupId_ >= 0)
        QHostInfo::abortHostLookup(qtLookupId_);
}

void HostLookup::setHostName(const QString &name)
{
    hostName_ = name;
    // No lookup starts: RequestId becomes 0 and HostAddress keeps its last result.
    if (!WinsockLoaded || name.isEmpty()) {
        requestId_ = 0;
        return;
    }
    // The new lookup's id becomes the only one lookedUp accepts, so an earlier lookup's late
    // result is ignored.
    qtLookupId_ = QHostInfo::lookupHost(name, this, &HostLookup::lookedUp);
    requestId_ = qtLookupId_;
}

void HostLookup::lookedUp(const QHostInfo &info)
{
    if (info.lookupId() != qtLookupId_)
        return; // an abandoned lookup
    qtLookupId_ = -1;
    hostAddress_ = QStringLiteral("0.0.0.0");
    if (info.error() == QHostInfo::NoError) {
        const auto addresses = info.addresses();
        for (const QHostAddress &a : addresses)
            if (a.protocol() == QAbstractSocket::IPv4Protocol) {
                hostAddress_ = a.toString();
                break;
            }
        // With no IPv4 address, the first address of any protocol is used.
        if (hostAddress_ == u"0.0.0.0" && !addresses.isEmpty())
            hostAddress_ = addresses.first().toString();
    }
    emit RequestComplete(info.lookupId(), 0, 0);
}

} // namespace morvel
