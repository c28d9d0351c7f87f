// The Winsock properties of a control object.
#include "winsock_client.h"

#include "winsock_table.h"

#include <cstring>

namespace morvel::webpull {

WinsockClient::WinsockClient(SocketOwner *owner) : owner_(owner)
{
}

WinsockClient::~WinsockClient()
{
    if (loaded_)
        UnloadWinsock();
}

void WinsockClient::ResetBase()
{
    message_ = nullptr;
    localHost_[0] = '\0';
    localAddress_ = 0;
}

std::string WinsockClient::WinsockInfo() const
{
    const char *d = SharedWinsock().data.szDescription;
    return std::string(d, strnlen(d, 256));
}

std::string WinsockClient::WinsockStatus() const
{
    const char *s = SharedWinsock().data.szSystemStatus;
    return std::string(s, strnlen(s, 128));
}

std::string WinsockClient::WinsockPath() const
{
    std::string loaded = LoadedWinsockPath();
    // A path that does not fit the stored 100 characters is not stored:
    // cut, it would name no library at the next load.
    if (!loaded.empty() && loaded.size() <= 100) {
        webpull::SetWinsockPath(loaded.c_str());
        return loaded;
    }
    return SharedWinsock().path;
}

void WinsockClient::SetWinsockPath(const std::string &path)
{
    webpull::SetWinsockPath(path.c_str());
}

void WinsockClient::SetWinsockLoaded(bool load)
{
    if (load && !loaded_)
        loaded_ = LoadWinsock();
    else if (!load && loaded_) {
        UnloadWinsock();
        loaded_ = false;
    }
}

std::int32_t WinsockClient::WinsockMaxSockets() const
{
    return SharedWinsock().data.iMaxSockets;
}

std::int32_t WinsockClient::WinsockMaxDatagramSize() const
{
    return SharedWinsock().data.iMaxUdpDg;
}

} // namespace morvel::webpull
