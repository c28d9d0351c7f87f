// The Winsock 1.1 interface of the socket library WSOCK32.DLL: types,
// constants, and the entry points by ordinal with their signatures. The
// names and numbers are Winsock's, inside namespace winsock. Include this
// before any system socket header, and use only one set of names in a file:
// the system's headers define some of the same names as macros.
//
// The library exports one function, OrdinalEntry, which answers the entry
// point of an ordinal, or null for an ordinal it does not have.
#pragma once

#include "msgwin.h"
#include "winsock_codes.h"

#include <cstdint>

namespace winsock {

using u_char = unsigned char;
using u_short = std::uint16_t;
using u_int = std::uint32_t;
using u_long = std::uint32_t; // 32 bits, as on the platform Winsock was made for
using WORD = std::uint16_t;
using BOOL = int;
using HANDLE = void *;
using FARPROC = void (*)();
using HWND = morvel::msgwin::HWND;
using SOCKET = u_int;

constexpr SOCKET INVALID_SOCKET = ~SOCKET(0);
constexpr int SOCKET_ERROR = -1;

constexpr int AF_INET = 2;
constexpr int SOCK_STREAM = 1;
constexpr u_long INADDR_ANY = 0;
constexpr u_long INADDR_NONE = 0xffffffff;

constexpr int SOL_SOCKET = 0xffff;
constexpr int SO_KEEPALIVE = 0x0008;
constexpr int SO_LINGER = 0x0080;
constexpr int SO_OOBINLINE = 0x0100;
constexpr int SO_SNDBUF = 0x1001;
constexpr int SO_RCVBUF = 0x1002;

constexpr int MSG_OOB = 0x1;
constexpr int MSG_PEEK = 0x2;
constexpr int MSG_DONTROUTE = 0x4;

constexpr long FD_READ = 0x01;
constexpr long FD_WRITE = 0x02;
constexpr long FD_OOB = 0x04;
constexpr long FD_ACCEPT = 0x08;
constexpr long FD_CONNECT = 0x10;
constexpr long FD_CLOSE = 0x20;

// The long parameter of a socket notification: event low, error high.
constexpr morvel::msgwin::LPARAM WSAMAKESELECTREPLY(int event, int error)
{
    return morvel::msgwin::LPARAM((std::uint32_t(error & 0xffff) << 16) | std::uint32_t(event & 0xffff));
}
constexpr int WSAGETSELECTEVENT(morvel::msgwin::LPARAM l) { return int(l & 0xffff); }
constexpr int WSAGETSELECTERROR(morvel::msgwin::LPARAM l) { return int((l >> 16) & 0xffff); }

constexpr int WSADESCRIPTION_LEN = 256;
constexpr int WSASYS_STATUS_LEN = 128;

struct in_addr {
    u_long s_addr; // network order
};
struct sockaddr {
    u_short sa_family;
    char sa_data[14];
};
struct sockaddr_in {
    short sin_family;
    u_short sin_port; // network order
    in_addr sin_addr;
    char sin_zero[8];
};
struct hostent {
    char *h_name;
    char **h_aliases;
    short h_addrtype;
    short h_length;
    char **h_addr_list;
};
struct servent {
    char *s_name;
    char **s_aliases;
    short s_port;
    char *s_proto;
};
struct protoent {
    char *p_name;
    char **p_aliases;
    short p_proto;
};
struct linger {
    u_short l_onoff;
    u_short l_linger;
};
struct timeval {
    std::int32_t tv_sec;
    std::int32_t tv_usec;
};
struct fd_set {
    u_int fd_count;
    SOCKET fd_array[64];
};
struct WSADATA {
    WORD wVersion;
    WORD wHighVersion;
    char szDescription[WSADESCRIPTION_LEN + 1];
    char szSystemStatus[WSASYS_STATUS_LEN + 1];
    unsigned short iMaxSockets;
    unsigned short iMaxUdpDg;
    char *lpVendorInfo;
};

// The ordinals of the Winsock 1.1 entry points.
enum Ordinal : int {
    ORD_accept = 1,
    ORD_bind = 2,
    ORD_closesocket = 3,
    ORD_connect = 4,
    ORD_getpeername = 5,
    ORD_getsockname = 6,
    ORD_getsockopt = 7,
    ORD_htonl = 8,
    ORD_htons = 9,
    ORD_inet_addr = 10,
    ORD_inet_ntoa = 11,
    ORD_ioctlsocket = 12,
    ORD_listen = 13,
    ORD_ntohl = 14,
    ORD_ntohs = 15,
    ORD_recv = 16,
    ORD_recvfrom = 17,
    ORD_select = 18,
    ORD_send = 19,
    ORD_sendto = 20,
    ORD_setsockopt = 21,
    ORD_shutdown = 22,
    ORD_socket = 23,
    ORD_gethostbyaddr = 51,
    ORD_gethostbyname = 52,
    ORD_getprotobyname = 53,
    ORD_getprotobynumber = 54,
    ORD_getservbyname = 55,
    ORD_getservbyport = 56,
    ORD_gethostname = 57,
    ORD_WSAAsyncSelect = 101,
    ORD_WSAAsyncGetHostByAddr = 102,
    ORD_WSAAsyncGetHostByName = 103,
    ORD_WSAAsyncGetProtoByNumber = 104,
    ORD_WSAAsyncGetProtoByName = 105,
    ORD_WSAAsyncGetServByPort = 106,
    ORD_WSAAsyncGetServByName = 107,
    ORD_WSACancelAsyncRequest = 108,
    ORD_WSASetBlockingHook = 109,
    ORD_WSAUnhookBlockingHook = 110,
    ORD_WSAGetLastError = 111,
    ORD_WSASetLastError = 112,
    ORD_WSACancelBlockingCall = 113,
    ORD_WSAIsBlocking = 114,
    ORD_WSAStartup = 115,
    ORD_WSACleanup = 116,
    ORD___WSAFDIsSet = 151,
};

// The signature of each entry point.
namespace sig {
using accept = SOCKET(SOCKET, sockaddr *, int *);
using bind = int(SOCKET, const sockaddr *, int);
using closesocket = int(SOCKET);
using connect = int(SOCKET, const sockaddr *, int);
using getpeername = int(SOCKET, sockaddr *, int *);
using getsockname = int(SOCKET, sockaddr *, int *);
using getsockopt = int(SOCKET, int, int, char *, int *);
using htonl = u_long(u_long);
using htons = u_short(u_short);
using inet_addr = u_long(const char *);
using inet_ntoa = char *(in_addr);
using ioctlsocket = int(SOCKET, long, u_long *);
using listen = int(SOCKET, int);
using ntohl = u_long(u_long);
using ntohs = u_short(u_short);
using recv = int(SOCKET, char *, int, int);
using recvfrom = int(SOCKET, char *, int, int, sockaddr *, int *);
using select = int(int, fd_set *, fd_set *, fd_set *, const timeval *);
using send = int(SOCKET, const char *, int, int);
using sendto = int(SOCKET, const char *, int, int, const sockaddr *, int);
using setsockopt = int(SOCKET, int, int, const char *, int);
using shutdown = int(SOCKET, int);
using socket = SOCKET(int, int, int);
using gethostbyaddr = hostent *(const char *, int, int);
using gethostbyname = hostent *(const char *);
using getprotobyname = protoent *(const char *);
using getprotobynumber = protoent *(int);
using getservbyname = servent *(const char *, const char *);
using getservbyport = servent *(int, const char *);
using gethostname = int(char *, int);
using WSAAsyncSelect = int(SOCKET, HWND, unsigned int, long);
using WSAAsyncGetHostByAddr = HANDLE(HWND, unsigned int, const char *, int, int, char *, int);
using WSAAsyncGetHostByName = HANDLE(HWND, unsigned int, const char *, char *, int);
using WSAAsyncGetProtoByNumber = HANDLE(HWND, unsigned int, int, char *, int);
using WSAAsyncGetProtoByName = HANDLE(HWND, unsigned int, const char *, char *, int);
using WSAAsyncGetServByPort = HANDLE(HWND, unsigned int, int, const char *, char *, int);
using WSAAsyncGetServByName = HANDLE(HWND, unsigned int, const char *, const char *, char *, int);
using WSACancelAsyncRequest = int(HANDLE);
using WSASetBlockingHook = FARPROC(FARPROC);
using WSAUnhookBlockingHook = int();
using WSAGetLastError = int();
using WSASetLastError = void(int);
using WSACancelBlockingCall = int();
using WSAIsBlocking = BOOL();
using WSAStartup = int(WORD, WSADATA *);
using WSACleanup = int();
using WSAFDIsSet = int(SOCKET, fd_set *);
} // namespace sig

// The one exported function of a socket library.
using OrdinalEntryProc = void *(int ordinal);
constexpr const char *OrdinalEntryName = "OrdinalEntry";

} // namespace winsock
