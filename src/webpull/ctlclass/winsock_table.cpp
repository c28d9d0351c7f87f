// Loading the socket library at run time: the entry table and its stubs,
// the reference count, the library path and the error texts.
#include "winsock_table.h"

#include "winsock_errors.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <link.h>
#include <type_traits>

namespace morvel::webpull {

using namespace winsock;

namespace {

// A stub fails as the real function fails and leaves WSANOTINITIALISED as
// the last error (through the table, so that a library that lacks only
// some entries reports it too).
template <typename Sig, long long Result>
struct Stub;
template <typename R, typename... A, long long Result>
struct Stub<R(A...), Result> {
    static R call(A...)
    {
        if constexpr (std::is_void_v<R>) {
            return; // WSASetLastError does nothing
        } else {
            Winsock().WSASetLastError(WSANOTINITIALISED);
            if constexpr (std::is_pointer_v<R>)
                return nullptr;
            else
                return static_cast<R>(Result);
        }
    }
};

#define MORVEL_WINSOCK_STUB(name, ordinal, stub) &Stub<sig::name, stub>::call,
const WinsockTable Stubs = {MORVEL_WINSOCK_ENTRIES(MORVEL_WINSOCK_STUB)};
#undef MORVEL_WINSOCK_STUB

WinsockTable table = Stubs;

WinsockState makeState()
{
    WinsockState s{};
    std::strcpy(s.path, "WSOCK32.DLL");
    std::strcpy(s.data.szSystemStatus, "Down");
    return s;
}
WinsockState state = makeState();

std::string folderOverride;

void setDescription(const char *text)
{
    std::snprintf(state.data.szDescription, sizeof state.data.szDescription, "%s", text);
}

// Forgets the start-up record, as an unload leaves it.
void clearRecord()
{
    state.data.szDescription[0] = '\0';
    std::strcpy(state.data.szSystemStatus, "Down");
    state.data.iMaxSockets = 0;
    state.data.iMaxUdpDg = 0;
}

bool sameNoCase(const std::string &a, const std::string &b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// A path with "/" is taken as given; a bare name is looked up in the
// program folder without regard to case (an exact match wins).
std::string resolve(const char *path)
{
    std::string name = path;
    if (name.find('/') != std::string::npos)
        return name;
    std::filesystem::path folder = WinsockFolder();
    std::error_code ec;
    if (std::filesystem::exists(folder / name, ec))
        return (folder / name).string();
    for (const auto &entry : std::filesystem::directory_iterator(folder, ec))
        if (sameNoCase(entry.path().filename().string(), name))
            return entry.path().string();
    return {};
}

// The reference of one object goes back: one clean-up for a start-up that
// succeeded; the table goes back to the stubs with the last reference.
void giveBack(bool cleanUp)
{
    if (state.references == 0 || !state.library)
        return;
    --state.references;
    table.WSACancelBlockingCall();
    if (cleanUp)
        table.WSACleanup();
    clearRecord();
    if (state.references == 0) {
        RestoreStubs();
        state.library = nullptr; // the library itself stays loaded
    }
}

} // namespace

WinsockTable &Winsock()
{
    return table;
}

bool IsStub(int ordinal)
{
#define MORVEL_WINSOCK_IS_STUB(name, ord, stub) \
    if (ordinal == ord)                         \
        return table.name == Stubs.name;
    MORVEL_WINSOCK_ENTRIES(MORVEL_WINSOCK_IS_STUB)
#undef MORVEL_WINSOCK_IS_STUB
    return false;
}

WinsockState &SharedWinsock()
{
    return state;
}

void SetWinsockFolder(const std::string &folder)
{
    folderOverride = folder;
}

std::string WinsockFolder()
{
    if (!folderOverride.empty())
        return folderOverride;
    Dl_info info{};
    if (dladdr(reinterpret_cast<void *>(&WinsockFolder), &info) && info.dli_fname)
        return std::filesystem::path(info.dli_fname).parent_path().string();
    return ".";
}

void RestoreStubs()
{
    table = Stubs;
}

bool BindEntryPoints(void *library)
{
    auto *entry = reinterpret_cast<OrdinalEntryProc *>(dlsym(library, OrdinalEntryName));
    bool all = entry != nullptr;
#define MORVEL_WINSOCK_BIND(name, ordinal, stub)                                 \
    if (void *p = entry ? entry(ordinal) : nullptr)                              \
        table.name = reinterpret_cast<sig::name *>(p);                           \
    else                                                                         \
        all = false;
    MORVEL_WINSOCK_ENTRIES(MORVEL_WINSOCK_BIND)
#undef MORVEL_WINSOCK_BIND
    return all;
}

void SetWinsockPath(const char *text)
{
    if (!text || !*text)
        text = "WSOCK32.DLL";
    std::snprintf(state.path, sizeof state.path, "%s", text);
}

bool LoadWinsock()
{
    std::string file = resolve(state.path);
    void *library = file.empty() ? nullptr : dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        setDescription("Could not load Winsock DLL.");
        return false;
    }
    if (state.references++ == 0) {
        state.library = library;
        BindEntryPoints(library);
    }
    int result = table.WSAStartup(0x0101, &state.data);
    if (result == WSAEINVAL || result == WSAVERNOTSUPPORTED) {
        // The reference is given back here too, so the count can reach 0.
        giveBack(false);
        setDescription("Version not supported.");
        return false;
    }
    if (result == WSASYSNOTREADY) {
        giveBack(false);
        setDescription("Network subsystem not ready.");
        return false;
    }
    if (result != 0 || state.data.wVersion != 0x0101) {
        giveBack(result == 0);
        setDescription("Incompatible Winsock version.");
        return false;
    }
    return true;
}

void UnloadWinsock()
{
    giveBack(true);
}

std::string LoadedWinsockPath()
{
    if (!state.library)
        return {};
    link_map *map = nullptr;
    if (dlinfo(state.library, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name)
        return {};
    return map->l_name;
}

bool LoadErrorText(int code, char *buffer, int size)
{
    if (!buffer || size <= 0)
        return false;
    const char *text = code == 1 ? "HTTP ActiveX Control" : winsockErrorText(code);
    if (text) {
        std::snprintf(buffer, std::size_t(size), "%s", text);
        return true;
    }
    std::snprintf(buffer, std::size_t(size), "[%d] (no description available)", code);
    return false;
}

} // namespace morvel::webpull
