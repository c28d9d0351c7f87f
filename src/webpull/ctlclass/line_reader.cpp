// The line reader's callbacks and the waits.
#include "line_reader.h"

#include "msg_window.h"
#include "winsock_table.h"

#include <cstring>

namespace morvel::webpull {

using Clock = std::chrono::steady_clock;

LineReader::LineReader(SocketOwner *owner) : cwsock(owner)
{
}

LineReader::~LineReader()
{
    // Ends the waits on the stack; notifications that come first are
    // dropped, since the layers above are gone already.
    closing_ = true;
    Interrupt();
}

Status LineReader::InitSocket()
{
    pending_ = 0;
    line_[0] = '\0';
    sendProgress_ = false;
    return cwsock::InitSocket();
}

void LineReader::Connected(Status code)
{
    // A failed connection ends the wait with its code.
    pending_ = code;
}

void LineReader::Disconnected(Status code)
{
    pending_ = code;
}

Status LineReader::DataIn(const char *bytes, std::uint16_t length, bool)
{
    std::size_t n = length < 1024 ? length : 1024;
    std::memcpy(line_, bytes, n);
    line_[n] = '\0';
    return 0;
}

void LineReader::ReadyToSend()
{
}

Status LineReader::SendProgress(std::uint32_t bytesSoFar)
{
    return sendProgress_ ? OnSendProgress(bytesSoFar) : 0;
}

LineReader::Step LineReader::WaitStep(msgwin::HWND hwnd, const Life &alive, Clock::time_point deadline,
                                     std::uint64_t since)
{
    // Checked first: a peer that keeps messages coming still meets it.
    if (Clock::now() >= deadline)
        return Step::TimedOut;
    if (msgwin::HasMessage()) {
        // Messages that never stop coming (a peer that sends without pause)
        // would keep the windows from running: now and then the due events
        // run first, so that a click on an abort still comes through.
        const auto now = Clock::now();
        if (now - lastYield_ >= std::chrono::milliseconds(20)) {
            lastYield_ = now;
            msgwin::RunDueEvents();
            if (!*alive || msgwin::EventLoopsEnded() || InterruptedSince(since) || !msgwin::IsWindow(hwnd))
                return Step::Gone;
        }
    } else {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return Step::TimedOut;
        msgwin::WaitMessage(int(left) + 1);
        if (!*alive || msgwin::EventLoopsEnded() || InterruptedSince(since))
            return Step::Gone;
        if (!msgwin::HasMessage())
            return msgwin::IsWindow(hwnd) ? Step::Again : Step::Gone;
    }
    if (!PumpOneMessage(hwnd, since) || !*alive)
        return Step::Gone;
    return Step::Again;
}

Status LineReader::ConnectAndWait()
{
    message_ = nullptr;
    if (connected_)
        return 0;
    const std::uint64_t since = InterruptsSoFar();
    pending_ = 0;
    acceptData_ = false;
    Status code = SetConnected(true);
    if (code) {
        acceptData_ = true;
        return code;
    }
    Life alive = life();
    msgwin::HWND hwnd = Window();
    const auto deadline = Deadline(Clock::now() + Seconds(30));
    while (!connected_ && pending_ == 0) {
        Step step = WaitStep(hwnd, alive, deadline, since);
        if (step == Step::Gone)
            return ErrInterrupted;
        if (step == Step::TimedOut) {
            TimeOutConnect();
            if (!*alive)
                return ErrInterrupted;
        }
    }
    acceptData_ = true;
    return pending_;
}

Status LineReader::WaitForDisconnect()
{
    message_ = nullptr;
    if (!connected_)
        return 0;
    const std::uint64_t since = InterruptsSoFar();
    pending_ = 0;
    Life alive = life();
    msgwin::HWND hwnd = Window();
    while (connected_ && pending_ == 0) {
        // Anything from the peer moves the limit on.
        Step step = WaitStep(hwnd, alive, Deadline(lastProgress_ + Seconds(60)), since);
        if (step == Step::Gone)
            return ErrInterrupted;
        if (step == Step::TimedOut) {
            TimeOutConnection();
            if (!*alive)
                return ErrInterrupted;
            if (connected_ && pending_ == 0)
                return winsock::WSAETIMEDOUT;
        }
    }
    return pending_;
}

Status LineReader::Interrupt()
{
    message_ = nullptr;
    // Counted first: every wait that began before this moment ends, however
    // deeply nested, and none that begins after. The markers wake them.
    NextInterrupt();
    msgwin::HWND hwnd = Window();
    for (int i = 0; i < 5; ++i)
        msgwin::PostMessage(hwnd, WM_WAIT_INTERRUPT, 0, 0);
    msgwin::WakeWaits();
    message_ = "Interrupted.";
    return 0;
}

} // namespace morvel::webpull
