// The Winsock client state at the base of the socket class: the owner (the
// control object, which holds the hidden message window and fires the
// events), the last error text, the local host, and this object's hold on
// the socket library, with the control's Winsock properties as members.
#pragma once

#include "msgwin.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace morvel::webpull {

// Every operation returns one: 0 success, a Winsock code (10004 to 11004) or
// one of the control's codes (20101 to 20303).
using Status = std::uint16_t;

// What the socket needs of the control object that holds it.
class SocketOwner {
public:
    virtual msgwin::HWND MessageWindow() const = 0;
    // The events fired by the socket's default callbacks.
    virtual void FireError(std::int16_t code, const std::string &description) = 0;
    virtual void FireConnected(std::int16_t code, const std::string &description) = 0;
    virtual void FireDisconnected(std::int16_t code, const std::string &description) = 0;
    virtual void FireReadyToSend() = 0;
    // False when the text could not be made (out of memory).
    virtual bool FireDataIn(const char *bytes, std::size_t length, bool eolFound) = 0;

protected:
    ~SocketOwner() = default;
};

class WinsockClient {
public:
    explicit WinsockClient(SocketOwner *owner);
    virtual ~WinsockClient();
    WinsockClient(const WinsockClient &) = delete;
    WinsockClient &operator=(const WinsockClient &) = delete;

    // The last error text (a fixed text), or null.
    const char *Message() const { return message_; }

    // The Winsock properties of the control.
    std::string WinsockInfo() const;   // at most 256 characters
    std::string WinsockStatus() const; // at most 128 characters
    // The full path of the loaded library while one is loaded (kept as the
    // path when it fits), else the stored path.
    std::string WinsockPath() const;
    void SetWinsockPath(const std::string &path);
    bool WinsockLoaded() const { return loaded_; }
    // Loads or unloads; a failed load shows in WinsockLoaded and WinsockInfo.
    void SetWinsockLoaded(bool load);
    std::int32_t WinsockMaxSockets() const;
    std::int32_t WinsockMaxDatagramSize() const;

protected:
    SocketOwner *owner_;
    const char *message_ = nullptr;
    char localHost_[101] = {};
    std::uint32_t localAddress_ = 0; // override, network order; 0 = none
    bool loaded_ = false;

    void ResetBase();
};

} // namespace morvel::webpull
