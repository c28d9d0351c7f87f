// ResolveHost and the completion handler of the host lookup control.
#include "resolve_host.h"

#include "shared_state.h"

#include "event_wait.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPointer>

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

    // Wait for the matching completion, the windows running meanwhile. The
    // completion handler above runs before the wake; the end of the
    // program ends the wait as well (the name then stays as it is).
    EventWait wait;
    const QMetaObject::Connection completed =
        QObject::connect(control, &HostLookup::RequestComplete, control, [&wait] { wait.wake(); });
    const QMetaObject::Connection gone = QObject::connect(control, &QObject::destroyed, [&wait] { wait.wake(); });
    const EventWait::Outcome outcome =
        wait.until([&] { return s.HostLookupDone || !control; }, QDeadlineTimer(resolveWaitMs));
    QObject::disconnect(completed);
    QObject::disconnect(gone);
    if (!control || outcome == EventWait::Outcome::LoopEnded)
        return host;
    const QString address = control->HostAddress();
    if (s.HostLookupDone && address != u"0.0.0.0" && !address.isEmpty())
        return address;
    return host;
}

} // namespace morvel
