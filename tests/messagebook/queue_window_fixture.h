// A Mail Queue window over an empty queue folder of its own, registered as
// the program's queue window; unloaded again after each test.
#pragma once

#include "frm_queue.h"
#include "run_fixture.h"

namespace morvel::test {

class QueueWindowFixture : public BookRunTest {
protected:
    TempFolder queueDir;

    void SetUp() override
    {
        BookRunTest::SetUp();
        shared().Settings[SetQueueFolder] = queueDir.path();
        windowLinks().registerWindow(WindowKind::Queue, defaultInstanceAccess<QueueWindow>());
    }
    void TearDown() override
    {
        unloadQueueWindow();
        BookRunTest::TearDown();
    }
    static void unloadQueueWindow()
    {
        QueueWindow::unload();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

} // namespace morvel::test
