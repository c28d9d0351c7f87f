// The hidden message window of each control object. Its class, "HTTP msg
// class", is registered once per process; the window's one extra slot holds
// the object, which gets every message sent to the window. A window without
// an object gets the default window procedure.
#pragma once

#include "msgwin.h"

namespace morvel::webpull {

constexpr msgwin::UINT WM_SOCKET_NOTIFY = msgwin::WM_USER + 101; // 1125
constexpr msgwin::UINT WM_WAIT_INTERRUPT = msgwin::WM_USER + 51; // 1075

class MessageWindowClient {
public:
    virtual msgwin::LRESULT OnWindowMessage(msgwin::HWND hwnd, msgwin::UINT message, msgwin::WPARAM wParam,
                                            msgwin::LPARAM lParam) = 0;

protected:
    ~MessageWindowClient() = default;
};

// "%s msg class" filled with "HTTP".
const char *MsgClassName();
bool RegisterMsgClass();
// A window of that class for client (registering the class when needed).
msgwin::HWND CreateMsgWindow(MessageWindowClient *client);

} // namespace morvel::webpull
