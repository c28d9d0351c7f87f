// Small socket libraries for the loading tests. Each forwards to the real
// WSOCK32.DLL and changes one thing:
//   FAKE_NOT_READY   start-up answers WSASYSNOTREADY (10091);
//   FAKE_VERSION_20  start-up negotiates version 2.0;
//   FAKE_REFUSED     start-up answers WSAVERNOTSUPPORTED (10092);
//   FAKE_PARTIAL     has no WSAAsyncSelect (101) and no gethostbyname (52).
// Each counts the ordinals asked of it and its clean-ups.
#include "winsock.h"

#include <dlfcn.h>

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

int lookups = 0;
int cleanups = 0;

winsock::OrdinalEntryProc *real()
{
    static auto *entry = [] {
        void *library = dlopen(REAL_WSOCK, RTLD_NOW | RTLD_LOCAL);
        return library ? reinterpret_cast<winsock::OrdinalEntryProc *>(dlsym(library, winsock::OrdinalEntryName))
                       : nullptr;
    }();
    return entry;
}

template <typename Sig>
Sig *realEntry(int ordinal)
{
    return reinterpret_cast<Sig *>(real()(ordinal));
}

int startup(winsock::WORD version, winsock::WSADATA *data)
{
#if defined(FAKE_NOT_READY) || defined(FAKE_REFUSED)
    (void)version;
    (void)data;
#ifdef FAKE_NOT_READY
    return winsock::WSASYSNOTREADY;
#else
    return winsock::WSAVERNOTSUPPORTED;
#endif
#else
    int result = realEntry<winsock::sig::WSAStartup>(winsock::ORD_WSAStartup)(version, data);
#ifdef FAKE_VERSION_20
    if (result == 0)
        data->wVersion = 0x0002;
#endif
    return result;
#endif
}

int cleanup()
{
    ++cleanups;
    return realEntry<winsock::sig::WSACleanup>(winsock::ORD_WSACleanup)();
}

} // namespace

FAKE_EXPORT void *OrdinalEntry(int ordinal)
{
    ++lookups;
    switch (ordinal) {
    case winsock::ORD_WSAStartup: return reinterpret_cast<void *>(&startup);
    case winsock::ORD_WSACleanup: return reinterpret_cast<void *>(&cleanup);
#ifdef FAKE_PARTIAL
    case winsock::ORD_WSAAsyncSelect:
    case winsock::ORD_gethostbyname: return nullptr;
#endif
    default: return real()(ordinal);
    }
}

FAKE_EXPORT int FakeLookups()
{
    return lookups;
}

FAKE_EXPORT int FakeCleanups()
{
    return cleanups;
}
