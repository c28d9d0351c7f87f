// Loading the socket library at run time: the path, the start-up answers,
// the shared binding and its reference count, the stubs.
#include "line_reader.h"
#include "winsock_table.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

using namespace morvel::webpull;

namespace {

std::string fake(const char *name)
{
    return std::string(FAKE_DIR) + "/" + name;
}

// The fakes are named without their folder: the control keeps at most 100
// characters of a path, which a deep build folder would exceed.
void useFakeFolder()
{
    SetWinsockFolder(FAKE_DIR);
}

// Calls an exported counter of a fake library.
int counter(const char *library, const char *name)
{
    void *handle = dlopen(fake(library).c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!handle)
        return -1;
    auto *fn = reinterpret_cast<int (*)()>(dlsym(handle, name));
    int value = fn ? fn() : -1;
    dlclose(handle);
    return value;
}

class WinsockLoading : public testing::Test {
protected:
    void SetUp() override { SetWinsockFolder(MORVEL_PROGRAM_DIR); }
    void TearDown() override
    {
        SetWinsockPath("");
        EXPECT_EQ(SharedWinsock().references, 0);
    }
};

void expectStubsFail()
{
    EXPECT_TRUE(IsStub(winsock::ORD_socket));
    EXPECT_EQ(Winsock().socket(winsock::AF_INET, winsock::SOCK_STREAM, 0), winsock::INVALID_SOCKET);
    EXPECT_EQ(Winsock().WSAGetLastError(), winsock::WSANOTINITIALISED);
    EXPECT_EQ(Winsock().inet_addr("127.0.0.1"), winsock::INADDR_NONE);
    EXPECT_EQ(Winsock().gethostbyname("localhost"), nullptr);
    EXPECT_EQ(Winsock().WSAStartup(0x0101, nullptr), winsock::WSASYSNOTREADY);
}

} // namespace

TEST_F(WinsockLoading, PathDefaultsAndTheRealLibraryIsFoundWithoutRegardToCase)
{
    cwsock a(nullptr);
    a.SetWinsockPath("");
    EXPECT_EQ(a.WinsockPath(), "WSOCK32.DLL");
    EXPECT_EQ(a.WinsockMaxSockets(), 0);
    EXPECT_EQ(a.WinsockStatus(), "Down");

    a.SetWinsockPath("wsock32.dll");
    a.SetWinsockLoaded(true);
    ASSERT_TRUE(a.WinsockLoaded()) << a.WinsockInfo();
    EXPECT_EQ(a.WinsockStatus(), "Running");
    EXPECT_GT(a.WinsockMaxSockets(), 0);
    EXPECT_GT(a.WinsockMaxDatagramSize(), 0);
    EXPECT_EQ(SharedWinsock().data.wVersion, 0x0101);
    // While loaded, the path reads as the loaded module's full path, at
    // most 100 characters of it.
    EXPECT_EQ(a.WinsockPath(), (std::string(MORVEL_PROGRAM_DIR) + "/WSOCK32.DLL").substr(0, 100));
    a.SetWinsockLoaded(false);
    EXPECT_FALSE(a.WinsockLoaded());
    expectStubsFail();
}

TEST_F(WinsockLoading, FailedLoadsLeaveTheirTextAndGiveTheReferenceBack)
{
    struct Case {
        std::string path;
        const char *fakeName; // the fake library, for its clean-up count
        const char *info;
        int cleanups;
    };
    const Case cases[] = {
        {"/nonexistent/WSOCK32.DLL", nullptr, "Could not load Winsock DLL.", 0},
        {"NOSUCH.DLL", nullptr, "Could not load Winsock DLL.", 0},
        {"libfake_not_ready.so", "libfake_not_ready.so", "Network subsystem not ready.", 0},
        {"libfake_refused.so", "libfake_refused.so", "Version not supported.", 0},
        // Started, then refused: the one start-up gets its clean-up.
        {"libfake_version_20.so", "libfake_version_20.so", "Incompatible Winsock version.", 1},
    };
    useFakeFolder();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        cwsock a(nullptr);
        a.SetWinsockPath(c.path);
        a.SetWinsockLoaded(true);
        EXPECT_FALSE(a.WinsockLoaded());
        EXPECT_EQ(a.WinsockInfo(), c.info);
        // The reference went back, so the stubs are in place again.
        EXPECT_EQ(SharedWinsock().references, 0);
        EXPECT_EQ(SharedWinsock().library, nullptr);
        expectStubsFail();
        if (c.fakeName) {
            EXPECT_EQ(counter(c.fakeName, "FakeCleanups"), c.cleanups);
        }
    }
}

TEST_F(WinsockLoading, TwoObjectsShareOneBindingAndTheLastUnloadRestoresTheStubs)
{
    cwsock a(nullptr), b(nullptr);
    useFakeFolder();
    a.SetWinsockPath("libfake_partial.so");
    a.SetWinsockLoaded(true);
    ASSERT_TRUE(a.WinsockLoaded()) << a.WinsockInfo();
    int lookups = counter("libfake_partial.so", "FakeLookups");
    EXPECT_GT(lookups, 0);
    b.SetWinsockLoaded(true);
    ASSERT_TRUE(b.WinsockLoaded());
    EXPECT_EQ(counter("libfake_partial.so", "FakeLookups"), lookups); // not bound again
    EXPECT_EQ(SharedWinsock().references, 2);

    a.SetWinsockLoaded(false);
    EXPECT_FALSE(IsStub(winsock::ORD_socket));
    EXPECT_EQ(SharedWinsock().references, 1);
    b.SetWinsockLoaded(false);
    EXPECT_EQ(b.WinsockStatus(), "Down");
    EXPECT_EQ(b.WinsockMaxSockets(), 0);
    expectStubsFail();
    EXPECT_EQ(counter("libfake_partial.so", "FakeCleanups"), 2);
}

TEST_F(WinsockLoading, MissingOrdinalsKeepTheirStubs)
{
    LineReader a(nullptr);
    ASSERT_EQ(a.InitSocket(), 0);
    useFakeFolder();
    a.SetWinsockPath("libfake_partial.so");
    a.SetWinsockLoaded(true);
    ASSERT_TRUE(a.WinsockLoaded());
    EXPECT_TRUE(IsStub(winsock::ORD_WSAAsyncSelect));
    EXPECT_TRUE(IsStub(winsock::ORD_gethostbyname));
    EXPECT_TRUE(IsStub(winsock::ORD_accept)); // the library has no accept
    EXPECT_FALSE(IsStub(winsock::ORD_inet_addr));

    // A name cannot be looked up: the stub's 10093 counts as no error.
    EXPECT_EQ(a.SetRemoteHost("localhost"), 0);
    EXPECT_EQ(a.RemoteAddress(), 0u);
    // A dotted address works; the connection cannot ask for notifications.
    EXPECT_EQ(a.SetRemoteHost("127.0.0.1"), 0);
    EXPECT_NE(a.RemoteAddress(), 0u);
    a.SetRemotePort(9);
    EXPECT_EQ(a.SetConnected(true), winsock::WSANOTINITIALISED);
    EXPECT_EQ(a.Socket(), winsock::INVALID_SOCKET);
    a.SetWinsockLoaded(false);
}

TEST_F(WinsockLoading, ErrorTexts)
{
    char text[120];
    EXPECT_TRUE(LoadErrorText(10061, text, sizeof text));
    EXPECT_STREQ(text, "[10061] Connection refused.");
    EXPECT_TRUE(LoadErrorText(1, text, sizeof text));
    EXPECT_STREQ(text, "HTTP ActiveX Control");
    EXPECT_FALSE(LoadErrorText(20302, text, sizeof text));
    EXPECT_STREQ(text, "[20302] (no description available)");
    EXPECT_TRUE(LoadErrorText(10093, text, 10));
    EXPECT_STREQ(text, "[10093] W");
}
