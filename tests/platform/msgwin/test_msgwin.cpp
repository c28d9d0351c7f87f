// The window layer: pointer-sized data, the queue and who dispatches it,
// waits that sleep, and descriptor watching.
#include "msgwin.h"
#include "processor_time.h"

#include <QCoreApplication>
#include <QTimer>
#include <chrono>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

using namespace morvel::msgwin;

using morvel::test::processorSeconds;

namespace {

std::vector<MSG> received;

LRESULT recordProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    received.push_back({hwnd, message, wParam, lParam});
    return 0;
}

class MessageWindows : public testing::Test {
protected:
    void SetUp() override
    {
        if (!IsClassRegistered("test class")) {
            ASSERT_TRUE(RegisterClass("test class", &recordProc, 2 * int(sizeof(void *))));
        }
        received.clear();
        hwnd = CreateWindow("test class");
        ASSERT_NE(hwnd, nullptr);
    }
    void TearDown() override
    {
        DestroyWindow(hwnd);
        QCoreApplication::processEvents();
    }
    HWND hwnd = nullptr;
};

} // namespace

TEST_F(MessageWindows, ExtraDataAndParametersArePointerSized)
{
    int object = 0;
    EXPECT_EQ(SetWindowLongPtr(hwnd, int(sizeof(void *)), reinterpret_cast<LPARAM>(&object)), 0);
    EXPECT_EQ(GetWindowLongPtr(hwnd, int(sizeof(void *))), reinterpret_cast<LPARAM>(&object));
    EXPECT_EQ(GetWindowLongPtr(hwnd, 2 * int(sizeof(void *))), 0); // past the extra bytes
    EXPECT_EQ(GetWindowLongPtr(hwnd, 3), 0);                        // not a slot

    const WPARAM wide = WPARAM(0xfedcba9876543210ull);
    const LPARAM negative = -0x123456789abcll;
    ASSERT_TRUE(PostMessage(hwnd, WM_USER + 101, wide, negative));
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg));
    DispatchMessage(msg);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].wParam, wide);
    EXPECT_EQ(received[0].lParam, negative);
    EXPECT_EQ(received[0].message, WM_USER + 101);
}

TEST_F(MessageWindows, ADestroyedWindowLosesItsMessagesAndItsHandle)
{
    HWND other = CreateWindow("test class");
    PostMessage(other, 1, 0, 0);
    PostMessage(hwnd, 2, 0, 0);
    EXPECT_TRUE(DestroyWindow(other));
    EXPECT_FALSE(IsWindow(other));
    EXPECT_FALSE(PostMessage(other, 3, 0, 0));
    EXPECT_FALSE(DestroyWindow(other));
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg));
    EXPECT_EQ(msg.message, 2u);
    EXPECT_FALSE(PeekMessage(&msg));
    EXPECT_FALSE(UnregisterClass("no such class"));
    EXPECT_EQ(CreateWindow("no such class"), nullptr);
}

TEST_F(MessageWindows, TheEventLoopDispatchesWhileNobodyWaits)
{
    PostMessage(hwnd, 7, 1, 2);
    PostMessage(hwnd, 8, 3, 4);
    QCoreApplication::processEvents();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].message, 7u);
    EXPECT_EQ(received[1].message, 8u);
    EXPECT_FALSE(HasMessage());
}

TEST_F(MessageWindows, AWaitTakesWhatIsPostedWhileItSleeps)
{
    QTimer::singleShot(50, [this] { PostMessage(hwnd, 9, 0, 0); });
    auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(WaitMessage(5000));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    // Left for the waiting code, not dispatched behind its back.
    EXPECT_TRUE(received.empty());
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg));
    EXPECT_EQ(msg.message, 9u);
}

TEST_F(MessageWindows, ARepeatedNoticeIsQueuedOnceAndDueEventsRunPastQueuedMessages)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(PostMessageOnce(hwnd, 5, 1, 2));
    EXPECT_TRUE(PostMessageOnce(hwnd, 5, 1, 3)); // another notice
    EXPECT_EQ(QueuedMessages(), 2u);
    // A timer that is due runs although messages wait, and the messages stay
    // for the waiting code.
    bool fired = false;
    QTimer::singleShot(0, [&] { fired = true; });
    RunDueEvents();
    EXPECT_TRUE(fired);
    EXPECT_FALSE(EventLoopsEnded());
    EXPECT_EQ(QueuedMessages(), 2u);
    EXPECT_TRUE(received.empty());
}

TEST_F(MessageWindows, AnInnerWaitLeavesTheRestToTheOuterOne)
{
    // The inner wait takes one message; the second wakes the outer wait.
    QTimer::singleShot(20, [this] {
        QTimer::singleShot(20, [this] {
            PostMessage(hwnd, 1, 0, 0);
            PostMessage(hwnd, 2, 0, 0);
        });
        EXPECT_TRUE(WaitMessage(5000));
        MSG msg;
        EXPECT_TRUE(PeekMessage(&msg));
    });
    auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(WaitMessage(5000));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg));
    EXPECT_EQ(msg.message, 2u);
    EXPECT_TRUE(received.empty());
}

TEST_F(MessageWindows, AWaitSleepsUntilItsTimeOut)
{
    auto start = std::chrono::steady_clock::now();
    double cpu = processorSeconds();
    EXPECT_FALSE(WaitMessage(1000));
    double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(elapsed, 0.95);
    EXPECT_LT(processorSeconds() - cpu, 0.1);
    EXPECT_FALSE(WaitMessage(0));
}

TEST_F(MessageWindows, TheProgramEndingItsEventLoopsEndsAWait)
{
    // A wait woken by a message or its time-out: the loops still run.
    QTimer::singleShot(10, [this] { PostMessage(hwnd, 5, 0, 0); });
    EXPECT_TRUE(WaitMessage(5000));
    EXPECT_FALSE(EventLoopsEnded());
    PeekMessage(nullptr);
    EXPECT_FALSE(WaitMessage(10));
    EXPECT_FALSE(EventLoopsEnded());

    // The program quits while a wait sleeps: that wait ends, and one that
    // starts before the program's own loop has returned ends at once.
    bool first = true, second = true;
    std::chrono::steady_clock::duration took{};
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(20, [] { QCoreApplication::exit(0); });
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(WaitMessage(60000));
        first = EventLoopsEnded();
        EXPECT_FALSE(WaitMessage(60000));
        second = EventLoopsEnded();
        took = std::chrono::steady_clock::now() - start;
    });
    QCoreApplication::exec();
    EXPECT_TRUE(first);
    EXPECT_TRUE(second);
    EXPECT_LT(took, std::chrono::seconds(30));
    // Once the program's loop has returned, waits sleep again.
    EXPECT_FALSE(WaitMessage(10));
    EXPECT_FALSE(EventLoopsEnded());
}

TEST_F(MessageWindows, WatchingADescriptorReportsChangesOnce)
{
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, pair), 0);
    std::vector<unsigned> seen;
    auto proc = [](void *context, int, unsigned events) { static_cast<std::vector<unsigned> *>(context)->push_back(events); };
    FdWatch *watch = WatchFd(pair[0], proc, &seen);
    ASSERT_NE(watch, nullptr);
    QCoreApplication::processEvents();
    seen.clear(); // the state when watching began
    ASSERT_EQ(write(pair[1], "x", 1), 1);
    QCoreApplication::processEvents();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0] & FdReadable);
    // Unread data does not call again.
    QCoreApplication::processEvents();
    EXPECT_EQ(seen.size(), 1u);
    close(pair[1]);
    QCoreApplication::processEvents();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_TRUE(seen[1] & FdPeerClosed);
    UnwatchFd(watch);
    close(pair[0]);
}

namespace {

// Answers WM_CREATE from its create parameter (-1 refuses) and every other
// message with message + 1000; records all of them.
LRESULT answeringProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    received.push_back({hwnd, message, wParam, lParam});
    if (message == WM_CREATE)
        return lParam ? *reinterpret_cast<const LRESULT *>(lParam) : 0;
    return LRESULT(message) + 1000;
}

class WindowTree : public testing::Test {
protected:
    void SetUp() override
    {
        if (!IsClassRegistered("answering class")) {
            ASSERT_TRUE(RegisterClass("answering class", &answeringProc, 0));
        }
        received.clear();
    }
    HWND make(HWND parent, std::uint32_t style, int x = 0, int y = 0, int w = 10, int h = 10)
    {
        return CreateWindowEx(0, "answering class", "t", style, x, y, w, h, parent, nullptr);
    }
};

} // namespace

TEST_F(WindowTree, CreationSendsWmCreateAndARefusalLeavesNoWindow)
{
    const LRESULT refuse = -1;
    EXPECT_EQ(CreateWindowEx(0, "answering class", "", WS_POPUP, 0, 0, 1, 1, nullptr, const_cast<LRESULT *>(&refuse)),
              nullptr);
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].message, WM_CREATE);
    EXPECT_EQ(received[1].message, WM_DESTROY);
    EXPECT_FALSE(IsWindow(received[0].hwnd));
    // A child needs a live parent.
    EXPECT_EQ(make(nullptr, WS_CHILD), nullptr);
    HWND top = make(nullptr, WS_POPUP | WS_VISIBLE, 0, 0, 400, 300);
    HWND child = make(top, WS_CHILD, 5, 6, 30, 40);
    EXPECT_EQ(GetParent(child), top);
    EXPECT_EQ(ClassName(child), "answering class");
    EXPECT_EQ(WindowTitle(child), "t");
    EXPECT_EQ(GetWindowLongPtr(child, GWL_STYLE), LPARAM(WS_CHILD));
    RECT r;
    ASSERT_TRUE(GetWindowRect(child, &r));
    EXPECT_EQ(r, (RECT{5, 6, 35, 46}));
    EXPECT_EQ(SendMessage(child, 0x111, 1, 2), 0x111 + 1000);
    EXPECT_EQ(SendMessage(nullptr, 0x111, 1, 2), 0);
    DestroyWindow(top);
}

TEST_F(WindowTree, DestroyingAParentDestroysItsChildrenFirst)
{
    HWND top = make(nullptr, WS_POPUP);
    HWND child = make(top, WS_CHILD);
    HWND grandchild = make(child, WS_CHILD);
    SetWindowLongPtr(child, GWLP_USERDATA, 42);
    EXPECT_EQ(GetWindowLongPtr(child, GWLP_USERDATA), 42);
    received.clear();
    ASSERT_TRUE(DestroyWindow(top));
    std::vector<HWND> destroyed;
    for (const MSG &m : received)
        if (m.message == WM_DESTROY)
            destroyed.push_back(m.hwnd);
    EXPECT_EQ(destroyed, (std::vector<HWND>{grandchild, child, top}));
    EXPECT_FALSE(IsWindow(child) || IsWindow(grandchild));
}

TEST_F(WindowTree, ParentsVisibilitySizesAndRegions)
{
    HWND a = make(nullptr, WS_POPUP | WS_VISIBLE);
    HWND b = make(nullptr, WS_POPUP);
    HWND child = make(a, WS_CHILD | WS_VISIBLE);
    EXPECT_EQ(ChildWindows(a), std::vector<HWND>{child});
    // Visible only while every ancestor is.
    EXPECT_TRUE(IsWindowVisible(child));
    EXPECT_EQ(SetParent(child, b), a);
    EXPECT_FALSE(IsWindowVisible(child));
    EXPECT_TRUE(ChildWindows(a).empty());
    EXPECT_FALSE(ShowWindow(b, true));
    EXPECT_TRUE(IsWindowVisible(child));
    EXPECT_TRUE(ShowWindow(child, false));
    EXPECT_FALSE(IsWindowVisible(child));
    // No window under its own child.
    EXPECT_EQ(SetParent(b, child), nullptr);
    EXPECT_EQ(GetParent(b), nullptr);

    // WM_SIZE only when the size changes.
    received.clear();
    ASSERT_TRUE(MoveWindow(child, 3, 4, 10, 10));
    EXPECT_TRUE(received.empty());
    ASSERT_TRUE(MoveWindow(child, 3, 4, 70, 20));
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].message, WM_SIZE);
    EXPECT_EQ(received[0].lParam, 70 | 20 << 16);

    RECT region{1, 2, 3, 4};
    EXPECT_FALSE(GetWindowRgn(child, &region));
    ASSERT_TRUE(SetWindowRgn(child, &region));
    RECT back;
    ASSERT_TRUE(GetWindowRgn(child, &back));
    EXPECT_EQ(back, region);
    ASSERT_TRUE(SetWindowRgn(child, nullptr));
    EXPECT_FALSE(GetWindowRgn(child, &back));
    DestroyWindow(a);
    DestroyWindow(b);
}

TEST_F(WindowTree, KeyStateIsWhatWasLastSet)
{
    unsigned char keys[256] = {};
    keys[VK_CONTROL] = 0x80;
    keys[VK_SHIFT] = 0x01; // toggled, not down
    SetKeyboardState(keys);
    EXPECT_LT(GetKeyState(VK_CONTROL), 0);
    EXPECT_EQ(GetKeyState(VK_SHIFT), 0);
    EXPECT_EQ(GetKeyState(300), 0);
    const unsigned char none[256] = {};
    SetKeyboardState(none);
    EXPECT_EQ(GetKeyState(VK_CONTROL), 0);
}
