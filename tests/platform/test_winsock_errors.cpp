// The Winsock error texts: a known code, an unknown one.
#include "winsock_errors.h"

#include <gtest/gtest.h>

using namespace morvel;

TEST(WinsockErrorsTest, TextsAndFallback)
{
    // winsockErrorText gives the code in brackets followed by its text, and nullptr for 10000.
    // winsockErrorDescription gives a fallback text for 20302, as shown below.
    EXPECT_STREQ(winsockErrorText(10061), "[10061] Connection refused.");
    EXPECT_STREQ(winsockErrorText(10066), "[10066] Directory not empty");
    EXPECT_STREQ(winsockErrorText(11002), "[11002] Non-authoritative 'Host not found' (try again or check DNS setup).");
    EXPECT_EQ(winsockErrorText(10000), nullptr);
    EXPECT_EQ(winsockErrorDescription(20302), "[20302] (no description available)");
    EXPECT_EQ(winsockErrorDescription(10060), "[10060] Connection timed out.");
}
