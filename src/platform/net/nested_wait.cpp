/*
 * Runs a nested QEventLoop until the caller's done, cancelled or closed test holds, re-testing on
 * each progressed signal. A silence timer, restarted by each progress, and an optional overall
 * timer quit the loop with a time-out. Waits on one object may nest; gone_ links them so that
 * destroying the object reaches every wait.
 */
#include "nested_wait.h"

#include <QEventLoop>
#include <QTimer>

namespace morvel {

NestedWaitObject::~NestedWaitObject()
{
    // Only the innermost running wait is told directly; it passes the news outward when it
    // returns.
    if (gone_)
        *gone_ = true;
}

NestedWaitObject::Wait NestedWaitObject::nestedWait(const std::function<bool()> &done,
                                                    const std::function<bool()> &cancelled,
                                                    const std::function<bool()> &closed, int limitMs,
                                                    int overallMs, bool *overallEnded)
{
    if (overallEnded)
        *overallEnded = false;
    if (!done() && !cancelled() && !closed()) {
        bool gone = false;
        // The outer wait's flag is saved so it can be restored, or set, when this wait ends.
        bool *outer = gone_;
        gone_ = &gone;
        QEventLoop loop;
        QTimer silence;
        silence.setSingleShot(true);
        bool timedOut = false;
        connect(&silence, &QTimer::timeout, &loop, [&] {
            timedOut = true;
            loop.quit();
        });
        // An overall limit no longer than the silence limit always ends the
        // wait first: then silence is not watched.
        const bool watchSilence = overallMs <= 0 || overallMs > limitMs;
        // Example: limitMs 30000 with overallMs 20000 leaves silence unwatched; with overallMs 0
        // or 40000 it is watched.
        connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
        // Each progress restarts the silence limit, so only a gap of limitMs without progress
        // times out.
        connect(this, &NestedWaitObject::progressed, &loop, [&] {
            if (watchSilence)
                silence.start(limitMs);
            if (done() || cancelled() || closed())
                loop.quit();
        });
        if (watchSilence)
            silence.start(limitMs);
        QTimer overall;
        if (overallMs > 0) {
            overall.setSingleShot(true);
            connect(&overall, &QTimer::timeout, &loop, [&] {
                timedOut = true;
                if (overallEnded)
                    *overallEnded = true;
                loop.quit();
            });
            overall.start(overallMs);
        }
        loop.exec();
        if (gone) {
            if (outer)
                *outer = true; // an outer wait of this object sees it gone too
            return Wait::Destroyed;
        }
        // Restored only when the object still exists.
        gone_ = outer;
        // Cancellation wins over done when both hold.
        if (cancelled())
            return Wait::Cancelled;
        if (done())
            return Wait::Done;
        return timedOut ? Wait::Timeout : Wait::Closed;
    }
    // Reached without looping when a test already held: cancelled first, then done, otherwise
    // closed.
    if (cancelled())
        return Wait::Cancelled;
    return done() ? Wait::Done : Wait::Closed;
}

} // namespace morvel
