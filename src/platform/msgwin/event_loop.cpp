// The window layer inside the Qt event loop: waits that sleep until a
// message is posted, dispatch of posted messages while nobody waits, and
// file-descriptor watching.
#include "msgwin_internal.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QObject>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <map>
#include <sys/epoll.h>
#include <vector>

namespace morvel::msgwin {

namespace {

const QEvent::Type DrainEvent = QEvent::Type(QEvent::registerEventType());

// The codes with which a wait's own loop is ended; any other code (the
// program's exit code, or -1 for a loop started after the program ended its
// loops) means the program is ending.
constexpr int Woken = 0x6d77;
constexpr int TimedOut = 0x6d78;
bool loopsEnded = false;

// A wait sleeping in its own event loop, at the thread's loop level inside it.
struct Sleeper {
    QEventLoop *loop;
    int level;
    bool wakeable; // a posted message ends it (not so a run of due events)
};
std::vector<Sleeper> sleepers;
bool drainPosted = false;

int loopLevel()
{
    return QThread::currentThread()->loopLevel();
}

// Receives the drain event. Run by the innermost sleeping wait's own loop,
// it wakes that wait, which takes the messages itself; run by any other
// loop (the program's, a dialog's), it dispatches every queued message.
class Pump : public QObject {
protected:
    void customEvent(QEvent *event) override
    {
        if (event->type() != DrainEvent)
            return;
        drainPosted = false;
        if (!sleepers.empty() && sleepers.back().level == loopLevel()) {
            // The messages stay for the waiting code, which takes them.
            if (sleepers.back().wakeable)
                sleepers.back().loop->exit(Woken);
            return;
        }
        MSG msg;
        while (PeekMessage(&msg))
            DispatchMessage(msg);
    }
};

Pump *pump()
{
    static Pump *p = [] {
        auto *created = new Pump;
        // Gone with the application, so no event reaches a dead object.
        if (QCoreApplication::instance())
            QObject::connect(QCoreApplication::instance(), &QObject::destroyed, [] { delete pump(); });
        return created;
    }();
    return p;
}

void postDrain()
{
    if (drainPosted || !QCoreApplication::instance())
        return;
    drainPosted = true;
    QCoreApplication::postEvent(pump(), new QEvent(DrainEvent));
}

} // namespace

void detail::messagePosted()
{
    if (!sleepers.empty() && sleepers.back().wakeable)
        sleepers.back().loop->exit(Woken);
    postDrain();
}

void detail::windowDestroyed()
{
    WakeWaits();
}

void WakeWaits()
{
    for (const Sleeper &s : sleepers)
        s.loop->exit(Woken);
}

namespace {

// Runs the thread's events in a loop of its own until a message is posted
// (when wakeable), the time-out passes (negative: none) or the program ends
// its loops.
void sleep(int timeoutMs, bool wakeable)
{
    QEventLoop loop;
    QTimer deadline;
    if (timeoutMs >= 0) {
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, &loop, [&loop] { loop.exit(TimedOut); });
        deadline.start(timeoutMs);
    }
    sleepers.push_back({&loop, loopLevel() + 1, wakeable});
    const int code = loop.exec();
    sleepers.pop_back();
    loopsEnded = code != Woken && code != TimedOut;
    // A message left now belongs to whoever runs next: an enclosing wait,
    // or the event loop that dispatches it.
    if (HasMessage())
        postDrain();
}

} // namespace

bool WaitMessage(int timeoutMs)
{
    loopsEnded = false;
    if (HasMessage())
        return true;
    if (timeoutMs == 0)
        return false;
    sleep(timeoutMs, true);
    return HasMessage();
}

void RunDueEvents()
{
    loopsEnded = false;
    sleep(0, false);
}

bool EventLoopsEnded()
{
    return loopsEnded;
}

struct FdWatch {
    std::uint64_t id;
    int fd;
    FdReadyProc proc;
    void *context;
};

namespace {

// One epoll set for every watched descriptor, itself watched by the event
// loop. Each watch is found by its id, so a watch removed by an earlier
// call in the same batch is skipped rather than touched.
struct FdSet {
    int epfd = -1;
    QSocketNotifier *notifier = nullptr;
    std::map<std::uint64_t, FdWatch *> watches;
    std::uint64_t lastId = 0;
};

void serve();

FdSet &fdSet()
{
    static FdSet set;
    if (set.epfd < 0) {
        set.epfd = epoll_create1(EPOLL_CLOEXEC);
        if (set.epfd >= 0) {
            set.notifier = new QSocketNotifier(set.epfd, QSocketNotifier::Read);
            QObject::connect(set.notifier, &QSocketNotifier::activated, [] { serve(); });
        }
    }
    return set;
}

void serve()
{
    FdSet &set = fdSet();
    epoll_event events[32];
    int n;
    do {
        n = epoll_wait(set.epfd, events, 32, 0);
        for (int i = 0; i < n; ++i) {
            // epoll_event is packed: its data is copied out, never bound
            // to a reference at a misaligned address.
            const std::uint64_t id = events[i].data.u64;
            auto it = set.watches.find(id);
            if (it == set.watches.end())
                continue;
            unsigned flags = 0;
            std::uint32_t e = events[i].events;
            if (e & EPOLLIN)
                flags |= FdReadable;
            if (e & EPOLLOUT)
                flags |= FdWritable;
            if (e & (EPOLLRDHUP | EPOLLHUP))
                flags |= FdPeerClosed;
            if (e & EPOLLERR)
                flags |= FdError;
            FdWatch *watch = it->second;
            watch->proc(watch->context, watch->fd, flags);
        }
    } while (n == 32);
}

} // namespace

FdWatch *WatchFd(int fd, FdReadyProc proc, void *context)
{
    FdSet &set = fdSet();
    if (fd < 0 || !proc || set.epfd < 0)
        return nullptr;
    auto *watch = new FdWatch{++set.lastId, fd, proc, context};
    epoll_event ev{};
    ev.events = EPOLLIN | EPOLLOUT | EPOLLRDHUP | EPOLLET;
    ev.data.u64 = watch->id;
    if (epoll_ctl(set.epfd, EPOLL_CTL_ADD, fd, &ev) != 0) {
        delete watch;
        return nullptr;
    }
    set.watches[watch->id] = watch;
    return watch;
}

void UnwatchFd(FdWatch *watch)
{
    if (!watch)
        return;
    FdSet &set = fdSet();
    epoll_ctl(set.epfd, EPOLL_CTL_DEL, watch->fd, nullptr);
    set.watches.erase(watch->id);
    delete watch;
}

} // namespace morvel::msgwin
