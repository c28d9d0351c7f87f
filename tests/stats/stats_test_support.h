// What the statistics window's tests share: a fixture with a fresh shared
// state and program folder, short finger waits, and event helpers.
#pragma once

#include "scripted_dialogs.h"
#include "shared_state.h"
#include "stats_fetch.h"
#include "temp_folder.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <functional>

namespace morvel::test {

inline QByteArray statsFixture(const char *name)
{
    QFile f(QStringLiteral(TEST_DATA_DIR "/stats/fixtures/") + QLatin1String(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Lets events run until done() or the time is up.
inline bool runUntil(const std::function<bool()> &done, int ms = 5000)
{
    const QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired()) {
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return done();
}

class StatsTest : public DialogTest {
protected:
    void SetUp() override
    {
        resetSharedState();
        shared().ProgramDir = folder.path();
        StatsFetch::setFingerWaitMs(1500);
    }
    void TearDown() override
    {
        StatsFetch::setFingerWaitMs(0);
        StatsFetch::setFingerPort(0);
        runUntil([] { return false; }, 20);
        DialogTest::TearDown();
    }
    TempFolder folder;
};

} // namespace morvel::test
