// The Mixmaster lists of the chain editor from type2.lis and remailer.txt,
// and the type-1 choices.
#include "mix_remailer_list.h"
#include "remailer_lines.h"

#include <gtest/gtest.h>

using namespace morvel;
using namespace morvel::test;

namespace {
QStringList lines(const QString &file)
{
    QStringList l = file.split(QStringLiteral("\r\n"));
    l.removeLast();
    return l;
}
} // namespace

TEST(MixRemailerList, Type2Lines)
{
    EXPECT_TRUE(parseType2List({QString(), QStringLiteral("   "), QStringLiteral("abc"), QStringLiteral("  abc   ")}).isEmpty());
    EXPECT_TRUE(mixRemailerList({}, nullptr).names.isEmpty()) << "no remailers: no RANDOM";

    const QList<Type2Remailer> one = parseType2List({QStringLiteral("   ") + type2Line(QStringLiteral("abc"), QStringLiteral("MN"))});
    ASSERT_EQ(one.size(), 1);
    EXPECT_EQ(one[0].name, QStringLiteral("abc"));
    EXPECT_EQ(one[0].address, QStringLiteral("abc@mix.test"));
    EXPECT_EQ(one[0].capabilities, QStringLiteral("MN"));
    const QStringList noStats;
    const MixRemailerList list = mixRemailerList(one, &noStats);
    EXPECT_EQ(list.names, (QStringList{QStringLiteral("RANDOM"), QStringLiteral("abc@mix.test (Abc)")}));
    EXPECT_EQ(list.choices, (QStringList{QStringLiteral("RANDOM") + QString(8, u' '), QStringLiteral("Abc") + QString(8, u' ') + QStringLiteral(" DP")}));

    QStringList many;
    for (int i = 0; i < 150; ++i)
        many << type2Line(QStringLiteral("r") + QString::number(i));
    const MixRemailerList full = mixRemailerList(parseType2List(many), nullptr);
    ASSERT_EQ(full.names.size(), 100);
    EXPECT_EQ(full.names.first(), QStringLiteral("RANDOM"));
    EXPECT_EQ(full.names.last(), QStringLiteral("r98@mix.test (R98)"));
    EXPECT_TRUE(full.choices.isEmpty()) << "no remailer.txt: no Mix choices";
}

TEST(MixRemailerList, StatisticsMatchAndChoiceOrder)
{
    const QList<Type2Remailer> remailers = parseType2List(
        {type2Line(QStringLiteral("abc"), QStringLiteral("C")), type2Line(QStringLiteral("def"), QStringLiteral("CM")),
         type2Line(QStringLiteral("ghi"), QStringLiteral("CN"))});
    const QString ghi = mixStatsLine(QStringLiteral("GHI"), QStringLiteral("00:20"), QStringLiteral("100"));
    const QString abc = mixStatsLine(QStringLiteral("Abc"), QStringLiteral("01:10"), QStringLiteral(" 97"));
    const QStringList file = lines(remailerFile({typeOneLine(QStringLiteral("abc"), QStringLiteral("00:10"), QStringLiteral("100"))},
                                                {ghi, abc}));
    const MixRemailerList list = mixRemailerList(remailers, &file);
    EXPECT_EQ(list.statsUpdated, QStringLiteral("12-Dec-26"));
    EXPECT_TRUE(list.error.isEmpty());
    const QStringList expectedChoices{
        QStringLiteral("Ghi        ") + ghi.mid(10) + QStringLiteral("  P"),
        QStringLiteral("Abc        ") + abc.mid(10) + QStringLiteral("   "),
        QStringLiteral("RANDOM     ") + QStringLiteral("   "),
        QStringLiteral("Def        ") + QStringLiteral(" D "),
    };
    EXPECT_EQ(list.choices, expectedChoices);
    EXPECT_EQ(list.names[1], QStringLiteral("abc@mix.test (Abc) ") + abc.mid(10) + QStringLiteral("   "));
    EXPECT_EQ(list.names[2], QStringLiteral("def@mix.test (Def)"));
    EXPECT_EQ(list.names[3], QStringLiteral("ghi@mix.test (Ghi) ") + ghi.mid(10) + QStringLiteral("  P"));

    // A first word longer than 11 characters is matched by its first 11.
    const QStringList longer{QStringLiteral("---Mixmaster"), QStringLiteral("abcdefghijkXY 666666666666 00:01 100")};
    const MixRemailerList named = mixRemailerList(parseType2List({type2Line(QStringLiteral("abcdefghijk"))}), &longer);
    EXPECT_EQ(named.names[1], QStringLiteral("abcdefghijk@mix.test (Abcdefghijk) ") + longer[1].mid(10) + QStringLiteral("   "));
    EXPECT_EQ(named.choices.first(), QStringLiteral("Abcdefghijk") + longer[1].mid(10) + QStringLiteral("   "));
}

TEST(MixRemailerList, TooManyStatisticsLinesStopWithAnError)
{
    QStringList file{QStringLiteral("---Mixmaster")};
    for (int i = 0; i < 120; ++i)
        file << mixStatsLine(QStringLiteral("abc"), QStringLiteral("00:10"), QStringLiteral("100"));
    const MixRemailerList list = mixRemailerList(parseType2List({type2Line(QStringLiteral("abc"))}), &file);
    EXPECT_FALSE(list.error.isEmpty());
    EXPECT_EQ(list.choices.size(), 101);
    EXPECT_EQ(list.names.size(), 2);
}

TEST(MixRemailerList, TypeOneChoices)
{
    const QString line = typeOneLine(QStringLiteral("alpha"), QStringLiteral("00:10"), QStringLiteral("100"));
    EXPECT_EQ(typeOneChoice(line), QStringLiteral("Alpha ") + line.mid(line.indexOf(u')') + 1));
    EXPECT_EQ(typeOneChoice(QStringLiteral("no parentheses here")), QStringLiteral("no parentheses here"));
    EXPECT_EQ(typeOneChoice(QStringLiteral("a@b () x")), QStringLiteral("  x"));
    EXPECT_EQ(typeOneChoice(QStringLiteral("a@b (open")), QStringLiteral("Open "));
}
