// The line reader: the layer between the socket and the HTTP engine. It
// turns the socket's callbacks into a pending code that ends a wait and a
// line buffer, and offers the waits the engine runs: connect and wait,
// wait for the close, interrupt.
//
// Every wait sleeps in the event loop until a message, an interrupt or its
// time-out. An interrupt ends every wait in progress on the thread, each
// with 20302, and none that starts after it: the waits compare the count of
// interrupts with the count at their start, and the five interrupt markers
// (message 1075) it posts only wake them. So an interrupt with no wait
// running (a host's abort that comes before its exchange) leaves nothing
// that cuts the next exchange short. A wait also returns 20302 when the
// window or the object went away meanwhile, or the program ended its event
// loops; after that return the caller must not touch the object unless its
// Life token (life()) still reads true.
//
// The seams for the engine: override Connected, Disconnected and DataIn and
// call these versions from them; set SetSendProgressForward while a request
// body is sent to get SendProgress calls.
#pragma once

#include "cwsock.h"

namespace morvel::webpull {

class LineReader : public cwsock {
public:
    explicit LineReader(SocketOwner *owner);
    ~LineReader() override;

    Status InitSocket() override;
    void Connected(Status code) override;    // OnConnectedWait
    void Disconnected(Status code) override; // OnDisconnectedWait
    Status DataIn(const char *bytes, std::uint16_t length, bool eolFound) override;
    void ReadyToSend() override;
    Status SendProgress(std::uint32_t bytesSoFar) override;

    // The engine's hook behind SendProgress while forwarding is on.
    virtual Status OnSendProgress(std::uint32_t) { return 0; }
    void SetSendProgressForward(bool on) { sendProgress_ = on; }

    // Connects and waits until connected or failed: 0 at once when already
    // connected; 10060 when the connection is not made within 30 seconds
    // (or by the exchange's deadline).
    Status ConnectAndWait();
    // Waits until the connection is closed; 10060 (and the connection
    // closed) after 60 seconds without anything from the peer, or at the
    // exchange's deadline.
    Status WaitForDisconnect();
    Status Interrupt();

    Status PendingCode() const { return pending_; }
    const char *Line() const { return line_; }

protected:
    enum class Step { Again, TimedOut, Gone };
    // One step of a wait: sleep for a message (or the deadline), then take
    // one.
    // Gone: interrupted since `since`, window gone, object destroyed or the
    // program ending.
    Step WaitStep(msgwin::HWND hwnd, const Life &alive, std::chrono::steady_clock::time_point deadline,
                  std::uint64_t since);

    Status pending_ = 0;
    std::chrono::steady_clock::time_point lastYield_;
    char line_[1025] = {};
    bool sendProgress_ = false;
};

} // namespace morvel::webpull
