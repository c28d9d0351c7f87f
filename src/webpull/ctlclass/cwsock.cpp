// The socket class: settings, connect, the notification handler, the
// receive loop, close and send.
#include "cwsock.h"

#include "msg_window.h"
#include "winsock_table.h"

#include <cstring>

namespace morvel::webpull {

using namespace winsock;
using Clock = std::chrono::steady_clock;

namespace {

// The length of one timing second in milliseconds, shared by every socket; Seconds(n) multiplies
// by it, so all connect, send and exchange limits scale together.
int secondMs = 1000;
// One running count of interrupts for all sockets. A wait records it at its start, and
// InterruptedSince compares against that mark, so an interrupt from before the wait never ends it.
std::uint64_t interrupts = 0;

// These texts go into message_ next to the matching error code. Each setter clears message_ first,
// so a text from an earlier failure never stays.
const char *const TextPortWhileConnected =
    "You cannot change the RemotePort at this time. A connection is in progress.";
const char *const TextHostWhileConnected =
    "You cannot change the RemoteHost at this time. A connection is in progress.";
const char *const TextAlreadyConnected =
    "Already connected. If you want to reconnect, close the current connection first.";
const char *const TextInvalidAddress = "The RemoteHost address is invalid (0.0.0.0).";
const char *const TextZeroPort = "RemotePort can't be zero. Please specify a valid service port number.";

Status lastError()
{
    return Status(Winsock().WSAGetLastError());
}

// A dotted address or a name looked up with the blocking look-up; the first
// address of the answer. Winsock not loaded (10093) counts as no error.
Status lookUp(const char *text, std::uint32_t &address)
{
    // Cleared first, so an empty text or any failure leaves address 0, which SetConnected later
    // refuses as ErrInvalidAddress.
    address = 0;
    if (!text || !*text)
        return 0;
    // gethostbyname below is a blocking call, so any blocking call already in progress on this
    // thread is cancelled before it.
    if (Winsock().WSAIsBlocking())
        Winsock().WSACancelBlockingCall();
    winsock::u_long dotted = Winsock().inet_addr(text);
    if (dotted != INADDR_NONE) {
        address = dotted;
        return 0;
    }
    hostent *host = Winsock().gethostbyname(text);
    if (!host || !host->h_addr_list || !host->h_addr_list[0]) {
        Status error = lastError();
        return error == WSANOTINITIALISED ? 0 : error;
    }
    // The first address of the answer is copied as four bytes in network order, as sin_addr
    // expects.
    std::memcpy(&address, host->h_addr_list[0], sizeof address);
    return 0;
}

} // namespace

void cwsock::setSecondLengthMs(int ms)
{
    // Any value that is not positive gives the default: 0 or -5 gives 1000.
    secondMs = ms > 0 ? ms : 1000;
}

int cwsock::secondLengthMs()
{
    return secondMs;
}

std::chrono::milliseconds cwsock::Seconds(int n)
{
    // The product is taken in 64 bits, so a large n times a long second cannot overflow int.
    // Seconds(120) at 1000 ms is 120000 ms.
    return std::chrono::milliseconds(std::int64_t(n) * secondMs);
}

// Nothing is set up here. The receive buffer is allocated only by InitSocket, and until then
// ReceiveLoop finds no room and receives nothing.
cwsock::cwsock(SocketOwner *owner) : WinsockClient(owner)
{
}

msgwin::HWND cwsock::Window()
{
    // The window is fetched once and kept. While closing_ is set, the owner is never asked, and
    // Window gives nullptr if it was never fetched.
    if (!window_ && owner_ && !closing_)
        window_ = owner_->MessageWindow();
    return window_;
}

cwsock::~cwsock()
{
    // closing_ makes HandleSocketMessage and Window ignore everything from now on. Clearing the
    // shared life flag tells every frame still on the stack that it must not touch members after
    // its callback returns.
    closing_ = true;
    *life_ = false;
    // An abortive close, without events.
    SetLinger(false);
    if (Winsock().WSAIsBlocking())
        Winsock().WSACancelBlockingCall();
    if (socket_ != INVALID_SOCKET) {
        // Notifications are stopped before the close, so no message for this handle reaches a
        // destroyed object. No Disconnected event is fired.
        Winsock().WSAAsyncSelect(socket_, Window(), 0, 0);
        Winsock().closesocket(socket_);
        socket_ = INVALID_SOCKET;
    }
    buffer_.Release();
}

Status cwsock::InitSocket()
{
    // Every setting goes back to its default, including the 2048-byte buffer sizes and an empty
    // end-of-line. The socket handle is dropped without a close.
    ResetBase();
    window_ = owner_ ? owner_->MessageWindow() : nullptr;
    receiveBufferSize_ = sendBufferSize_ = 2048;
    remoteAddress_ = 0;
    remotePort_ = localPort_ = 0;
    bytesSent_ = 0;
    connected_ = inReceive_ = keepAlive_ = closePending_ = false;
    socket_ = INVALID_SOCKET;
    acceptData_ = linger_ = true;
    buffer_.SetEOL(nullptr, 0);
    // Without its buffer the socket cannot receive: the object is not made.
    return buffer_.Allocate(2048) ? 0 : ErrOutOfMemory;
}

// --- settings ---

Status cwsock::SetRemoteHost(const char *text)
{
    // A host change is refused as soon as a socket exists, even while the connect is still
    // pending. A failed look-up leaves remoteAddress_ at 0.
    message_ = nullptr;
    if (socket_ != INVALID_SOCKET) {
        message_ = TextHostWhileConnected;
        return ErrHostWhileConnected;
    }
    return lookUp(text, remoteAddress_);
}

Status cwsock::SetRemotePort(std::uint16_t port)
{
    message_ = nullptr;
    if (socket_ != INVALID_SOCKET) {
        message_ = TextPortWhileConnected;
        return ErrPortWhileConnected;
    }
    remotePort_ = port;
    return 0;
}

const char *cwsock::LocalHost()
{
    message_ = nullptr;
    // Sources are tried in order: the bound address of the connected socket, then the address set
    // with SetLocalHost, then the machine's host name. If even the host name fails, the error text
    // is used. inet_ntoa returns a shared buffer, so the text is copied into localHost_.
    if (connected_ && socket_ != INVALID_SOCKET) {
        sockaddr_in local{};
        int length = sizeof local;
        if (Winsock().getsockname(socket_, reinterpret_cast<sockaddr *>(&local), &length) == 0)
            if (const char *dotted = Winsock().inet_ntoa(local.sin_addr)) {
                std::snprintf(localHost_, sizeof localHost_, "%s", dotted);
                return localHost_;
            }
    }
    if (localAddress_ != 0) {
        if (const char *dotted = Winsock().inet_ntoa(in_addr{localAddress_})) {
            std::snprintf(localHost_, sizeof localHost_, "%s", dotted);
            return localHost_;
        }
    }
    if (Winsock().gethostname(localHost_, sizeof localHost_) != 0)
        LoadErrorText(lastError(), localHost_, sizeof localHost_);
    // Forces termination in case gethostname filled the whole buffer.
    localHost_[sizeof localHost_ - 1] = '\0';
    return localHost_;
}

Status cwsock::SetLocalHost(const char *text)
{
    message_ = nullptr;
    // The address is only stored. SetConnected binds INADDR_ANY, and this value is what LocalHost
    // reports while not connected.
    return lookUp(text, localAddress_);
}

// Stores a buffer size and, with a socket, applies it; the stored size
// keeps the new value even when the option fails.
Status cwsock::setBufferSize(int option, std::uint16_t size, std::uint16_t &stored)
{
    stored = size;
    // setsockopt takes an int, so the 16-bit size is widened before its address is passed.
    int value = size;
    if (socket_ != INVALID_SOCKET
        && Winsock().setsockopt(socket_, SOL_SOCKET, option, reinterpret_cast<const char *>(&value), sizeof value) != 0)
        return lastError();
    return 0;
}

Status cwsock::SetReceiveBufferSize(std::uint16_t size)
{
    return setBufferSize(SO_RCVBUF, size, receiveBufferSize_);
}

Status cwsock::SetSendBufferSize(std::uint16_t size)
{
    return setBufferSize(SO_SNDBUF, size, sendBufferSize_);
}

Status cwsock::SetKeepAlive(bool on)
{
    keepAlive_ = on;
    if (socket_ == INVALID_SOCKET)
        return 0;
    int value = on ? 1 : 0;
    // If the option fails, keepAlive_ is read back from the socket so it matches what the socket
    // really has. The original error is still returned.
    if (Winsock().setsockopt(socket_, SOL_SOCKET, SO_KEEPALIVE, reinterpret_cast<const char *>(&value), sizeof value) == 0)
        return 0;
    Status error = lastError();
    int actual = 0, length = sizeof actual;
    if (Winsock().getsockopt(socket_, SOL_SOCKET, SO_KEEPALIVE, reinterpret_cast<char *>(&actual), &length) == 0)
        keepAlive_ = actual != 0;
    return error;
}

Status cwsock::SetLinger(bool on)
{
    if (socket_ != INVALID_SOCKET) {
        // Linger on is the ordinary graceful close; off an abortive one.
        linger value{winsock::u_short(on ? 0 : 1), 0};
        if (Winsock().setsockopt(socket_, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char *>(&value), sizeof value) != 0)
            return lastError();
    }
    linger_ = on;
    return 0;
}

void cwsock::postRead()
{
    // Makes up an FD_READ with no error for the current socket. PostMessageOnce keeps at most one
    // such notice queued.
    msgwin::PostMessageOnce(Window(), WM_SOCKET_NOTIFY, msgwin::WPARAM(socket_), WSAMAKESELECTREPLY(FD_READ, 0));
}

void cwsock::SetAcceptData(bool on)
{
    acceptData_ = on;
    // While data were refused, FD_READ notices were skipped without a recv, so Winsock sends no
    // new one. The posted notice restarts reading of what is already waiting.
    if (on && connected_ && socket_ != INVALID_SOCKET)
        postRead();
}

Status cwsock::SetEOL(const char *bytes, std::uint16_t length)
{
    if (!buffer_.SetEOL(bytes, length))
        return ErrOutOfMemory;
    // A new line end can turn buffered bytes into complete lines, so a read pass is queued to
    // deliver them.
    if (connected_ && socket_ != INVALID_SOCKET)
        postRead();
    return 0;
}

// --- connect ---

void cwsock::applyOptions()
{
    // Reapplies the stored settings to the new socket; errors here are ignored. SO_OOBINLINE puts
    // urgent data into the normal byte stream.
    SetKeepAlive(keepAlive_);
    SetLinger(linger_);
    SetReceiveBufferSize(receiveBufferSize_);
    SetSendBufferSize(sendBufferSize_);
    int on = 1;
    Winsock().setsockopt(socket_, SOL_SOCKET, SO_OOBINLINE, reinterpret_cast<const char *>(&on), sizeof on);
}

Status cwsock::SetConnected(bool on)
{
    message_ = nullptr;
    if (!on)
        return CloseSocket(0);
    if (socket_ != INVALID_SOCKET) {
        message_ = TextAlreadyConnected;
        return ErrAlreadyConnected;
    }
    // The buffer and a deferred close from an earlier connection are cleared before the checks,
    // even when a check then fails.
    buffer_.Empty();
    closePending_ = false;
    if (remoteAddress_ == 0) {
        message_ = TextInvalidAddress;
        return ErrInvalidAddress;
    }
    if (remotePort_ == 0) {
        message_ = TextZeroPort;
        return ErrZeroPort;
    }
    connected_ = false;
    socket_ = Winsock().socket(AF_INET, SOCK_STREAM, 0);
    if (socket_ == INVALID_SOCKET)
        return lastError();
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = Winsock().htons(localPort_);
    local.sin_addr.s_addr = INADDR_ANY;
    // A localPort_ of 0 lets the system choose the port.
    if (Winsock().bind(socket_, reinterpret_cast<sockaddr *>(&local), sizeof local) != 0) {
        Status error = lastError();
        ResetSocket();
        return error;
    }
    applyOptions();
    // Notifications are requested before connect, so the FD_CONNECT for a fast connect cannot be
    // missed.
    if (Winsock().WSAAsyncSelect(socket_, Window(), WM_SOCKET_NOTIFY, FD_READ | FD_WRITE | FD_CONNECT | FD_CLOSE) != 0) {
        Status error = lastError();
        ResetSocket();
        return error;
    }
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_port = Winsock().htons(remotePort_);
    remote.sin_addr.s_addr = remoteAddress_;
    // Starts the no-progress clock that the connect time-out is measured from.
    lastProgress_ = Clock::now();
    if (Winsock().connect(socket_, reinterpret_cast<sockaddr *>(&remote), sizeof remote) != 0) {
        Status error = lastError();
        // WSAEWOULDBLOCK is the normal non-blocking outcome: the result comes later as FD_CONNECT.
        // A return of 0 means the connect was started, not that it succeeded.
        if (error != WSAEWOULDBLOCK) {
            ResetSocket();
            return error;
        }
    }
    return 0;
}

// --- notifications ---

void cwsock::HandleSocketMessage(msgwin::WPARAM wParam, msgwin::LPARAM lParam)
{
    // Comparing wParam drops late notices meant for an earlier socket.
    if (closing_ || socket_ == INVALID_SOCKET || SOCKET(wParam) != socket_)
        return;
    lastProgress_ = Clock::now();
    // A local copy of the flag outlives the object, so it can still be checked after a callback
    // destroyed it.
    Life alive = life_;
    Status error = Status(WSAGETSELECTERROR(lParam));
    switch (WSAGETSELECTEVENT(lParam)) {
    case FD_READ:
        // inReceive_ keeps the loop single when a callback pumps messages and another FD_READ
        // arrives. The flag is cleared only if the object still lives.
        if (acceptData_ && !inReceive_) {
            inReceive_ = true;
            ReceiveLoop(ReceiveMode::Normal);
            if (*alive)
                inReceive_ = false;
        }
        break;
    case FD_WRITE:
        ReadyToSend();
        break;
    case FD_CONNECT: {
        // connected_ is set even on a failed connect. After Connected reports the error, the
        // socket is reset.
        connected_ = true;
        int on = 1;
        Winsock().setsockopt(socket_, SOL_SOCKET, SO_OOBINLINE, reinterpret_cast<const char *>(&on), sizeof on);
        Connected(error);
        if (*alive && error)
            ResetSocket();
        break;
    }
    case FD_CLOSE:
        if (!inReceive_) {
            inReceive_ = true;
            // The notice is kept so that a final loop that runs out of budget can queue the same
            // notice, with its error, again.
            finalNotification_ = lParam;
            yielded_ = false;
            ReceiveLoop(ReceiveMode::Final);
            if (!*alive)
                return;
            inReceive_ = false;
            if (yielded_)
                return; // the rest is read when the repeated notice comes
        }
        // This point is reached directly when a loop is already running. CloseSocket then only
        // marks the close pending, and the running loop performs it. In Final mode, a peer end
        // found by the loop also just marks it pending, so the close made here carries this
        // notice's error.
        CloseSocket(lParam);
        break;
    default:
        break;
    }
}

void cwsock::TimeOutConnect()
{
    // Goes through the ordinary FD_CONNECT path with error 10060, so Connected reports it and the
    // socket is reset.
    HandleSocketMessage(msgwin::WPARAM(socket_), WSAMAKESELECTREPLY(FD_CONNECT, WSAETIMEDOUT));
}

void cwsock::TimeOutConnection()
{
    // A peer that keeps sending is not read to its end: one last receive,
    // then the close.
    if (!closing_ && socket_ != INVALID_SOCKET)
        CloseSocket(WSAMAKESELECTREPLY(FD_CLOSE, WSAETIMEDOUT));
}

void cwsock::StartExchangeClock()
{
    // exchangeDeadline_ starts at the maximum time point, so Deadline returns the wait's own limit
    // until this is called. With a limit 60 s away and the exchange ending in 20 s, Deadline gives
    // the 20 s point.
    exchangeDeadline_ = Clock::now() + Seconds(ExchangeSeconds);
}

Clock::time_point cwsock::Deadline(Clock::time_point limit) const
{
    return limit < exchangeDeadline_ ? limit : exchangeDeadline_;
}

// --- the receive loop ---

// Every complete line, then what is left as one block without a line end,
// each only while data are accepted.
Status cwsock::deliverRest()
{
    Life alive = life_;
    const char *line;
    std::uint16_t length;
    // The codes from the line callbacks are ignored; only the last partial block's code is
    // returned.
    while (acceptData_ && buffer_.NextLine(line, length)) {
        DataIn(line, length, true);
        if (!*alive)
            return ErrInterrupted;
    }
    if (acceptData_ && buffer_.DataLength() > 0) {
        buffer_.TakeAll(line, length);
        Status code = DataIn(line, length, false);
        if (!*alive)
            return ErrInterrupted;
        return code;
    }
    return 0;
}

Status cwsock::ReceiveLoop(ReceiveMode mode)
{
    Life alive = life_;
    std::size_t received = 0;
    // Modes: Normal serves FD_READ, Final serves FD_CLOSE and reads to the peer's end, and Drain,
    // from CloseSocket, does one recv and delivers everything.
    while (socket_ != INVALID_SOCKET && acceptData_) {
        const char *line;
        std::uint16_t length;
        while (buffer_.NextLine(line, length)) {
            DataIn(line, length, true);
            if (!*alive)
                return ErrInterrupted;
            // A line callback may have paused reading or closed the socket.
            if (!acceptData_ || socket_ == INVALID_SOCKET)
                return 0;
        }
        std::uint16_t space = 0;
        char *free = buffer_.FreeSpace(space);
        if (space == 0) {
            // A full buffer without a line end goes up as it is.
            buffer_.TakeAll(line, length);
            // No room and nothing taken means no buffer was allocated.
            if (length == 0)
                return 0; // no buffer at all: nothing can be received
            Status code = DataIn(line, length, false);
            if (!*alive)
                return ErrInterrupted;
            if (code)
                return code;
            continue;
        }
        // A close deferred during this loop happens here. inReceive_ is cleared first, so
        // CloseSocket closes instead of deferring again, and it drains once more before firing
        // Disconnected.
        if (closePending_ && mode == ReceiveMode::Normal) {
            inReceive_ = false;
            return CloseSocket(FD_CLOSE);
        }
        int n = RawRecv(free, space);
        if (n > 0) {
            buffer_.Added(std::uint16_t(n));
            received += std::size_t(n);
            if (mode != ReceiveMode::Drain) {
                // A peer that sends without pause gets no more than this in
                // one go: the loop hands the thread back to the event loop
                // and goes on with a notice of its own (at most one queued).
                if (received >= ReadBudget) {
                    if (mode == ReceiveMode::Final) {
                        yielded_ = true;
                        msgwin::PostMessageOnce(Window(), WM_SOCKET_NOTIFY, msgwin::WPARAM(socket_),
                                                finalNotification_);
                    } else {
                        postRead();
                    }
                    return 0;
                }
                continue; // the final receive reads until the peer's end
            }
        }
        // Reached either when the peer has ended (n == 0) or after Drain's single read. Everything
        // buffered is delivered, including a last part with no line end.
        if (n >= 0) {
            Status code = deliverRest();
            if (!*alive)
                return ErrInterrupted;
            if (mode == ReceiveMode::Drain)
                return code;
            // The peer closed (n == 0).
            if (mode == ReceiveMode::Normal)
                inReceive_ = false;
            // In Final mode inReceive_ is still set, so this only marks the close pending, and
            // HandleSocketMessage closes with the real notice.
            return CloseSocket(FD_CLOSE);
        }
        Status error = lastError();
        // On an error, Drain and Final still deliver what the buffer holds before returning.
        if (mode != ReceiveMode::Normal) {
            deliverRest();
            if (!*alive)
                return ErrInterrupted;
        }
        // WSAEWOULDBLOCK means nothing more is there for now; the next FD_READ resumes. These two
        // codes are returned without an Error event.
        if (error == WSAEWOULDBLOCK || error == WSAENOTSOCK)
            return error;
        Error(error, "Winsock error in recv()");
        return error;
    }
    return 0;
}

// --- close ---

Status cwsock::CloseSocket(msgwin::LPARAM notification)
{
    if (socket_ == INVALID_SOCKET) {
        ResetSocket();
        return 0;
    }
    // Notifications stop first, so no further FD_ message arrives while the close proceeds.
    Winsock().WSAAsyncSelect(socket_, Window(), 0, 0);
    if (inReceive_) {
        closePending_ = true; // the loop closes when it next has room
        return 0;
    }
    Life alive = life_;
    // What the peer already sent is read and delivered before the close, unless reading is paused.
    if (acceptData_) {
        inReceive_ = true;
        ReceiveLoop(ReceiveMode::Drain);
        if (!*alive)
            return 0;
        inReceive_ = false;
        // A DataIn callback during the drain may have closed or reset the socket already.
        if (socket_ == INVALID_SOCKET)
            return 0;
    }
    closePending_ = false;
    Status closeError = Winsock().closesocket(socket_) == 0 ? 0 : lastError();
    socket_ = INVALID_SOCKET;
    connected_ = false;
    // The error is the high word of the notice. It is 0 for a close asked for with
    // SetConnected(false), and 10060 from TimeOutConnection.
    Disconnected(Status(WSAGETSELECTERROR(notification)));
    if (!*alive)
        return closeError;
    // Runs only if the Disconnected handler left the object alive.
    ResetSocket();
    return closeError;
}

void cwsock::ResetSocket()
{
    // A hard reset with no events. Reading is also switched back on, ready for the next
    // connection.
    if (socket_ != INVALID_SOCKET) {
        Winsock().WSAAsyncSelect(socket_, Window(), 0, 0);
        Winsock().closesocket(socket_);
    }
    socket_ = INVALID_SOCKET;
    acceptData_ = true;
    connected_ = false;
    bytesSent_ = 0;
    inReceive_ = false;
}

// --- send ---

int cwsock::RawRecv(char *buffer, int length)
{
    return Winsock().recv(socket_, buffer, length, 0);
}

int cwsock::RawSend(const char *bytes, int length, int flags)
{
    return Winsock().send(socket_, bytes, length, flags);
}

Status cwsock::SendSome(const char *bytes, std::uint16_t length, int flags)
{
    if (!connected_ || socket_ == INVALID_SOCKET) {
        // The last error is set too, so callers reading WSAGetLastError see the same code as the
        // return.
        Winsock().WSASetLastError(WSAENOTCONN);
        return WSAENOTCONN;
    }
    if (length == 0)
        return 0;
    int n = RawSend(bytes, length, flags);
    if (n == SOCKET_ERROR) {
        bytesSent_ = 0;
        return lastError();
    }
    // Records how much one call took. Given 5000 bytes and a send that takes 3000, bytesSent_ is
    // 3000 and WSAEWOULDBLOCK tells the caller to go on.
    bytesSent_ = std::uint16_t(n);
    if (n > 0)
        lastProgress_ = Clock::now();
    if (n < length) {
        Winsock().WSASetLastError(WSAEWOULDBLOCK);
        return WSAEWOULDBLOCK;
    }
    return 0;
}

Status cwsock::SendAll(const char *bytes, std::size_t length)
{
    message_ = nullptr;
    // Taken before anything else, so only interrupts that come after the start end this send.
    const std::uint64_t since = InterruptsSoFar();
    if (length > 0xffff) {
        // Lengths are 16 bits: a longer block is refused, never sent cut.
        Winsock().WSASetLastError(WSAEMSGSIZE);
        return WSAEMSGSIZE;
    }
    Life alive = life_;
    msgwin::HWND hwnd = Window();
    std::uint32_t total = 0;
    lastProgress_ = Clock::now();
    for (;;) {
        // Up to 60 seconds without progress, but never past the exchange deadline.
        const auto limit = Deadline(lastProgress_ + Seconds(60));
        Status code = SendSome(bytes, std::uint16_t(length), 0);
        if (code != WSAEWOULDBLOCK)
            return code;
        std::uint16_t sent = bytesSent_;
        if (sent == 0) {
            // Nothing went: sleep until a notification (FD_WRITE) or the limit.
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(limit - Clock::now());
            bool woken = false;
            if (left.count() > 0) {
                woken = msgwin::WaitMessage(int(left.count()));
                if (msgwin::EventLoopsEnded() || InterruptedSince(since))
                    return ErrInterrupted; // the program is ending, or an interrupt came
            }
            if (!*alive || !msgwin::IsWindow(hwnd))
                return ErrInterrupted;
            if (!woken) {
                // The limit is worked out again from lastProgress_. Only when it has truly passed
                // is the connection closed with 10060.
                if (Deadline(lastProgress_ + Seconds(60)) > Clock::now())
                    continue;
                TimeOutConnection();
                return WSAETIMEDOUT;
            }
        }
        // One message is handled per round, so FD_WRITE and other notices still run during a long
        // send. Then the block advances: after 3000 of 5000 bytes, 2000 remain and SendProgress
        // gets 3000.
        if (!PumpOneMessage(hwnd, since) || !*alive)
            return ErrInterrupted;
        bytes += sent;
        length -= sent;
        total += sent;
        code = SendProgress(total);
        if (!*alive)
            return ErrInterrupted;
        if (code)
            return code;
    }
}

// --- waiting ---

std::uint64_t cwsock::InterruptsSoFar()
{
    return interrupts;
}

std::uint64_t cwsock::NextInterrupt()
{
    return ++interrupts;
}

bool cwsock::PumpOneMessage(msgwin::HWND hwnd, std::uint64_t since)
{
    // Nothing is taken for a window that is gone or a wait that is over.
    if (!msgwin::IsWindow(hwnd) || InterruptedSince(since))
        return false;
    msgwin::MSG msg;
    if (!msgwin::PeekMessage(&msg))
        return true;
    // Interrupt markers are taken off the queue but not dispatched; they only serve to wake the
    // wait.
    if (msg.message != WM_WAIT_INTERRUPT)
        msgwin::DispatchMessage(msg);
    return msgwin::IsWindow(hwnd) && !InterruptedSince(since);
}

// --- default callbacks: the control's events ---

void cwsock::Error(Status code, const char *text)
{
    // The code is cut to 16 bits for the event. A null text is sent as an empty string.
    if (owner_)
        owner_->FireError(std::int16_t(code), text ? text : "");
}

namespace {
std::string describe(Status code)
{
    // A zero code is reported as "OK". Any other code gets its error text, cut to 100 characters.
    if (code == 0)
        return "OK";
    char text[101];
    LoadErrorText(code, text, sizeof text);
    return text;
}
} // namespace

void cwsock::Connected(Status code)
{
    if (owner_)
        owner_->FireConnected(std::int16_t(code), describe(code));
}

void cwsock::Disconnected(Status code)
{
    if (owner_)
        owner_->FireDisconnected(std::int16_t(code), describe(code));
}

Status cwsock::DataIn(const char *bytes, std::uint16_t length, bool eolFound)
{
    // A failed event is reported through Error with code 7 and this text, and the receive stops
    // with ErrOutOfMemory.
    if (!owner_ || owner_->FireDataIn(bytes, length, eolFound))
        return 0;
    Error(7, "Out of memory while trying to fire DataIn.");
    return ErrOutOfMemory;
}

void cwsock::ReadyToSend()
{
    if (owner_)
        owner_->FireReadyToSend();
}

Status cwsock::SendProgress(std::uint32_t)
{
    // The default never stops a send; layers above override it to report or cancel progress.
    return 0;
}

} // namespace morvel::webpull
