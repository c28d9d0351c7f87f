// Inputs the fuzzer (and a read of the code after it) found to break the
// PassFile reader, replayed from fixtures: numbers beyond the range of a
// long integer, as a switch and as the input list's count.
#include "pass_file.h"
#include "text_file.h"
#include "vb_number.h"

#include <limits>

#include <gtest/gtest.h>

using namespace morvel;
using namespace morvel::mrvdec;

namespace {

QStringList fixtureLines(const char *name)
{
    const auto lines = readTextLines(QStringLiteral(TEST_DATA_DIR "/tools/fixtures/pass_file/") + QLatin1String(name));
    EXPECT_TRUE(lines.has_value()) << name;
    return lines.value_or(QStringList());
}

} // namespace

TEST(PassFileRegressions, NumberBeyondRangeReadsAsTheNearestEnd)
{
    constexpr long long max = std::numeric_limits<long long>::max();
    constexpr long long min = std::numeric_limits<long long>::min();
    const struct {
        const char *text;
        long long value;
    } cases[] = {
        {"1111111111111111111111", max},
        {"9223372036854775807", max},
        {"1e30", max},
        {"-1e30", min},
        {"-9223372036854775808", min},
        {"-12.9", -12},
    };
    for (const auto &c : cases)
        EXPECT_EQ(vbValInt(QString::fromLatin1(c.text)), c.value) << c.text;
}

TEST(PassFileRegressions, SwitchWithAHugeNumberIsOn)
{
    QString error;
    const PassFile p = parsePassFile(fixtureLines("flag_beyond_number_range.txt"), &error);
    EXPECT_TRUE(p.unixOut);
    EXPECT_EQ(error, QStringLiteral("The PassFile has no version line."));
}

TEST(PassFileRegressions, InputCountBeyondRangeIsIncomplete)
{
    QString error;
    const PassFile p = parsePassFile(fixtureLines("input_count_beyond_number_range.txt"), &error);
    EXPECT_EQ(error, QStringLiteral("The input list of the PassFile is incomplete."));
    EXPECT_TRUE(p.inputList.isEmpty());
}
