// Winsock's socket notifications over the window layer's descriptor watch.
#include "async_select.h"

#include "bsd_socket.h"

namespace morvel::wsock {

using namespace winsock;
namespace mw = morvel::msgwin;

AsyncSelect::AsyncSelect(SOCKET socket, int fd, HWND hwnd, unsigned message, long events, Phase phase)
    : socket_(socket), fd_(fd), hwnd_(hwnd), message_(message), events_(events), phase_(phase)
{
    watch_ = mw::WatchFd(fd, &AsyncSelect::ready, this);
    if (phase_ == Phase::Connected)
        connected();
}

AsyncSelect::~AsyncSelect()
{
    mw::UnwatchFd(watch_);
}

void AsyncSelect::connectStarted()
{
    phase_ = Phase::Connecting;
}

void AsyncSelect::connectFinished(int error)
{
    phase_ = error ? Phase::Idle : Phase::Connecting;
    post(FD_CONNECT, error);
    if (!error)
        connected();
}

void AsyncSelect::received()
{
    if (phase_ != Phase::Connected)
        return;
    readArmed_ = true;
    if (bsd::unreadBytes(fd_) > 0) {
        readArmed_ = false;
        post(FD_READ, 0);
    }
}

void AsyncSelect::sendBlocked()
{
    writeArmed_ = true;
}

void AsyncSelect::ready(void *context, int, unsigned events)
{
    static_cast<AsyncSelect *>(context)->onEvents(events);
}

void AsyncSelect::onEvents(unsigned events)
{
    if (phase_ == Phase::Connecting) {
        int error = bsd::pendingError(fd_);
        if (error) {
            phase_ = Phase::Idle;
            post(FD_CONNECT, error);
            return;
        }
        if (!(events & mw::FdWritable) || !bsd::isConnected(fd_))
            return; // still in progress
        post(FD_CONNECT, 0);
        connected();
        // Data or a close that came with the connection is looked at below.
    }
    if (phase_ != Phase::Connected)
        return;
    if ((events & mw::FdReadable) && readArmed_ && bsd::unreadBytes(fd_) > 0) {
        readArmed_ = false;
        post(FD_READ, 0);
    }
    if ((events & (mw::FdPeerClosed | mw::FdError)) && !closePosted_) {
        closePosted_ = true;
        post(FD_CLOSE, (events & mw::FdError) ? bsd::pendingError(fd_) : 0);
    }
    if ((events & mw::FdWritable) && writeArmed_) {
        writeArmed_ = false;
        post(FD_WRITE, 0);
    }
}

void AsyncSelect::connected()
{
    phase_ = Phase::Connected;
    post(FD_WRITE, 0);
    if (bsd::unreadBytes(fd_) > 0) {
        readArmed_ = false;
        post(FD_READ, 0);
    }
}

void AsyncSelect::post(long event, int error)
{
    if (!(events_ & event))
        return;
    // A read notification still queued covers every later one: a receiver
    // that reads a little at a time must not pile up one per read.
    if (event == FD_READ)
        mw::PostMessageOnce(hwnd_, message_, mw::WPARAM(socket_), WSAMAKESELECTREPLY(int(event), error));
    else
        mw::PostMessage(hwnd_, message_, mw::WPARAM(socket_), WSAMAKESELECTREPLY(int(event), error));
}

} // namespace morvel::wsock
