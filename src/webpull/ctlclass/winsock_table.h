// The process-wide Winsock state of the control: the socket library loaded
// at run time, its entry points taken by ordinal into one table, and a
// count of the control objects that hold it. Until a library is loaded, and
// again after the last holder lets it go, every entry is a stub that fails
// as the real function fails and reports WSANOTINITIALISED (10093).
//
// One thread: the state and the table are only used on the thread that
// creates the controls.
#pragma once

#include "winsock.h"

#include <cstdint>
#include <string>

namespace morvel::webpull {

// Every Winsock 1.1 entry point: name, ordinal, the stub's result.
#define MORVEL_WINSOCK_ENTRIES(X)                                                                  \
    X(accept, 1, -1) X(bind, 2, -1) X(closesocket, 3, -1) X(connect, 4, -1) X(getpeername, 5, -1)  \
    X(getsockname, 6, -1) X(getsockopt, 7, -1) X(htonl, 8, 0) X(htons, 9, 0) X(inet_addr, 10, -1)  \
    X(inet_ntoa, 11, 0) X(ioctlsocket, 12, -1) X(listen, 13, -1) X(ntohl, 14, 0) X(ntohs, 15, 0)   \
    X(recv, 16, -1) X(recvfrom, 17, -1) X(select, 18, -1) X(send, 19, -1) X(sendto, 20, -1)        \
    X(setsockopt, 21, -1) X(shutdown, 22, -1) X(socket, 23, -1) X(gethostbyaddr, 51, 0)            \
    X(gethostbyname, 52, 0) X(getprotobyname, 53, 0) X(getprotobynumber, 54, 0)                    \
    X(getservbyname, 55, 0) X(getservbyport, 56, 0) X(gethostname, 57, -1)                         \
    X(WSAAsyncSelect, 101, -1) X(WSAAsyncGetHostByAddr, 102, 0) X(WSAAsyncGetHostByName, 103, 0)  \
    X(WSAAsyncGetProtoByNumber, 104, 0) X(WSAAsyncGetProtoByName, 105, 0)                          \
    X(WSAAsyncGetServByPort, 106, 0) X(WSAAsyncGetServByName, 107, 0)                              \
    X(WSACancelAsyncRequest, 108, -1) X(WSASetBlockingHook, 109, 0) X(WSAUnhookBlockingHook, 110, -1) \
    X(WSAGetLastError, 111, 10093) X(WSASetLastError, 112, 0) X(WSACancelBlockingCall, 113, -1)   \
    X(WSAIsBlocking, 114, 0) X(WSAStartup, 115, 10091) X(WSACleanup, 116, -1) X(WSAFDIsSet, 151, 0)

struct WinsockTable {
#define MORVEL_WINSOCK_MEMBER(name, ordinal, stub) winsock::sig::name *name;
    MORVEL_WINSOCK_ENTRIES(MORVEL_WINSOCK_MEMBER)
#undef MORVEL_WINSOCK_MEMBER
};

// The table every call goes through.
WinsockTable &Winsock();
// True while entry is still the stub of its ordinal.
bool IsStub(int ordinal);

struct WinsockState {
    winsock::WSADATA data;    // the shared start-up record
    void *library = nullptr;  // none = not loaded
    std::uint16_t references = 0;
    char path[101];
};
WinsockState &SharedWinsock();

// The folder in which a library path without "/" is looked up (without
// regard to letter case): the folder of the module holding this code,
// which is the program folder, unless set here (tests use the build's).
void SetWinsockFolder(const std::string &folder);
std::string WinsockFolder();

void RestoreStubs();
// Takes every ordinal the library answers; the others keep their stubs.
bool BindEntryPoints(void *library);
// At most 100 characters; an empty text sets "WSOCK32.DLL".
void SetWinsockPath(const char *text);
// Takes one reference for a control object; false with a text in the
// description when the library cannot be used.
bool LoadWinsock();
void UnloadWinsock();
// The full path of the loaded library, empty when none is loaded.
std::string LoadedWinsockPath();

// The string-table text of code ("[10061] Connection refused.", or the
// control's description for 1), cut to size - 1 characters; when there is
// none, "[code] (no description available)" and false.
bool LoadErrorText(int code, char *buffer, int size);

} // namespace morvel::webpull
