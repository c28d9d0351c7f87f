// Fetching over HTTP and finger for the statistics window.
#include "stats_fetch.h"

#include "dialogs.h"
#include "msgwin.h"
#include "resolve_host.h"
#include "stats_text.h"

#include <QCoreApplication>

namespace morvel {

namespace {
quint16 fingerPort = 79; // RFC 1288
int fingerWaitMs = 30000;
} // namespace

void StatsFetch::setFingerPort(quint16 port)
{
    fingerPort = port ? port : 79;
}

void StatsFetch::setFingerWaitMs(int ms)
{
    fingerWaitMs = ms > 0 ? ms : 30000;
}

StatsFetch::StatsFetch(QObject *parent) : QObject(parent)
{
    connect(&HTTP1, &HttpControlHost::Transfer, this, &StatsFetch::HTTP1_Transfer);
    connect(&Sockline1, &Sockline::Connected, this, &StatsFetch::Sockline1_Connected);
    connect(&Sockline1, &Sockline::DataIn, this, &StatsFetch::Sockline1_DataIn);
    connect(&Sockline1, &Sockline::Disconnected, this, &StatsFetch::Sockline1_Disconnected);
}

StatsFetch::~StatsFetch() = default;

int StatsFetch::httpFailed()
{
    HTTPError = HTTP1.Err().description;
    MsgBox(QStringLiteral("An HTTP error has occurred.\r\n") + HTTPError, vbCritical, QStringLiteral("HTTP Error"));
    HTTPBusy = false;
    return 1;
}

int StatsFetch::FetchHTTP(const QString &url)
{
    HTTPAborted = false;
    ReplyCut = false;
    HTTPError.clear();
    if (Ending) {
        ReceiveBuffer.clear();
        return 2;
    }
    HTTPBusy = true;
    bool ok = false;
    const bool loaded = HTTP1.get(QStringLiteral("WinsockLoaded"), &ok).toBool();
    if (!ok || (!loaded && !HTTP1.put(QStringLiteral("WinsockLoaded"), true)))
        return httpFailed();
    QCoreApplication::processEvents();

    const HttpTarget target = rewriteHttpUrl(url, ResolveHost);
    if (!HTTP1.put(QStringLiteral("OtherHeaders"), target.otherHeaders) ||
        !HTTP1.put(QStringLiteral("URL"), target.url))
        return httpFailed();
    ReceiveBuffer.clear();
    // A click on the status bar while the events ran above was meant for
    // this source: its exchange is not started.
    if (!HTTPAborted) {
        // Returns when the exchange is over; HTTP1_Transfer fills the buffer
        // meanwhile. An abort from the status bar that comes while the
        // control still connects ends the exchange as "Interrupted.": an
        // abort, not an error. So does the end of the program, which also
        // ends the fetches still to come.
        if (!HTTP1.put(QStringLiteral("Action"), 1)) {
            const bool interrupted = HTTP1.Err().number == 20302;
            if (interrupted && msgwin::EventLoopsEnded())
                Ending = HTTPAborted = true;
            if (!(HTTPAborted && interrupted))
                return httpFailed();
        }
    }
    if (!HTTP1.put(QStringLiteral("WinsockLoaded"), false))
        return httpFailed();
    const int result = HTTPAborted ? 2 : 0;
    QCoreApplication::processEvents();
    HTTPBusy = false;
    return result;
}

void StatsFetch::HTTP1_Transfer(qint64 BytesTransferred, const QByteArray &Text)
{
    if (BytesTransferred < HttpKeepBelow) {
        ReceiveBuffer.append(Text);
        return;
    }
    if (ReplyCut)
        return;
    // The page is cut here; the rest is not waited for. Ending the exchange
    // is no abort: the fetch keeps what came.
    ReplyCut = true;
    (void)HTTP1.put(QStringLiteral("Action"), 0);
}

void StatsFetch::fingerFailed(const QString &description)
{
    // A CR alone goes before the description: the box breaks the line there.
    MsgBox(QStringLiteral("A finger error has occurred.\r") + description, vbCritical, QStringLiteral("Finger Error"));
    Sockline1.setIsConnected(false);
}

void StatsFetch::FetchFinger(const QString &source)
{
    ReplyCut = false;
    if (Ending) {
        ReceiveBuffer.clear();
        return;
    }
    const FingerSource query = splitFingerSource(source);
    Sockline1.WinsockLoaded = true;
    Sockline1.EOL = "\r\n";
    if (Sockline1.IsConnected())
        Sockline1.setIsConnected(false);
    FingerUser = query.user;
    FingerHost = query.lookUp ? ResolveHost(query.host) : query.host;
    if (!Sockline1.setRemoteHost(FingerHost) || !Sockline1.setRemotePort(fingerPort) ||
        !Sockline1.setIsConnected(true))
        return fingerFailed(Sockline1.ErrorDescription());
    FingerDone = false;

    EventWait::Outcome outcome = wait_.until([this] { return Sockline1.IsConnected() || FingerDone; },
                                             QDeadlineTimer(fingerWaitMs));
    if (outcome != EventWait::Outcome::LoopEnded && Sockline1.IsConnected()) {
        ReceiveBuffer.clear();
        if (!Sockline1.setDataToSend(FingerUser.toUtf8() + '\n'))
            return fingerFailed(Sockline1.ErrorDescription());
        FingerDone = false;
        fingerWaiting_ = true;
        wait_.until([this] { return !Sockline1.IsConnected() || FingerDone; }, QDeadlineTimer(fingerWaitMs));
        fingerWaiting_ = false;
        // A reply still open when the wait ends keeps what came; the rest
        // is not taken, so none of it reaches the next page.
        if (Sockline1.InUse())
            Sockline1.setIsConnected(false);
        return;
    }
    if (!FingerDone && outcome != EventWait::Outcome::LoopEnded)
        MsgBox(QStringLiteral("Connection timed out."), vbCritical, QStringLiteral("Finger Error"));
    ReceiveBuffer.clear();
    Sockline1.setIsConnected(false);
}

void StatsFetch::Sockline1_Connected(int StatusCode, const QString &Description)
{
    if (StatusCode != 0) {
        MsgBox(QStringLiteral("Connection failed: ") + Description, vbCritical, QStringLiteral("Finger Error"));
        FingerDone = true;
    }
    wait_.wake();
}

void StatsFetch::Sockline1_DataIn(const QByteArray &Text, bool)
{
    // Only the fetch that waits for a reply takes one.
    if (!fingerWaiting_)
        return;
    const qsizetype room = FingerReplyLimit - ReceiveBuffer.size();
    if (Text.size() <= room) {
        ReceiveBuffer.append(Text);
        return;
    }
    // A reply that never ends: keep the first megabyte and hang up.
    ReceiveBuffer.append(Text.left(room));
    ReplyCut = true;
    Sockline1.setIsConnected(false);
    FingerDone = true;
    wait_.wake();
}

void StatsFetch::Sockline1_Disconnected(int StatusCode, const QString &Description)
{
    if (StatusCode != 0)
        MsgBox(QStringLiteral("Finger failed: ") + Description, vbCritical, QStringLiteral("Finger Error"));
    FingerDone = true;
    wait_.wake();
}

void StatsFetch::stopFinger()
{
    if (Sockline1.InUse()) {
        Sockline1.setIsConnected(false);
        FingerDone = true;
        wait_.wake();
    }
}

void StatsFetch::stopHttp()
{
    HTTPAborted = true;
    ListUpdateAborted = true;
    // No control made yet: there is nothing to stop.
    if (HTTP1.isCreated())
        (void)HTTP1.put(QStringLiteral("Action"), 0);
}

} // namespace morvel
