// The "HTTP msg class" window and its window procedure.
#include "msg_window.h"

#include <cstdio>

namespace morvel::webpull {

namespace {

// Slot 0 holds the client that CreateMsgWindow stores; a message that arrives before it is stored
// finds null here and goes to the default procedure.
msgwin::LRESULT windowProc(msgwin::HWND hwnd, msgwin::UINT message, msgwin::WPARAM wParam, msgwin::LPARAM lParam)
{
    auto *client = reinterpret_cast<MessageWindowClient *>(msgwin::GetWindowLongPtr(hwnd, 0));
    if (client)
        return client->OnWindowMessage(hwnd, message, wParam, lParam);
    return msgwin::DefWindowProc(hwnd, message, wParam, lParam);
}

} // namespace

const char *MsgClassName()
{
    // Filled on the first call only; every later call returns this same buffer.
    static char name[64];
    if (!name[0])
        std::snprintf(name, sizeof name, "%s msg class", "HTTP");
    return name;
}

bool RegisterMsgClass()
{
    // The class gets extra window bytes the size of one LPARAM, which is the slot that holds the
    // client pointer.
    return msgwin::IsClassRegistered(MsgClassName())
        || msgwin::RegisterClass(MsgClassName(), &windowProc, int(sizeof(msgwin::LPARAM)));
}

msgwin::HWND CreateMsgWindow(MessageWindowClient *client)
{
    if (!RegisterMsgClass())
        return nullptr;
    msgwin::HWND hwnd = msgwin::CreateWindow(MsgClassName());
    // When creation fails, null is returned and no client is stored.
    if (hwnd)
        msgwin::SetWindowLongPtr(hwnd, 0, reinterpret_cast<msgwin::LPARAM>(client));
    return hwnd;
}

} // namespace morvel::webpull
