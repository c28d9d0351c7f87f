// The random passphrase collector: which keystrokes count, the pool, phrases.
#include "passphrase_collector.h"

#include <QRandomGenerator>
#include <QStringList>
#include <gtest/gtest.h>

using namespace morvel;

namespace {

// A pinned clock that the test moves, and a counting random source.
struct Rig {
    double t = 100.0;
    int next = 0;
    PassphraseCollector c{[this] { return t; }, [this] { return next++ % 64 + 1; }};
};

TEST(PassphraseCollector, WhichKeysArePooled)
{
    Rig r;
    EXPECT_TRUE(r.c.offer('a'));
    r.t += 0.1;
    EXPECT_FALSE(r.c.offer('a')); // a repeat
    EXPECT_TRUE(r.c.offer('b'));
    EXPECT_FALSE(r.c.offer('c')); // the same clock tick
    r.t += 0.1;
    EXPECT_TRUE(r.c.offer('c'));
    EXPECT_EQ(r.c.RandomCount, 3);
}

TEST(PassphraseCollector, PhrasesAndAFullPool)
{
    Rig r;
    for (int i = 0; i < 200; ++i) {
        r.t += 0.05;
        r.c.offer('a' + i % 2);
    }
    EXPECT_EQ(r.c.RandomCount, 176);
    EXPECT_FALSE(r.c.KeyPreview); // a key met the full pool
    const QString first = r.c.MakeRandomPhrase();
    EXPECT_TRUE(r.c.KeyPreview);
    ASSERT_EQ(first.size(), 22);
    for (QChar ch : first)
        EXPECT_TRUE(PassphraseAlphabet.contains(ch));
    EXPECT_EQ(first, PassphraseAlphabet.mid(0, 22)); // values 1..22 in order
    EXPECT_EQ(r.c.MakeRandomPhrase(), PassphraseAlphabet.mid(22, 22)); // disjoint values
    EXPECT_EQ(r.c.RandomCount, 132);
    r.c.load();
    EXPECT_EQ(r.c.MakeRandomPhrase(), "");
    EXPECT_EQ(r.c.prompt(), "Please enter 22 random keystrokes.  (Click here to abort)");
}

TEST(PassphraseCollector, SystemSourceDiffersForTheSameKeystrokes)
{
    QStringList phrases;
    for (int run = 0; run < 2; ++run) {
        double t = 50.0;
        PassphraseCollector c([&t] { return t; }, [] { return int(QRandomGenerator::system()->bounded(1u, 65u)); });
        for (int i = 0; i < 22; ++i) {
            t += 0.125;
            c.offer('a' + i % 2);
        }
        phrases << c.MakeRandomPhrase();
    }
    EXPECT_EQ(phrases[0].size(), 22);
    EXPECT_NE(phrases[0], phrases[1]);
}

} // namespace
