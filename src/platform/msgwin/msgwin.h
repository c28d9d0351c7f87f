// Hidden message windows for code written against a window-message model:
// window classes with pointer-sized extra data, a queue of posted messages,
// file-descriptor watching, and waits that sleep in the Qt event loop until
// a message is posted or a time-out passes (never a busy loop).
//
// One thread: everything here runs on the thread of the QCoreApplication.
// While nobody waits, posted messages are dispatched by whatever Qt event
// loop runs (the program's own, a modal dialog's); while a wait sleeps, they
// are left for the waiting code, which takes them one at a time.
//
// A shared library, so that the socket library and the control that loads
// it share one queue and one set of windows.
#pragma once

#include <cstdint>

#define MSGWIN_API __attribute__((visibility("default")))

namespace morvel::msgwin {

struct WindowId;
// A window handle: an identifier, never dereferenced, so a stale handle is
// safely told apart from a live one.
using HWND = WindowId *;
using UINT = unsigned int;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

constexpr UINT WM_USER = 0x0400;

struct MSG {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

// Window classes: a name, a window procedure and extraBytes of extra data
// per window (read and written as pointer-sized slots).
MSGWIN_API bool RegisterClass(const char *name, WNDPROC proc, int extraBytes);
MSGWIN_API bool UnregisterClass(const char *name);
MSGWIN_API bool IsClassRegistered(const char *name);

// A hidden window: no parent, no title, size 0. Destroying it drops the
// messages still queued for it.
MSGWIN_API HWND CreateWindow(const char *className);
MSGWIN_API bool DestroyWindow(HWND hwnd);
MSGWIN_API bool IsWindow(HWND hwnd);
// Extra data: index is a byte offset, a multiple of the pointer size. Set
// returns the previous value; both give 0 for a bad window or index.
MSGWIN_API LPARAM SetWindowLongPtr(HWND hwnd, int index, LPARAM value);
MSGWIN_API LPARAM GetWindowLongPtr(HWND hwnd, int index);
MSGWIN_API LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// The posted-message queue. PostMessage fails for a window that does not
// exist. PeekMessage takes the first queued message, without waiting.
MSGWIN_API bool PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
MSGWIN_API bool PeekMessage(MSG *msg);
MSGWIN_API bool HasMessage();
// Calls the window procedure of msg's window; 0 when the window is gone.
MSGWIN_API LRESULT DispatchMessage(const MSG &msg);

// Sleeps in the event loop (other events run meanwhile) until a message is
// queued, a window is destroyed, timeoutMs passes (negative: no time-out) or
// the program ends its event loops. True when a message is queued. Returns at once when one
// already is.
MSGWIN_API bool WaitMessage(int timeoutMs);
// True when the last WaitMessage returned because the program ended the
// thread's event loops (QCoreApplication::exit or quit). Until the
// program's own loop has returned, every wait then returns at once without
// sleeping and without new notifications, so a wait that loops must stop.
MSGWIN_API bool EventLoopsEnded();
// Wakes every sleeping wait, each as the stack unwinds to it, so that the
// waiting code looks again at what it waits for.
MSGWIN_API void WakeWaits();

// Watching a file descriptor. proc runs from the event loop each time the
// descriptor's state changes (edge-triggered): new data or room to write,
// the peer's close, an error. A state that holds does not repeat the call,
// so nothing turns at full speed while data waits unread.
enum FdEvent : unsigned {
    FdReadable = 1,
    FdWritable = 2,
    FdPeerClosed = 4,
    FdError = 8,
};
using FdReadyProc = void (*)(void *context, int fd, unsigned events);
struct FdWatch;
MSGWIN_API FdWatch *WatchFd(int fd, FdReadyProc proc, void *context);
// Stops the watch and frees it; call it before closing the descriptor.
MSGWIN_API void UnwatchFd(FdWatch *watch);

} // namespace morvel::msgwin
