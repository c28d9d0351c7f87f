// ResolveHost and the completion handler of the host lookup control.
#include "resolve_host.h"

#include "shared_state.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

namespace morvel {

namespace {
int resolveWaitMs = 10000;
}

void setResolveWaitMs(int ms)
{
    resolveWaitMs = ms > 0 ? ms : 10000;
}

HostLookup &Hostlook1()
{
    static QPointer<HostLookup> control;
    if (!control) {
        control = new HostLookup(QCoreApplication::instance());
        QObject::connect(control, &HostLookup::RequestComplete, control,
                         [](qint32 requestId, int, int) { Hostlook1_RequestComplete(requestId); });
    }
    return *control;
}

void Hostlook1_RequestComplete(qint32 requestId)
{
    SharedState &s = shared();
    if (requestId == s.HostLookupRequest)
        s.HostLookupDone = true;
    s.HostLookupRequest = 0;
}

QString ResolveHost(const QString &host)
{
    bool numeric = true;
    for (QChar c : host)
        if (!c.isDigit() && c != u'.')
            numeric = false;
    if (numeric)
        return host;

    SharedState &s = shared();
    s.HostLookupDone = false;
    QPointer<HostLookup> control = &Hostlook1();
    control->WinsockLoaded = true;
    QCoreApplication::processEvents();
    if (!control)
        return host;
    control->setHostName(host.trimmed());
    s.HostLookupRequest = control->RequestId();

    // Wait for the matching completion, the windows running meanwhile.
    const QDeadlineTimer deadline(resolveWaitMs);
    while (!s.HostLookupDone && !deadline.hasExpired() && control) {
        QEventLoop loop;
        QTimer::singleShot(deadline.remainingTime(), &loop, &QEventLoop::quit);
        QObject::connect(control, &HostLookup::RequestComplete, &loop, &QEventLoop::quit, Qt::QueuedConnection);
        QObject::connect(control, &QObject::destroyed, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (!control)
        return host;
    const QString address = control->HostAddress();
    if (s.HostLookupDone && address != u"0.0.0.0" && !address.isEmpty())
        return address;
    return host;
}

} // namespace morvel
