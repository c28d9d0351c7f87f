// The pgp stand-in's text and date helpers where UTF-8 and time zones make
// a difference: user id matching in any case, gpg's stderr lines, and the
// dates of key listings and signatures.
#include "pgp_dates.h"
#include "pgp_text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

using namespace morvel::pgp;

TEST(PgpText, MatchesUserIdsInAnyCaseBeyondAscii)
{
    struct Case {
        const char *text, *part;
        bool found;
    } const cases[] = {
        {"Alice M\xC3\xBCller <a@example.org>", "M\xC3\x9CLLER", true},
        {"\xCE\xA3\xCE\xBF\xCF\x86\xCE\xAF\xCE\xB1", "\xCF\x83\xCE\x9F\xCE\xA6", true}, // Greek, σ and Σ
        {"Stra\xC3\x9F" "e", "STRASSE", false}, // one letter stays one letter
        {"Alice", "alicE", true},
        {"Alice", "Bob", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(containsIgnoringCase(c.text, c.part), c.found) << c.text << " / " << c.part;
}

TEST(PgpText, Utf8LinesAndIntegers)
{
    // Each byte that is no UTF-8 shows as U+FFFD; blanks of any kind go.
    EXPECT_EQ(validUtf8("B\xE9r \xC3\xA9"), "B\xEF\xBF\xBDr \xC3\xA9");
    EXPECT_EQ(validUtf8("\xE2\x82"), "\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_EQ(trimmed("\xC2\xA0 [GNUPG:] GOODSIG x\r"), "[GNUPG:] GOODSIG x");
    EXPECT_EQ(toInteger(" 12 "), 12);
    EXPECT_EQ(toInteger("3a", 16), 0x3a);
    EXPECT_FALSE(toInteger("0x", 16).has_value());
    for (const char *bad : {"", "12a", "1 2", "99999999999999999999"})
        EXPECT_FALSE(toInteger(bad).has_value()) << bad;
    EXPECT_EQ(section("KEY 0123 Bob Test <b@x>", ' ', 1), "0123 Bob Test <b@x>");
    EXPECT_EQ(section("one", ' ', 1), "");
}

TEST(PgpDates, UtcDaysAndSignatureTimes)
{
    // Seconds are shown in UTC whatever the local zone; the written form
    // as written. 1797119999 is 2026-12-12 23:59:59 UTC.
    const char *saved = std::getenv("TZ");
    const std::string old = saved ? saved : "";
    setenv("TZ", "Pacific/Kiritimati", 1); // UTC+14
    tzset();
    EXPECT_EQ(dayText(dayOfTimeField("1797119999")), "2026/12/12");
    EXPECT_EQ(dayText(dayOfTimeField("20000101T000000")), "2000/01/01");
    EXPECT_EQ(dayText(dayOfTimeField("")), "1970/01/01");
    EXPECT_EQ(dayText(dayOfTimeField("20001301T000000")), "");
    EXPECT_EQ(dayText(dayOfTimeField("-62135596801")), "-0001/12/31"); // the day before year 1
    EXPECT_EQ(signatureTimeText("1797119999"), "2026/12/12 23:59 GMT");
    EXPECT_EQ(signatureTimeText("20240229T235900"), "2024/02/29 23:59 GMT");
    EXPECT_EQ(signatureTimeText("20230229T235900"), " GMT");
    EXPECT_EQ(signatureTimeText("x"), "1970/01/01 00:00 GMT");
    saved ? setenv("TZ", old.c_str(), 1) : unsetenv("TZ");
    tzset();
}
