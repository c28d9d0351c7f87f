// WSAAsyncSelect for one socket: turns the window layer's edge-triggered
// descriptor events into Winsock's notifications, posted to a window.
//   FD_CONNECT once, with the error in the high word;
//   FD_READ when data arrives, then again only after the next recv, and
//     never while one is still queued;
//   FD_WRITE after the connection is made and after a send that would block;
//   FD_CLOSE once when the peer has closed (or reset), even while data is
//   still unread: that data is left for the final receive.
#pragma once

#include "winsock.h"

namespace morvel::wsock {

class AsyncSelect {
public:
    enum class Phase { Idle, Connecting, Connected };

    AsyncSelect(winsock::SOCKET socket, int fd, winsock::HWND hwnd, unsigned message, long events, Phase phase);
    ~AsyncSelect();
    AsyncSelect(const AsyncSelect &) = delete;
    AsyncSelect &operator=(const AsyncSelect &) = delete;

    bool watching() const { return watch_ != nullptr; }
    Phase phase() const { return phase_; }
    // connect() started; it finishes later.
    void connectStarted();
    // connect() finished at once, with this error (0: connected).
    void connectFinished(int error);
    // recv() was called: FD_READ may be posted again.
    void received();
    // send() would have blocked: FD_WRITE when there is room again.
    void sendBlocked();

private:
    static void ready(void *context, int fd, unsigned events);
    void onEvents(unsigned events);
    void connected();
    void post(long event, int error);

    winsock::SOCKET socket_;
    int fd_;
    winsock::HWND hwnd_;
    unsigned message_;
    long events_;
    Phase phase_;
    morvel::msgwin::FdWatch *watch_ = nullptr;
    bool readArmed_ = true;
    bool writeArmed_ = false;
    bool closePosted_ = false;
};

} // namespace morvel::wsock
