#include "nested_wait.h"

#include <QEventLoop>
#include <QPointer>
#include <QTimer>

namespace morvel {

NestedWaitObject::Wait NestedWaitObject::nestedWait(const std::function<bool()> &done,
                                                    const std::function<bool()> &cancelled,
                                                    const std::function<bool()> &closed, int limitMs)
{
    if (!done() && !cancelled() && !closed()) {
        QPointer<NestedWaitObject> self(this);
        QEventLoop loop;
        QTimer silence;
        silence.setSingleShot(true);
        bool timedOut = false;
        connect(&silence, &QTimer::timeout, &loop, [&] {
            timedOut = true;
            loop.quit();
        });
        connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
        connect(this, &NestedWaitObject::progressed, &loop, [&] {
            silence.start(limitMs);
            if (done() || cancelled() || closed())
                loop.quit();
        });
        silence.start(limitMs);
        loop.exec();
        if (!self)
            return Wait::Destroyed;
        if (cancelled())
            return Wait::Cancelled;
        if (done())
            return Wait::Done;
        return timedOut ? Wait::Timeout : Wait::Closed;
    }
    if (cancelled())
        return Wait::Cancelled;
    return done() ? Wait::Done : Wait::Closed;
}

} // namespace morvel
