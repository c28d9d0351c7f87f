// Chain lines: the remailer field's widths in both modes, the option slots
// with the routing markers, and the split back into the edit fields.
#include "chain_entry.h"

#include <gtest/gtest.h>

using namespace morvel;

// In type-1 mode the field is 41 characters for any text length; in mix mode it is 35 plus the
// text length, capped at 38. So 0, 2, 3 and 50 characters give 35, 37, 38 and 38. Text longer than
// the width is cut, and the rest is space padding.
TEST(ChainEntry, RemailerFieldWidths)
{
    struct Case {
        int length;
        bool mix;
        qsizetype width;
    };
    const Case cases[] = {{0, false, 41}, {2, false, 41},  {3, false, 41}, {50, false, 41},
                          {0, true, 35},  {2, true, 37},   {3, true, 38},  {50, true, 38}};
    for (const Case &c : cases) {
        const QString text = QString(c.length, u'r');
        const QString field = chainRemailerField(text, c.mix);
        EXPECT_EQ(field.size(), c.width) << c.length << (c.mix ? " mix" : " type-1");
        EXPECT_EQ(field.trimmed(), text.left(c.width));
    }
    EXPECT_EQ(chainRemailerField(QStringLiteral("AUTO"), false), QStringLiteral("AUTO") + QString(37, u' '));
    // Trailing spaces in the input count toward the length. "RANDOM" plus 8 spaces is 14
    // characters, so the mix field is 38 wide: 6 letters and 32 spaces.
    EXPECT_EQ(chainRemailerField(QStringLiteral("RANDOM") + QString(8, u' '), true), QStringLiteral("RANDOM") + QString(32, u' '));
}

// Routing markers are matched in any case, with or without a colon and with text after it. They
// are written in one fixed spelling and without their value. A missing name or a missing value
// yields an empty slot, and "Remix" alone is an ordinary option.
TEST(ChainEntry, OptionSlots)
{
    struct Case {
        const char *name;
        QString option, value, written;
        bool marker;
    };
    const Case cases[] = {
        {"name and value", QStringLiteral("Latent-Time:"), QStringLiteral("+2:00"), QStringLiteral("     ;Latent-Time: +2:00"), false},
        {"capitals as typed", QStringLiteral("LATENT-TIME:"), QStringLiteral("+1:00"), QStringLiteral("     ;LATENT-TIME: +1:00"), false},
        {"Remix-To in any case, value dropped", QStringLiteral("REMIX-TO: whatever"), QStringLiteral("x@y"),
         QStringLiteral("     ;Remix-To"), true},
        {"Encrypt-To without a value", QStringLiteral("encrypt-to:"), {}, QStringLiteral("     ;Encrypt-To"), true},
        {"Remail-To", QStringLiteral("Remail-To"), QStringLiteral("a"), QStringLiteral("     ;Remail-To"), true},
        {"name without value", QStringLiteral("Cutmarks:"), {}, {}, false},
        {"value without name", {}, QStringLiteral("--"), {}, false},
        {"a near marker is a plain option", QStringLiteral("Remix"), QStringLiteral("x"), QStringLiteral("     ;Remix x"), false},
    };
    for (const Case &c : cases) {
        // The flag starts opposite to the expected result, so each case proves that chainOption
        // writes it.
        bool marker = !c.marker;
        EXPECT_EQ(chainOption(c.option, c.value, &marker), c.written) << c.name;
        EXPECT_EQ(marker, c.marker) << c.name;
    }
    HopFields f{QStringLiteral("alpha"), {QStringLiteral("Latent-Time:"), QStringLiteral("Remix-To:")},
                  {QStringLiteral("+2:00"), QStringLiteral("kept?")}};
    // The remailer is padded to 41 as in type-1 mode, and the two slots follow in order; the
    // marker slot is written without the value it was given.
    EXPECT_EQ(buildChainEntry(f, false),
              QStringLiteral("alpha") + QString(36, u' ') + QStringLiteral("     ;Latent-Time: +2:00     ;Remix-To"));
    EXPECT_EQ(f.optionValue[0], QStringLiteral("+2:00"));
    EXPECT_TRUE(f.optionValue[1].isEmpty()) << "a routing marker empties its value field";
}

TEST(ChainEntry, SplitIntoTheEditFields)
{
    struct Case {
        const char *name;
        QString entry;
        std::array<QString, 2> namesBefore;
        HopFields expected;
    };
    const QString alpha = QStringLiteral("alpha") + QString(36, u' ');
    const Case cases[] = {
        {"options come back", alpha + QStringLiteral("     ;Latent-Time: +2:00     ;Cutmarks: --"), {},
         {alpha, {QStringLiteral("Latent-Time:"), QStringLiteral("Cutmarks:")}, {QStringLiteral("+2:00"), QStringLiteral("--")}}},
        {"a name typed without its colon comes back whole", alpha + QStringLiteral("     ;Latent-Time +2:00"),
         {QStringLiteral("Latent-Time:"), QStringLiteral("Cutmarks:")},
         {alpha, {QStringLiteral("Latent-Time +2:00:"), QStringLiteral("Cutmarks:")}, {}}},
        {"a marker gets its colon", alpha + QStringLiteral("     ;Remix-To"), {},
         {alpha, {QStringLiteral("Remix-To:"), QString()}, {}}},
        {"the empty line drops names with -to only", {}, {QStringLiteral("Cutmarks:"), QStringLiteral("Encrypt-TO:")},
         {{}, {QStringLiteral("Cutmarks:"), QString()}, {}}},
        {"a third option is ignored", QStringLiteral("b     ;A: 1     ;B: 2     ;C: 3"), {},
         {QStringLiteral("b"), {QStringLiteral("A:"), QStringLiteral("B:")}, {QStringLiteral("1"), QStringLiteral("2")}}},
    };
    for (const Case &c : cases) {
        // Each case starts from remailer "old" and values v0 and v1. Both values are always
        // rewritten, empty where the line has none. A name slot the line leaves unused keeps its
        // previous name, unless that name ends in -to in any case.
        HopFields f{QStringLiteral("old"), c.namesBefore, {QStringLiteral("v0"), QStringLiteral("v1")}};
        splitChainEntry(c.entry, f);
        EXPECT_EQ(f.remailer, c.expected.remailer) << c.name;
        EXPECT_EQ(f.optionName, c.expected.optionName) << c.name;
        EXPECT_EQ(f.optionValue, c.expected.optionValue) << c.name;
    }
}
