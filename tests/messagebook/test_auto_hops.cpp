// The AUTO candidate filter and draw over a small remailer.txt: the
// criteria, the lists and their modes, the feature limitations, the
// minimum distance, and many draws with several seeds.
#include "auto_hops.h"
#include "mix_remailer_list.h"
#include "remailer_lines.h"

#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <set>

using namespace morvel;
using namespace morvel::test;

namespace {

// alpha: L and C; beta: middleman with C, uptime " 99"; gamma: uptime
// " 98", no letters; delta: a malformed latency and uptime 50.
QStringList knownList()
{
    // Four type-one lines built from raw column strings. The uptimes " 99" and " 98" keep their
    // leading blank, and delta's latency "1:30 " has its colon one place early.
    return {typeOneLine(QStringLiteral("alpha"), QStringLiteral("01:30"), QStringLiteral("100"), QStringLiteral(" LC    ")),
            typeOneLine(QStringLiteral("beta"), QStringLiteral("00:10"), QStringLiteral(" 99"), QStringLiteral("D C    ")),
            typeOneLine(QStringLiteral("gamma"), QStringLiteral("02:05"), QStringLiteral(" 98")),
            typeOneLine(QStringLiteral("delta"), QStringLiteral("1:30 "), QStringLiteral(" 50"))};
}

// Returns a source of doubles in [0, 1) from a Mersenne twister. The engine is shared so that
// every copy of the lambda advances the same state, and one seed always gives the same sequence of
// draws.
UnitRandom seeded(unsigned seed)
{
    auto engine = std::make_shared<std::mt19937>(seed);
    return [engine] { return std::uniform_real_distribution<double>(0.0, 1.0)(*engine); };
}

// An AUTO hop padded to 41 characters (4 + 37), the width chain entries have before their options.
QString autoHop(const QString &options = {})
{
    return QStringLiteral("AUTO") + QString(37, u' ') + options;
}

// The first blank-separated word of a drawn hop, which is its name without options.
QString word(const QString &hop)
{
    return hop.section(u' ', 0, 0);
}

} // namespace

// The filter returns one slot per known line, in the same order. A slot holds the capitalised name
// when that remailer qualifies and an empty string when it does not. Each expectation is therefore
// ordered alpha, beta, gamma, delta.
TEST(AutoHops, CandidateFilter)
{
    struct Case {
        const char *name;
        AutoCriteria criteria;
        QStringList expected; // alpha, beta, gamma, delta
    };
    const QString all[] = {QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("Gamma"), QStringLiteral("Delta")};
    // Builds an expected list with names only at the kept indices. For example, only({0, 1}) gives
    // {"Alpha", "Beta", "", ""}.
    const auto only = [&](std::initializer_list<int> kept) {
        QStringList e{QString(), QString(), QString(), QString()};
        for (int k : kept)
            e[k] = all[k];
        return e;
    };
    // The latency cases show several rules: "1:30" compares like "01:30", one minute less drops
    // alpha, and delta's malformed latency acts as 99:98. List modes 1, 2 and 3 waive uptime,
    // latency or both for listed remailers only. Mode 4 keeps only the listed unless the list is
    // empty, and mode 0 ignores the list. A never-choose line without @ must match a whole
    // parenthesised name in any case; a line with @ matches anywhere.
    const Case cases[] = {
        {"no criteria", {}, only({0, 1, 2, 3})},
        {"uptime 99: ' 99' qualifies, ' 98' does not", {.minUptime = QStringLiteral("99")}, only({0, 1})},
        {"blank uptime minimum makes no test", {.minUptime = QStringLiteral("  ")}, only({0, 1, 2, 3})},
        {"latency equal to the maximum qualifies", {.maxLatency = QStringLiteral("01:30")}, only({0, 1})},
        {"one-digit hour maximum compares as 1.30", {.maxLatency = QStringLiteral("1:30")}, only({0, 1})},
        {"one minute under excludes alpha", {.maxLatency = QStringLiteral("1:29")}, only({1})},
        {"malformed latency counts as 99:98", {.maxLatency = QStringLiteral("99:98")}, only({0, 1, 2, 3})},
        {"malformed latency above 99:97", {.maxLatency = QStringLiteral("99:97")}, only({0, 1, 2})},
        {"mode 1: a listed remailer's uptime is ignored",
         {.minUptime = QStringLiteral("99"), .listMode = QStringLiteral("1"), .specialList = QStringLiteral("gamma")},
         only({0, 1, 2})},
        {"mode 1 does not lift the latency test",
         {.maxLatency = QStringLiteral("01:00"), .listMode = QStringLiteral("1"), .specialList = QStringLiteral("gamma")},
         only({1})},
        {"mode 2: listed latencies are ignored",
         {.maxLatency = QStringLiteral("01:30"), .listMode = QStringLiteral("2"),
          .specialList = QStringLiteral("gamma\r\ndelta")},
         only({0, 1, 2, 3})},
        {"mode 3: both ignored for the listed",
         {.minUptime = QStringLiteral("99"), .maxLatency = QStringLiteral("01:30"), .listMode = QStringLiteral("3"),
          .specialList = QStringLiteral("delta")},
         only({0, 1, 3})},
        {"mode 4: only the listed", {.listMode = QStringLiteral("4"), .specialList = QStringLiteral("beta")}, only({1})},
        {"mode 4 with an empty list has no effect", {.listMode = QStringLiteral("4")}, only({0, 1, 2, 3})},
        {"mode 0: the list has no effect", {.listMode = QStringLiteral("0"), .specialList = QStringLiteral("beta")},
         only({0, 1, 2, 3})},
        {"never-choose line without @ matches between parentheses", {.neverList = QStringLiteral("ALPHA")},
         only({1, 2, 3})},
        {"never-choose part of a name matches nothing", {.neverList = QStringLiteral("alph")}, only({0, 1, 2, 3})},
        {"never-choose line with @ matches anywhere, in any case",
         {.neverList = QStringLiteral("BETA@remailers.TEST")}, only({0, 2, 3})},
        {"never-choose list skips empty lines", {.neverList = QStringLiteral("\r\n\r\ngamma\r\ndelta")}, only({0, 1})},
    };
    for (const Case &c : cases)
        EXPECT_EQ(autoCandidates(knownList(), false, c.criteria), c.expected) << c.name;
}

// The name is taken from the first word inside the parentheses, capitalised, so "zed more" gives
// "Zed". With empty parentheses, or none at all, the text before the first blank is used, as with
// "a@b" and "plain". An empty entry yields an empty slot.
TEST(AutoHops, CandidateNamesAndOddEntries)
{
    const QStringList known{QStringLiteral("a@b (zed more) 666666666666 00:10 100        "), QStringLiteral("a@b () x"),
                            QStringLiteral("plain entry"), QStringLiteral("x"), QString()};
    EXPECT_EQ(autoCandidates(known, false, {}),
              (QStringList{QStringLiteral("Zed"), QStringLiteral("a@b"), QStringLiteral("plain"), QStringLiteral("x"), QString()}));
    // Short entries have no statistics: no uptime (0) and a malformed latency.
    const AutoCriteria c{.minUptime = QStringLiteral("1"), .maxLatency = QStringLiteral("99:98")};
    EXPECT_EQ(autoCandidates(known, false, c),
              (QStringList{QStringLiteral("Zed"), QString(), QString(), QString(), QString()}));
    // A malformed uptime counts as the value of its characters.
    const QStringList odd{typeOneLine(QStringLiteral("odd"), QStringLiteral("00:10"), QStringLiteral("abc")),
                          typeOneLine(QStringLiteral("spaced"), QStringLiteral("00:10"), QStringLiteral("9 9"))};
    EXPECT_EQ(autoCandidates(odd, false, {.minUptime = QStringLiteral("1")}), (QStringList{QString(), QStringLiteral("Spaced")}));
    EXPECT_EQ(autoCandidates(odd, false, {.minUptime = QStringLiteral("100")}), (QStringList{QString(), QString()}));
}

// In Mix mode the filter reads the Mix statistics columns. The first of the four names is never a
// candidate, and none of the candidates is the RANDOM choice.
TEST(AutoHops, MixModeReadsItsOwnColumnsAndNeverOffersRandom)
{
    const QList<Type2Remailer> mix = parseType2List({type2Line(QStringLiteral("abc"), QStringLiteral("CM")),
                                                     type2Line(QStringLiteral("def")), type2Line(QStringLiteral("ghi"))});
    const QStringList stats{QStringLiteral("---Mixmaster"),
                            mixStatsLine(QStringLiteral("abc"), QStringLiteral("00:10"), QStringLiteral(" 99")),
                            mixStatsLine(QStringLiteral("def"), QStringLiteral("03:00"), QStringLiteral(" 98")),
                            mixStatsLine(QStringLiteral("ghi"), QStringLiteral("00:20"), QStringLiteral("100"))};
    const QStringList names = mixRemailerList(mix, &stats).names;
    ASSERT_EQ(names.size(), 4);
    EXPECT_EQ(autoCandidates(names, true, {}),
              (QStringList{QString(), QStringLiteral("Abc"), QStringLiteral("Def"), QStringLiteral("Ghi")}));
    EXPECT_EQ(autoCandidates(names, true, {.minUptime = QStringLiteral("99")}),
              (QStringList{QString(), QStringLiteral("Abc"), QString(), QStringLiteral("Ghi")}));
    // The maximum "0:15" keeps abc at 00:10 and drops ghi at 00:20 and def at 03:00.
    EXPECT_EQ(autoCandidates(names, true, {.maxLatency = QStringLiteral("0:15")}),
              (QStringList{QString(), QStringLiteral("Abc"), QString(), QString()}));
    EXPECT_FALSE(autoListText(autoCandidates(names, true, {})).contains(QStringLiteral("RANDOM")));

    // The middleman letter of a Mix entry keeps it from the last place.
    const AutoCriteria limits{.minDistance = QStringLiteral("0"), .obeyLimits = QStringLiteral("1")};
    const QStringList candidates = autoCandidates(names, true, limits);
    for (unsigned seed = 1; seed <= 30; ++seed) {
        const AutoDraw d = drawAutoHops({autoHop(), autoHop()}, names, candidates, true, limits, seeded(seed));
        ASSERT_EQ(d.result, AutoDraw::Result::Drawn);
        EXPECT_NE(word(d.chain[1]), QStringLiteral("Abc"));
    }
}

// "AUTO", "auto" and "Auto" with an option are each replaced by a drawn name. The drawn hop is the
// bare name, without padding, followed by any option the entry had. " AUTO" with a leading blank,
// "xAUTO" and an explicit name are kept exactly as written.
TEST(AutoHops, AutoEntriesAndTheirOptions)
{
    const QStringList known = knownList();
    const AutoCriteria c{.minDistance = QStringLiteral("0")};
    const QStringList candidates = autoCandidates(known, false, c);
    const QString latent = QStringLiteral("     ;Latent-Time: +1:00");
    const QStringList chain{autoHop(), QStringLiteral("auto"), QStringLiteral("Auto") + latent, QStringLiteral(" AUTO"),
                            QStringLiteral("xAUTO"), QStringLiteral("alpha")};
    const AutoDraw d = drawAutoHops(chain, known, candidates, false, c, seeded(7));
    ASSERT_EQ(d.result, AutoDraw::Result::Drawn);
    ASSERT_EQ(d.chain.size(), chain.size());
    const QStringList names{QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("Gamma"), QStringLiteral("Delta")};
    EXPECT_TRUE(names.contains(d.chain[0])) << d.chain[0].toStdString();
    EXPECT_TRUE(names.contains(d.chain[1])) << d.chain[1].toStdString();
    EXPECT_TRUE(d.chain[2].endsWith(latent));
    // Strips the kept option to check that what remains is one of the names.
    EXPECT_TRUE(names.contains(d.chain[2].left(d.chain[2].size() - latent.size())));
    EXPECT_EQ(d.chain.mid(3), chain.mid(3));

    // A chain with no AUTO entry gives NoAuto and an empty chain, so the caller keeps its own
    // chain.
    const AutoDraw none = drawAutoHops({QStringLiteral("alpha"), QStringLiteral("beta")}, known, candidates, false, c, seeded(1));
    EXPECT_EQ(none.result, AutoDraw::Result::NoAuto);
    EXPECT_TRUE(none.chain.isEmpty());
}

// failedAuto counts AUTO entries from 1, not chain places: in {alpha, AUTO, AUTO} the second AUTO
// fails and is reported as 2. A failed draw also returns an empty chain.
TEST(AutoHops, FailuresNameTheAutoEntry)
{
    const QStringList known = knownList();
    // Mode 4 with one remailer: one AUTO entry gets it, two adjacent fail at 2.
    const AutoCriteria onlyBeta{.listMode = QStringLiteral("4"), .specialList = QStringLiteral("beta")};
    const QStringList candidates = autoCandidates(known, false, onlyBeta);
    AutoDraw d = drawAutoHops({QStringLiteral("alpha"), autoHop()}, known, candidates, false, onlyBeta, seeded(3));
    ASSERT_EQ(d.result, AutoDraw::Result::Drawn);
    EXPECT_EQ(d.chain[1], QStringLiteral("Beta"));
    d = drawAutoHops({QStringLiteral("alpha"), autoHop(), autoHop()}, known, candidates, false, onlyBeta, seeded(3));
    EXPECT_EQ(d.result, AutoDraw::Result::Failed);
    EXPECT_EQ(d.failedAuto, 2);
    EXPECT_TRUE(d.chain.isEmpty());
    // A hop the user wrote counts within the distance too, before or after.
    d = drawAutoHops({autoHop(), QStringLiteral("x"), QStringLiteral("Beta")}, known, candidates, false, onlyBeta, seeded(3));
    EXPECT_EQ(d.failedAuto, 1);
    d = drawAutoHops({autoHop(), QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("Beta")}, known, candidates,
                     false, onlyBeta, seeded(3));
    EXPECT_EQ(d.result, AutoDraw::Result::Drawn);
    // No known remailers: the first AUTO entry fails.
    d = drawAutoHops({QStringLiteral("alpha"), autoHop()}, {}, {}, false, {}, seeded(3));
    EXPECT_EQ(d.result, AutoDraw::Result::Failed);
    EXPECT_EQ(d.failedAuto, 1);
}

// Each case draws 60 times with limits obeyed and with them ignored. When obeyed, the named
// remailer never appears at that place; when ignored, it appears at least once. Beta has D and C
// but no L, and gamma has no letters. The lower-case "latent-time" option still counts as
// Latent-Time.
TEST(AutoHops, FeatureLimitations)
{
    const QStringList known = knownList();
    struct Case {
        const char *name;
        QStringList chain;
        int place;
        QString never; // the remailer never drawn at that place
        bool obey;
    };
    const Case cases[] = {
        {"a middleman never goes last", {autoHop(), autoHop()}, 1, QStringLiteral("Beta"), true},
        {"Latent-Time needs L", {autoHop(QStringLiteral("     ;latent-time: +1:00")), QStringLiteral("x")}, 0,
         QStringLiteral("Beta"), true},
        {"Cutmarks needs C", {autoHop(QStringLiteral("     ;Cutmarks: --")), QStringLiteral("x")}, 0,
         QStringLiteral("Gamma"), true},
    };
    for (const Case &c : cases) {
        for (bool obey : {true, false}) {
            const AutoCriteria criteria{.minDistance = QStringLiteral("0"), .obeyLimits = obey ? QStringLiteral("1") : QStringLiteral("0")};
            const QStringList candidates = autoCandidates(known, false, criteria);
            std::set<QString> drawn;
            for (unsigned seed = 1; seed <= 60; ++seed) {
                const AutoDraw d = drawAutoHops(c.chain, known, candidates, false, criteria, seeded(seed));
                ASSERT_EQ(d.result, AutoDraw::Result::Drawn) << c.name;
                // A set of distinct names, so each name's count is 0 or 1.
                drawn.insert(word(d.chain[c.place]));
            }
            EXPECT_EQ(drawn.count(c.never), obey ? 0u : 1u) << c.name << (obey ? " (obeyed)" : " (not obeyed)");
        }
    }
}

// Epsilon and zeta are added, so a minimum uptime of 99 leaves Alpha, Beta, Epsilon and Zeta.
// Gamma at 98 and delta at 50 drop out. For distances 1 to 3, six AUTO hops over 200 seeds must
// all qualify and keep the distance. Every qualifying name must be drawn at least once. At
// distance 3, any four consecutive places must hold all four names.
TEST(AutoHops, ManyDrawsKeepTheDistanceAndTheCriteria)
{
    QStringList known = knownList();
    known << typeOneLine(QStringLiteral("epsilon"), QStringLiteral("00:05"), QStringLiteral("100"))
          << typeOneLine(QStringLiteral("zeta"), QStringLiteral("00:05"), QStringLiteral("100"));
    const std::set<QString> qualifying{QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("Epsilon"),
                                       QStringLiteral("Zeta")};
    const QStringList chain{autoHop(), autoHop(), autoHop(), autoHop(), autoHop(), autoHop()};
    for (int distance : {1, 2, 3}) {
        const AutoCriteria c{.minUptime = QStringLiteral("99"), .minDistance = QString::number(distance)};
        const QStringList candidates = autoCandidates(known, false, c);
        std::set<QString> seen;
        for (unsigned seed = 1; seed <= 200; ++seed) {
            // Folding the distance into the seed gives each distance its own sequences.
            const AutoDraw d = drawAutoHops(chain, known, candidates, false, c, seeded(seed * 31 + distance));
            ASSERT_EQ(d.result, AutoDraw::Result::Drawn);
            for (qsizetype i = 0; i < d.chain.size(); ++i) {
                EXPECT_EQ(qualifying.count(d.chain[i]), 1u) << d.chain[i].toStdString();
                seen.insert(d.chain[i]);
                // Hops exactly the distance apart must also differ. For example, distance 2
                // forbids the same name at places 0 and 2.
                for (qsizetype j = i + 1; j < d.chain.size() && j - i <= distance; ++j)
                    EXPECT_NE(d.chain[i], d.chain[j]) << "distance " << distance << " places " << i << "," << j;
            }
        }
        EXPECT_EQ(seen, qualifying) << "every qualifying remailer is drawn sometimes";
    }
    // With distance 0 neighbours may share a remailer.
    const AutoCriteria zero{.minUptime = QStringLiteral("99"), .minDistance = QStringLiteral("0")};
    const QStringList candidates = autoCandidates(known, false, zero);
    int repeats = 0;
    for (unsigned seed = 1; seed <= 200; ++seed) {
        const AutoDraw d = drawAutoHops({autoHop(), autoHop()}, known, candidates, false, zero, seeded(seed));
        repeats += d.chain[0] == d.chain[1];
    }
    EXPECT_GT(repeats, 0);
}

// The list text joins the non-empty names, each followed by CRLF, and all-empty input gives an
// empty string. List matching compares a whole line with the name in parentheses, ignoring case,
// so a trailing blank stops a match. A line holding the address also matches.
TEST(AutoHops, ListTextAndListMatch)
{
    EXPECT_EQ(autoListText({QStringLiteral("Alpha"), QString(), QStringLiteral("Gamma")}),
              QStringLiteral("Alpha\r\nGamma\r\n"));
    EXPECT_EQ(autoListText({QString()}), QString());
    EXPECT_TRUE(inRemailerList(QStringLiteral("x\r\nbeta"), QStringLiteral("b@c (Beta) 1")));
    EXPECT_FALSE(inRemailerList(QStringLiteral("beta "), QStringLiteral("b@c (Beta) 1")));
    EXPECT_TRUE(inRemailerList(QStringLiteral("b@c"), QStringLiteral("b@c (Beta) 1")));
}
