// Waits that sleep in the event loop.
#include "event_wait.h"

#include <QEventLoop>
#include <QTimer>

namespace morvel {

namespace {
// Exit codes of our own loops; any other code means the program ended them.
constexpr int Woken = 0x57a1;
constexpr int TimedOut = 0x57a2;
} // namespace

EventWait::~EventWait()
{
    for (QEventLoop *loop : std::as_const(loops_))
        loop->exit(-1);
}

EventWait::Outcome EventWait::until(const std::function<bool()> &done, QDeadlineTimer deadline)
{
    while (!done()) {
        if (deadline.hasExpired())
            return Outcome::Deadline;
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &loop, [&loop] { loop.exit(TimedOut); });
        if (!deadline.isForever())
            timer.start(std::chrono::milliseconds(std::max<qint64>(deadline.remainingTime(), 0)));
        loops_.append(&loop);
        const int code = loop.exec();
        loops_.removeOne(&loop);
        if (code != Woken && code != TimedOut)
            return Outcome::LoopEnded;
    }
    return Outcome::Done;
}

void EventWait::wake()
{
    for (QEventLoop *loop : std::as_const(loops_))
        loop->exit(Woken);
}

} // namespace morvel
