// How the statistics window fetches text: web pages through its HTTP
// control (HTTP1) and finger replies through its TCP port control
// (Sockline1). Both leave what arrived in ReceiveBuffer as bytes. The waits
// sleep in the event loop, so the windows keep running and a click on the
// status bar (or closing the window) can end a fetch.
#pragma once

#include "event_wait.h"
#include "http_control_host.h"
#include "sockline.h"

#include <QByteArray>
#include <QObject>
#include <QString>

namespace morvel {

class StatsFetch : public QObject {
    Q_OBJECT
public:
    explicit StatsFetch(QObject *parent = nullptr);
    ~StatsFetch() override;

    HttpControlHost HTTP1;
    Sockline Sockline1;

    // What the running or last fetch received.
    QByteArray ReceiveBuffer;
    // True when the last fetch dropped data past its limit (31,000 bytes of
    // a web page, 1 MB of a finger reply).
    bool ReplyCut = false;
    // The error the last failed web fetch showed; empty after any other end.
    QString HTTPError;
    bool HTTPBusy = false;
    bool HTTPAborted = false;
    bool FingerDone = false;
    bool ListUpdateAborted = false;
    QString FingerUser, FingerHost;
    // Set when the window is asked to close, or when the program ends during
    // a web fetch: fetches that start return at once.
    bool Ending = false;

    // 0 fetched, 1 failed (a message was shown), 2 aborted.
    int FetchHTTP(const QString &url);
    void FetchFinger(const QString &source);

    void HTTP1_Transfer(qint64 BytesTransferred, const QByteArray &Text);
    void Sockline1_Connected(int StatusCode, const QString &Description);
    void Sockline1_DataIn(const QByteArray &Text, bool EOL);
    void Sockline1_Disconnected(int StatusCode, const QString &Description);

    // The status bar's abort: ends a finger connection (made or still being
    // made), and tells a web fetch to stop.
    void stopFinger();
    void stopHttp();

    // Tests name their finger server's port (79 otherwise) and shorten the
    // 30-second waits.
    static void setFingerPort(quint16 port);
    static void setFingerWaitMs(int ms);

private:
    int httpFailed();
    void fingerFailed(const QString &description);

    EventWait wait_;
    bool fingerWaiting_ = false; // a finger fetch waits for its reply
};

} // namespace morvel
