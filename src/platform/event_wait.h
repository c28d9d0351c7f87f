// Waiting in the event loop for a condition, up to a deadline, without
// spinning: the wait sleeps until wake() is called (by whoever changes what
// the condition reads), the deadline passes, or the program ends its event
// loops (QCoreApplication::exit), which ends every wait at once.
#pragma once

#include <QDeadlineTimer>
#include <QList>
#include <functional>

class QEventLoop;

namespace morvel {

class EventWait {
public:
    enum class Outcome {
        Done,      // the condition holds
        Deadline,  // the deadline passed first
        LoopEnded, // the program is ending its event loops
    };

    EventWait() = default;
    ~EventWait();
    EventWait(const EventWait &) = delete;
    EventWait &operator=(const EventWait &) = delete;

    Outcome until(const std::function<bool()> &done, QDeadlineTimer deadline);
    // Makes every running wait check its condition again.
    void wake();

private:
    QList<QEventLoop *> loops_;
};

} // namespace morvel
