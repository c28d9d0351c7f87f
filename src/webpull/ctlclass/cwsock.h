// The control's socket: one TCP connection at a time over the Winsock entry
// table. It resolves the remote host, connects without blocking, receives
// through a fixed buffer cut into lines, sends with a wait, and reports
// every socket event through virtual callbacks that the layers above
// override (the line reader, then the HTTP engine).
//
// Notifications arrive as message 1125 on the owner's hidden window and go
// to HandleSocketMessage. Callbacks may close the socket, call back in, or
// destroy the object; the receive loop stays single (the in-receive flag
// and a deferred close), and nothing touches the object after a callback
// that destroyed it.
#pragma once

#include "receive_buffer.h"
#include "winsock.h"
#include "winsock_client.h"

#include <chrono>
#include <memory>

namespace morvel::webpull {

// The control's own codes that this layer returns.
enum : Status {
    ErrPortWhileConnected = 20101,
    ErrHostWhileConnected = 20102,
    ErrInvalidAddress = 20103,
    ErrAlreadyConnected = 20105,
    ErrZeroPort = 20117,
    ErrOutOfMemory = 20201,
    ErrInterrupted = 20302,
};

class cwsock : public WinsockClient {
public:
    explicit cwsock(SocketOwner *owner);
    ~cwsock() override;

    // The callbacks, in the order the socket control declares its events.
    virtual Status InitSocket();
    virtual const char *LocalHost();
    virtual Status SetLocalHost(const char *text);
    virtual void Error(Status code, const char *text);
    virtual void Connected(Status code);
    virtual void Disconnected(Status code);
    virtual Status DataIn(const char *bytes, std::uint16_t length, bool eolFound);
    virtual void ReadyToSend();
    // Non-zero stops the send that reports progress.
    virtual Status SendProgress(std::uint32_t bytesSoFar);

    Status SetRemoteHost(const char *text);
    Status SetRemotePort(std::uint16_t port);
    void SetLocalPort(std::uint16_t port) { localPort_ = port; }
    Status SetReceiveBufferSize(std::uint16_t size);
    Status SetSendBufferSize(std::uint16_t size);
    Status SetKeepAlive(bool on);
    Status SetLinger(bool on);
    void SetAcceptData(bool on);
    Status SetEOL(const char *bytes, std::uint16_t length);
    void SetEOLAsSet(bool asSet) { buffer_.SetEOLAsSet(asSet); }
    // true connects, false closes (CloseSocket with no error).
    Status SetConnected(bool on);

    Status SendSome(const char *bytes, std::uint16_t length, int flags);
    // Sends a whole block (at most 65,535 bytes: a longer one fails with
    // 10040). Sleeps while the socket takes nothing; 10060 after the time-out
    // without progress; 20302 when interrupted or the window is gone.
    Status SendAll(const char *bytes, std::size_t length);
    // notification: the long parameter of FD_CLOSE (error in the high word).
    Status CloseSocket(msgwin::LPARAM notification);
    void ResetSocket();
    void HandleSocketMessage(msgwin::WPARAM wParam, msgwin::LPARAM lParam);

    // Takes one queued message, if any, and dispatches it. False when the
    // window is gone or an interrupt came after the wait began (since:
    // InterruptsSoFar() at its start). The interrupt markers (1075) only
    // wake the waits: whoever takes one drops it, so a marker left over
    // ends no wait that starts later.
    static bool PumpOneMessage(msgwin::HWND hwnd, std::uint64_t since);
    // How many interrupts the thread has seen.
    static std::uint64_t InterruptsSoFar();
    static bool InterruptedSince(std::uint64_t since) { return InterruptsSoFar() > since; }

    // The time-outs: a connection is given 30 seconds; a send or a wait for
    // the close 60 seconds without progress; and a whole exchange, from
    // StartExchangeClock on, ExchangeSeconds however steadily the peer
    // trickles. Tests shorten the second.
    static void setSecondLengthMs(int ms);
    static int secondLengthMs();
    static constexpr int ExchangeSeconds = 120;
    // The bytes one receive notice reads before the loop lets the event
    // loop run again.
    static constexpr std::size_t ReadBudget = 16 * 2048;

    winsock::SOCKET Socket() const { return socket_; }
    bool IsConnected() const { return connected_; }
    bool AcceptData() const { return acceptData_; }
    std::uint32_t RemoteAddress() const { return remoteAddress_; }
    std::uint16_t RemotePort() const { return remotePort_; }
    std::uint16_t BytesSent() const { return bytesSent_; }
    bool KeepAlive() const { return keepAlive_; }
    bool Linger() const { return linger_; }
    const ReceiveBuffer &Buffer() const { return buffer_; }

protected:
    enum class ReceiveMode { Normal, Drain, Final };
    Status ReceiveLoop(ReceiveMode mode);

    // The owner's window, read once (at InitSocket or first use) and kept,
    // so that a socket being destroyed never calls into its owner.
    msgwin::HWND Window();
    // Shared with every frame that must not touch the object once a
    // callback destroyed it: false from then on.
    using Life = std::shared_ptr<bool>;
    Life life() const { return life_; }

    // What a wait does when its time runs out: the outcome a stack reports
    // when its own timer runs out, error 10060.
    void TimeOutConnect();
    void TimeOutConnection();
    std::chrono::steady_clock::time_point lastProgress_;
    // The exchange's own deadline starts now; Deadline gives the earlier of
    // a wait's limit and the exchange's.
    void StartExchangeClock();
    std::chrono::steady_clock::time_point Deadline(std::chrono::steady_clock::time_point limit) const;
    static std::chrono::milliseconds Seconds(int n);
    // Counts a new interrupt and gives its mark.
    static std::uint64_t NextInterrupt();

    // Where received bytes come from and sent bytes go: the socket itself,
    // or a layer over it (TLS). They answer as recv and send do.
    virtual int RawRecv(char *buffer, int length);
    virtual int RawSend(const char *bytes, int length, int flags);

    winsock::SOCKET socket_ = winsock::INVALID_SOCKET;
    bool connected_ = false;
    bool acceptData_ = true;
    bool closing_ = false; // being destroyed: notifications are ignored

private:
    Status deliverRest();
    void applyOptions();
    // Queues a read notice for this socket unless one is queued already.
    void postRead();
    Status setBufferSize(int option, std::uint16_t size, std::uint16_t &stored);

    Life life_ = std::make_shared<bool>(true);
    msgwin::HWND window_ = nullptr;
    std::uint32_t remoteAddress_ = 0;
    std::uint16_t remotePort_ = 0;
    std::uint16_t localPort_ = 0;
    std::uint16_t receiveBufferSize_ = 2048;
    std::uint16_t sendBufferSize_ = 2048;
    std::uint16_t bytesSent_ = 0;
    bool inReceive_ = false;
    bool linger_ = true;
    bool keepAlive_ = false;
    bool closePending_ = false;
    // The final receive stopped at its budget; its notice is queued again.
    bool yielded_ = false;
    msgwin::LPARAM finalNotification_ = 0;
    std::chrono::steady_clock::time_point exchangeDeadline_ = std::chrono::steady_clock::time_point::max();
    char messageText_[121] = {};
    ReceiveBuffer buffer_;
};

} // namespace morvel::webpull
