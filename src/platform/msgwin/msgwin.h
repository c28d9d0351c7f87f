// Windows for code written against a window-message model, never shown on
// screen: window classes with pointer-sized extra data, hidden message
// windows, child windows with their parents, places and regions, a queue of
// posted messages and messages sent at once, file-descriptor watching, and
// waits that sleep in the Qt event loop until a message is posted or a
// time-out passes (never a busy loop).
//
// One thread: everything here runs on the thread of the QCoreApplication.
// While nobody waits, posted messages are dispatched by whatever Qt event
// loop runs (the program's own, a modal dialog's); while a wait sleeps, they
// are left for the waiting code, which takes them one at a time.
//
// A shared library, so that the socket library and the control that loads
// it share one queue and one set of windows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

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
// Posts the message unless the very same one is still queued: a
// notification that says "look again" needs to wait only once, however
// often it is raised before it is taken.
MSGWIN_API bool PostMessageOnce(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
MSGWIN_API bool PeekMessage(MSG *msg);
MSGWIN_API bool HasMessage();
// How many messages are queued.
MSGWIN_API std::size_t QueuedMessages();
// Calls the window procedure of msg's window; 0 when the window is gone.
MSGWIN_API LRESULT DispatchMessage(const MSG &msg);

// Sleeps in the event loop (other events run meanwhile) until a message is
// queued, a window is destroyed, timeoutMs passes (negative: no time-out) or
// the program ends its event loops. True when a message is queued. Returns
// at once when one already is.
MSGWIN_API bool WaitMessage(int timeoutMs);
// True when the last WaitMessage returned because the program ended the
// thread's event loops (QCoreApplication::exit or quit). Until the
// program's own loop has returned, every wait then returns at once without
// sleeping and without new notifications, so a wait that loops must stop.
MSGWIN_API bool EventLoopsEnded();
// Lets the events that are due run once (input, timers, sockets) even while
// messages are queued, so that a wait that always finds a message still lets
// the windows work. Sets EventLoopsEnded as WaitMessage does.
MSGWIN_API void RunDueEvents();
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

// Child windows -----------------------------------------------------------
//
// Windows with a parent, a style, a position and size in their parent's
// coordinates, a visibility and a window region. They are never drawn on
// screen: they carry the parent-child structure and the messages of code
// written against that model (embedded controls and their containers).

constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_COMMAND = 0x0111;

enum : std::uint32_t {
    WS_POPUP = 0x80000000,
    WS_CHILD = 0x40000000,
    WS_VISIBLE = 0x10000000,
    WS_CLIPSIBLINGS = 0x04000000,
    WS_CLIPCHILDREN = 0x02000000,
};

// Slots of Get/SetWindowLongPtr below the extra data.
constexpr int GWL_EXSTYLE = -20;
constexpr int GWL_STYLE = -16;
constexpr int GWLP_USERDATA = -21;

struct RECT {
    int left = 0, top = 0, right = 0, bottom = 0;
    friend bool operator==(const RECT &, const RECT &) = default;
};

// Creates a window of a registered class. Before it returns, the window
// procedure gets WM_CREATE with lParam = createParam; an answer of -1
// destroys the window again and gives null. A child (WS_CHILD) needs a
// parent; the position is in the parent's coordinates.
MSGWIN_API HWND CreateWindowEx(std::uint32_t exStyle, const char *className, const char *title,
                               std::uint32_t style, int x, int y, int width, int height, HWND parent,
                               void *createParam);
// DestroyWindow (above) destroys a window's children first; each window
// gets WM_DESTROY before it goes.

// Calls the window procedure at once and returns its answer; 0 when the
// window does not exist.
MSGWIN_API LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

MSGWIN_API HWND GetParent(HWND hwnd);
// Moves the window under another parent (null: none) keeping its position
// numbers; gives the old parent, or null on failure.
MSGWIN_API HWND SetParent(HWND hwnd, HWND parent);
// The windows whose parent is hwnd, oldest first.
MSGWIN_API std::vector<HWND> ChildWindows(HWND hwnd);
MSGWIN_API std::string ClassName(HWND hwnd);
MSGWIN_API std::string WindowTitle(HWND hwnd);

// Position and size in the parent's coordinates. MoveWindow sends WM_SIZE
// (lParam: width | height << 16) when the size changed.
MSGWIN_API bool MoveWindow(HWND hwnd, int x, int y, int width, int height);
MSGWIN_API bool GetWindowRect(HWND hwnd, RECT *rect);
// Shows or hides the window (its WS_VISIBLE bit); gives whether it was
// visible before.
MSGWIN_API bool ShowWindow(HWND hwnd, bool show);
// True when the window and all its ancestors are shown.
MSGWIN_API bool IsWindowVisible(HWND hwnd);

// The window region: the part of the window (in its own coordinates) that
// may be seen. Null removes it. GetWindowRgn is false when there is none.
MSGWIN_API bool SetWindowRgn(HWND hwnd, const RECT *region);
MSGWIN_API bool GetWindowRgn(HWND hwnd, RECT *region);

// The keyboard state: 256 bytes by virtual key, bit 0x80 set while the key
// is down. These windows get no keyboard input of their own, so the state
// is what the host last set. GetKeyState is negative while the key is down.
constexpr int VK_SHIFT = 0x10;
constexpr int VK_CONTROL = 0x11;
constexpr int VK_MENU = 0x12;
MSGWIN_API void SetKeyboardState(const unsigned char state[256]);
MSGWIN_API short GetKeyState(int virtualKey);

} // namespace morvel::msgwin
