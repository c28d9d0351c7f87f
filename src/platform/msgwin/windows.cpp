// Window classes, windows with their extra data, parents, positions and
// regions, the queue of posted messages and the keyboard state.
#include "msgwin_internal.h"

#include <cstring>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace morvel::msgwin {

namespace {

// The tables are never freed: libraries that use them tear down their
// windows from their unload functions, which at program exit run after
// the statics of this library are gone.

struct WindowClass {
    WNDPROC proc = nullptr;
    int extraBytes = 0;
};

// destroying marks a window whose destruction has begun, so a re-entrant DestroyWindow on it, from
// its own or a child's WM_DESTROY, returns false instead of recursing.
struct Window {
    std::string className;
    WNDPROC proc = nullptr;
    std::vector<LPARAM> extra;
    std::uint32_t exStyle = 0;
    std::uint32_t style = 0;
    std::string title;
    HWND parent = nullptr;
    // In the parent's coordinates; right and bottom are left plus width and top plus height, with
    // negative sizes taken as 0.
    RECT rect;
    std::optional<RECT> region;
    // The GWLP_USERDATA slot, kept apart from the extra data.
    LPARAM userData = 0;
    bool destroying = false;
};

// Indexed by virtual key; only SetKeyboardState writes it, all 256 bytes at once.
unsigned char keyboard[256] = {};

std::map<std::string, WindowClass> &classes()
{
    static auto *table = new std::map<std::string, WindowClass>;
    return *table;
}

// Keys rise with each new window, so map order is creation order; ChildWindows relies on this for
// oldest first.
std::map<std::uintptr_t, Window> &windows()
{
    static auto *table = new std::map<std::uintptr_t, Window>;
    return *table;
}

std::deque<MSG> &queue()
{
    static auto *q = new std::deque<MSG>;
    return *q;
}

// Pre-incremented, so the first handle is 1 and null is never a key; ids are not reused, so a
// destroyed handle stays invalid.
std::uintptr_t lastId = 0;

Window *find(HWND hwnd)
{
    auto it = windows().find(reinterpret_cast<std::uintptr_t>(hwnd));
    return it == windows().end() ? nullptr : &it->second;
}

// Example with 8-byte slots: index 8 gives slot 1; index 4 fails the multiple check; index 16 on a
// two-slot window is past the end; each gives null.
LPARAM *slot(HWND hwnd, int index)
{
    Window *w = find(hwnd);
    if (!w || index < 0 || index % int(sizeof(LPARAM)) != 0)
        return nullptr;
    std::size_t i = std::size_t(index) / sizeof(LPARAM);
    return i < w->extra.size() ? &w->extra[i] : nullptr;
}

} // namespace

bool RegisterClass(const char *name, WNDPROC proc, int extraBytes)
{
    // A second registration of a name fails and keeps the first procedure.
    if (!name || !*name || !proc || extraBytes < 0 || classes().count(name))
        return false;
    classes()[name] = {proc, extraBytes};
    return true;
}

bool UnregisterClass(const char *name)
{
    if (!name)
        return false;
    // A class cannot go while any window of it exists.
    for (const auto &[id, w] : windows())
        if (w.className == name)
            return false; // windows of the class still exist
    return classes().erase(name) == 1;
}

bool IsClassRegistered(const char *name)
{
    return name && classes().count(name) == 1;
}

namespace {

// Adds a window of the class to the table, without telling it.
HWND addWindow(const char *className)
{
    if (!className)
        return nullptr;
    auto it = classes().find(className);
    if (it == classes().end())
        return nullptr;
    // Example with 8-byte slots: extraBytes 12 gives (12 + 7) / 8 = 2 slots, at byte offsets 0 and
    // 8; extraBytes 0 gives none.
    Window w;
    w.className = className;
    w.proc = it->second.proc;
    // Whole pointer-sized slots, so that every byte asked for is usable.
    w.extra.assign((std::size_t(it->second.extraBytes) + sizeof(LPARAM) - 1) / sizeof(LPARAM), 0);
    std::uintptr_t id = ++lastId;
    windows().emplace(id, std::move(w));
    return reinterpret_cast<HWND>(id);
}

} // namespace

HWND CreateWindow(const char *className)
{
    return addWindow(className);
}

HWND CreateWindowEx(std::uint32_t exStyle, const char *className, const char *title, std::uint32_t style, int x,
                    int y, int width, int height, HWND parent, void *createParam)
{
    // A child needs a live parent; any parent given must be live too.
    if ((style & WS_CHILD) && !find(parent))
        return nullptr;
    if (parent && !find(parent))
        return nullptr;
    HWND hwnd = addWindow(className);
    if (!hwnd)
        return nullptr;
    Window *w = find(hwnd);
    w->exStyle = exStyle;
    w->style = style;
    w->title = title ? title : "";
    w->parent = parent;
    w->rect = {x, y, x + (width > 0 ? width : 0), y + (height > 0 ? height : 0)};
    // Sent after every field is set, so the procedure can already read style, parent and place
    // during WM_CREATE.
    if (SendMessage(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(createParam)) == -1) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    // The procedure may have destroyed the window itself while handling WM_CREATE.
    return IsWindow(hwnd) ? hwnd : nullptr;
}

bool DestroyWindow(HWND hwnd)
{
    Window *w = find(hwnd);
    if (!w || w->destroying)
        return false;
    // Set before the children go, so their WM_DESTROY handlers cannot start destroying this window
    // again.
    w->destroying = true;
    // ChildWindows returns a copy, so the erasures below do not disturb this loop.
    for (HWND child : ChildWindows(hwnd))
        DestroyWindow(child);
    SendMessage(hwnd, WM_DESTROY, 0, 0);
    windows().erase(reinterpret_cast<std::uintptr_t>(hwnd));
    // Queued messages for the handle are dropped, so PeekMessage never yields one for a window
    // that is gone.
    std::erase_if(queue(), [hwnd](const MSG &m) { return m.hwnd == hwnd; });
    detail::windowDestroyed();
    return true;
}

bool IsWindow(HWND hwnd)
{
    return find(hwnd) != nullptr;
}

namespace {

// The style slots and the user data, by their negative indexes.
LPARAM *namedSlot(HWND hwnd, int index, LPARAM &scratch)
{
    Window *w = find(hwnd);
    if (!w)
        return nullptr;
    switch (index) {
    case GWLP_USERDATA:
        return &w->userData;
    // Style values are copied into scratch, so writing through the pointer would not change the
    // window; SetWindowLongPtr stores them itself.
    case GWL_STYLE:
        scratch = LPARAM(w->style);
        return &scratch;
    case GWL_EXSTYLE:
        scratch = LPARAM(w->exStyle);
        return &scratch;
    default:
        return nullptr;
    }
}

} // namespace

LPARAM SetWindowLongPtr(HWND hwnd, int index, LPARAM value)
{
    if (index < 0) {
        LPARAM scratch = 0;
        LPARAM *s = namedSlot(hwnd, index, scratch);
        if (!s)
            return 0;
        const LPARAM old = *s;
        if (index == GWL_STYLE)
            find(hwnd)->style = std::uint32_t(value);
        else if (index == GWL_EXSTYLE)
            find(hwnd)->exStyle = std::uint32_t(value);
        else
            *s = value;
        return old;
    }
    LPARAM *s = slot(hwnd, index);
    if (!s)
        return 0;
    LPARAM old = *s;
    *s = value;
    return old;
}

LPARAM GetWindowLongPtr(HWND hwnd, int index)
{
    LPARAM scratch = 0;
    LPARAM *s = index < 0 ? namedSlot(hwnd, index, scratch) : slot(hwnd, index);
    return s ? *s : 0;
}

LRESULT DefWindowProc(HWND, UINT, WPARAM, LPARAM)
{
    return 0;
}

bool PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!find(hwnd))
        return false;
    queue().push_back({hwnd, message, wParam, lParam});
    detail::messagePosted();
    return true;
}

bool PostMessageOnce(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    for (const MSG &m : queue())
        if (m.hwnd == hwnd && m.message == message && m.wParam == wParam && m.lParam == lParam)
            return find(hwnd) != nullptr;
    return PostMessage(hwnd, message, wParam, lParam);
}

bool PeekMessage(MSG *msg)
{
    // First in, first out; a null msg discards the front message.
    if (queue().empty())
        return false;
    if (msg)
        *msg = queue().front();
    queue().pop_front();
    return true;
}

bool HasMessage()
{
    return !queue().empty();
}

std::size_t QueuedMessages()
{
    return queue().size();
}

LRESULT DispatchMessage(const MSG &msg)
{
    // A window destroyed after its message was taken gets no call.
    Window *w = find(msg.hwnd);
    if (!w)
        return 0;
    return w->proc(msg.hwnd, msg.message, msg.wParam, msg.lParam);
}

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    Window *w = find(hwnd);
    if (!w)
        return 0;
    return w->proc(hwnd, message, wParam, lParam);
}

HWND GetParent(HWND hwnd)
{
    Window *w = find(hwnd);
    return w ? w->parent : nullptr;
}

HWND SetParent(HWND hwnd, HWND parent)
{
    Window *w = find(hwnd);
    if (!w || (parent && !find(parent)))
        return nullptr;
    // A window cannot become its own descendant.
    for (HWND up = parent; up; up = GetParent(up))
        if (up == hwnd)
            return nullptr;
    // A window that had no parent also gives null here, the same as a failure.
    return std::exchange(w->parent, parent);
}

std::vector<HWND> ChildWindows(HWND hwnd)
{
    std::vector<HWND> children;
    if (!hwnd)
        return children;
    for (const auto &[id, w] : windows())
        if (w.parent == hwnd)
            children.push_back(reinterpret_cast<HWND>(id));
    return children;
}

std::string ClassName(HWND hwnd)
{
    Window *w = find(hwnd);
    return w ? w->className : std::string();
}

std::string WindowTitle(HWND hwnd)
{
    Window *w = find(hwnd);
    return w ? w->title : std::string();
}

bool MoveWindow(HWND hwnd, int x, int y, int width, int height)
{
    Window *w = find(hwnd);
    if (!w)
        return false;
    width = width > 0 ? width : 0;
    height = height > 0 ? height : 0;
    // A pure move with the same size sends no WM_SIZE.
    const bool resized = w->rect.right - w->rect.left != width || w->rect.bottom - w->rect.top != height;
    w->rect = {x, y, x + width, y + height};
    if (resized)
        SendMessage(hwnd, WM_SIZE, 0, LPARAM(width & 0xFFFF) | LPARAM(height & 0xFFFF) << 16);
    return true;
}

bool GetWindowRect(HWND hwnd, RECT *rect)
{
    Window *w = find(hwnd);
    if (!w || !rect)
        return false;
    *rect = w->rect;
    return true;
}

bool ShowWindow(HWND hwnd, bool show)
{
    Window *w = find(hwnd);
    if (!w)
        return false;
    const bool was = w->style & WS_VISIBLE;
    w->style = show ? w->style | WS_VISIBLE : w->style & ~std::uint32_t(WS_VISIBLE);
    return was;
}

bool IsWindowVisible(HWND hwnd)
{
    Window *w = find(hwnd);
    if (!w)
        return false;
    // Walks up through the parents; any hidden window on the way hides this one.
    for (; w; w = find(w->parent))
        if (!(w->style & WS_VISIBLE))
            return false;
    return true;
}

bool SetWindowRgn(HWND hwnd, const RECT *region)
{
    Window *w = find(hwnd);
    if (!w)
        return false;
    w->region = region ? std::optional<RECT>(*region) : std::nullopt;
    return true;
}

bool GetWindowRgn(HWND hwnd, RECT *region)
{
    Window *w = find(hwnd);
    if (!w || !w->region)
        return false;
    if (region)
        *region = *w->region;
    return true;
}

void SetKeyboardState(const unsigned char state[256])
{
    // Reads exactly 256 bytes from state.
    std::memcpy(keyboard, state, sizeof keyboard);
}

short GetKeyState(int virtualKey)
{
    if (virtualKey < 0 || virtualKey > 255)
        return 0;
    // Only bit 0x80 counts: 0x80 gives -32768, 0x01 alone gives 0.
    return (keyboard[virtualKey] & 0x80) ? short(-0x8000) : short(0);
}

} // namespace morvel::msgwin
