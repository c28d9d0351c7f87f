// Window classes, hidden windows with their extra data, and the queue of
// posted messages.
#include "msgwin_internal.h"

#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace morvel::msgwin {

namespace {

struct WindowClass {
    WNDPROC proc = nullptr;
    int extraBytes = 0;
};

struct Window {
    std::string className;
    WNDPROC proc = nullptr;
    std::vector<LPARAM> extra;
};

std::map<std::string, WindowClass> &classes()
{
    static std::map<std::string, WindowClass> table;
    return table;
}

std::map<std::uintptr_t, Window> &windows()
{
    static std::map<std::uintptr_t, Window> table;
    return table;
}

std::deque<MSG> &queue()
{
    static std::deque<MSG> q;
    return q;
}

std::uintptr_t lastId = 0;

Window *find(HWND hwnd)
{
    auto it = windows().find(reinterpret_cast<std::uintptr_t>(hwnd));
    return it == windows().end() ? nullptr : &it->second;
}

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
    if (!name || !*name || !proc || extraBytes < 0 || classes().count(name))
        return false;
    classes()[name] = {proc, extraBytes};
    return true;
}

bool UnregisterClass(const char *name)
{
    if (!name)
        return false;
    for (const auto &[id, w] : windows())
        if (w.className == name)
            return false; // windows of the class still exist
    return classes().erase(name) == 1;
}

bool IsClassRegistered(const char *name)
{
    return name && classes().count(name) == 1;
}

HWND CreateWindow(const char *className)
{
    if (!className)
        return nullptr;
    auto it = classes().find(className);
    if (it == classes().end())
        return nullptr;
    Window w;
    w.className = className;
    w.proc = it->second.proc;
    // Whole pointer-sized slots, so that every byte asked for is usable.
    w.extra.assign((std::size_t(it->second.extraBytes) + sizeof(LPARAM) - 1) / sizeof(LPARAM), 0);
    std::uintptr_t id = ++lastId;
    windows().emplace(id, std::move(w));
    return reinterpret_cast<HWND>(id);
}

bool DestroyWindow(HWND hwnd)
{
    if (windows().erase(reinterpret_cast<std::uintptr_t>(hwnd)) != 1)
        return false;
    std::erase_if(queue(), [hwnd](const MSG &m) { return m.hwnd == hwnd; });
    detail::windowDestroyed();
    return true;
}

bool IsWindow(HWND hwnd)
{
    return find(hwnd) != nullptr;
}

LPARAM SetWindowLongPtr(HWND hwnd, int index, LPARAM value)
{
    LPARAM *s = slot(hwnd, index);
    if (!s)
        return 0;
    LPARAM old = *s;
    *s = value;
    return old;
}

LPARAM GetWindowLongPtr(HWND hwnd, int index)
{
    LPARAM *s = slot(hwnd, index);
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

bool PeekMessage(MSG *msg)
{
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

LRESULT DispatchMessage(const MSG &msg)
{
    Window *w = find(msg.hwnd);
    if (!w)
        return 0;
    return w->proc(msg.hwnd, msg.message, msg.wParam, msg.lParam);
}

} // namespace morvel::msgwin
