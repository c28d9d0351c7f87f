// System and resolver errors in Winsock's numbers.
#include "bsd_errors.h"
#include "winsock_codes.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <netdb.h>

using namespace morvel::wsock;
using namespace winsock;

TEST(WsockErrorMap, SystemErrors)
{
    const std::pair<int, int> cases[] = {
        {0, 0},
        {EINTR, WSAEINTR},
        {EBADF, WSAEBADF},
        {EACCES, WSAEACCES},
        {EINVAL, WSAEINVAL},
        {EMFILE, WSAEMFILE},
        {EAGAIN, WSAEWOULDBLOCK},
        {EINPROGRESS, WSAEINPROGRESS},
        {ENOTSOCK, WSAENOTSOCK},
        {EMSGSIZE, WSAEMSGSIZE},
        {EAFNOSUPPORT, WSAEAFNOSUPPORT},
        {EADDRINUSE, WSAEADDRINUSE},
        {ENETUNREACH, WSAENETUNREACH},
        {ECONNABORTED, WSAECONNABORTED},
        {ECONNRESET, WSAECONNRESET},
        {EPIPE, WSAECONNRESET},
        {ENOBUFS, WSAENOBUFS},
        {ENOTCONN, WSAENOTCONN},
        {ETIMEDOUT, WSAETIMEDOUT},
        {ECONNREFUSED, WSAECONNREFUSED},
        {EHOSTUNREACH, WSAEHOSTUNREACH},
        {ENAMETOOLONG, WSAENAMETOOLONG},
        {EDQUOT, WSAEDQUOT},
        {ENOENT, WSAENETDOWN}, // no Winsock counterpart
    };
    for (auto [err, code] : cases)
        EXPECT_EQ(winsockErrorFromErrno(err), code) << err;
}

TEST(WsockErrorMap, ResolverErrors)
{
    const std::pair<int, int> cases[] = {
        {0, 0},
        {EAI_NONAME, WSAHOST_NOT_FOUND},
        {EAI_AGAIN, WSATRY_AGAIN},
        {EAI_FAIL, WSANO_RECOVERY},
        {EAI_NODATA, WSANO_DATA},
        {EAI_MEMORY, WSAENOBUFS},
        {EAI_FAMILY, WSAEAFNOSUPPORT},
    };
    for (auto [eai, code] : cases)
        EXPECT_EQ(winsockErrorFromResolver(eai, 0), code) << eai;
    EXPECT_EQ(winsockErrorFromResolver(EAI_SYSTEM, ECONNREFUSED), WSAECONNREFUSED);
}
