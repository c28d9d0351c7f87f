// What the request engine needs of the control object that holds it: the
// socket owner's events (Error, Connected, Disconnected) and the control's
// own. Field, Value and Text are wide strings made from the bytes as
// ISO-8859-1.
#pragma once

#include "winsock_client.h"

#include <cstdint>
#include <string>

namespace morvel::webpull {

class HttpEventSink : public SocketOwner {
public:
    virtual void FireHeader(const std::u16string &field, const std::u16string &value) = 0;
    virtual void FireStartTransfer() = 0;
    // False when the event could not be raised (out of memory).
    virtual bool FireTransfer(std::uint32_t bytesTransferred, const std::u16string &text) = 0;
    virtual void FireEndTransfer() = 0;

protected:
    ~HttpEventSink() = default;
};

} // namespace morvel::webpull
