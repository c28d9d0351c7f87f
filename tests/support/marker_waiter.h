// A DOS-session waiter without a window: polls for the worker's marker the
// way the wait box does, for tests that run the real launcher and worker.
#pragma once

#include "dos_session.h"

#include <QCoreApplication>
#include <QThread>

namespace morvel::test {

class MarkerWaiter final : public DOSSessionWaiter {
public:
    void wait(const DOSSessionWait &) override
    {
        // At most a minute: a worker that never ends must not hang the run.
        for (int i = 0; i < 6000 && pollDOSSession() == DOSPoll::Waiting; ++i) {
            QCoreApplication::processEvents();
            QThread::msleep(10);
        }
    }
};

} // namespace morvel::test
