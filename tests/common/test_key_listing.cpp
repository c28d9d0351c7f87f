// The key ring listing reader and the key picker's text rules.
#include "key_listing.h"
#include "temp_folder.h"

#include <QFileInfo>
#include <gtest/gtest.h>

using namespace morvel;

namespace {
// A listing as PGP 2.6 prints it with -kv.
QStringList sampleListing(const QString &ring)
{
    // Holds a lower-case and an upper-case pub tag, a sec key, a continuation line, a sig line and
    // a summary. Two user ids hold shell-like text.
    return {
        QStringLiteral("Key ring: '%1'").arg(ring),
        QStringLiteral("Type bits/keyID    Date       User ID"),
        QStringLiteral("pub  2048/1A2B3C4D 2026/12/01 Alice Example <alice@example.org>"),
        QStringLiteral("                              Alice at work <alice@work.example>"),
        QStringLiteral("PUB  3072/DEADBEEF 2025/01/31 -o /tmp/x"),
        QStringLiteral("sec  1024/0BADF00D 2020/06/15 \"; rm -rf"),
        QStringLiteral("sig       1A2B3C4D             Alice Example <alice@example.org>"),
        QStringLiteral("3 matching keys found."),
    };
}
} // namespace

TEST(KeyListing, ReadsKeyLinesAndRingName)
{
    const KeyListing l = parseKeyListing(sampleListing(QStringLiteral("/home/u/pubring.pgp")));
    EXPECT_EQ(l.ringName, QStringLiteral("/home/u/pubring.pgp"));
    // The header, continuation, sig and summary lines are all skipped.
    ASSERT_EQ(l.keyLines.size(), 3);
    EXPECT_TRUE(l.keyLines[0].startsWith(u"pub  2048/1A2B3C4D"));
    EXPECT_TRUE(l.keyLines[1].startsWith(u"PUB")); // the test is on the lower-cased letters
    EXPECT_TRUE(l.keyLines[2].startsWith(u"sec"));
}

TEST(KeyListing, KeyLineTags)
{
    struct Case {
        QString line;
        bool key;
    } cases[] = {
        {QStringLiteral("pub 512/AAAAAAAA"), true},
        {QStringLiteral("Prv x"), true},
        {QString(QChar(0xF6)) + QStringLiteral("ff 512/AAAAAAAA"), true}, // German tag, Windows code page
        {QString(QChar(0x201D)) + QStringLiteral("ff 512/AAAAAAAA"), true}, // DOS code page read as 1252
        {QStringLiteral(" pub indented"), false},
        {QStringLiteral("sig   AAAAAAAA"), false},
        {QStringLiteral("pu"), false},
    };
    // A leading blank, a sig tag or a line shorter than a tag is not a key; the ö and ” variants
    // of the German tag are.
    for (const Case &c : cases)
        EXPECT_EQ(isKeyLine(c.line), c.key) << c.line.toStdString();
}

TEST(KeyListing, RingNameRules)
{
    EXPECT_EQ(quotedRingName(QStringLiteral("'at start'")), QString());      // quote at position 1
    EXPECT_EQ(quotedRingName(QStringLiteral("Key ring: '")), QString());     // quote is the last character
    // Without a closing quote the name runs to the end of the line.
    EXPECT_EQ(quotedRingName(QStringLiteral("ring 'open to end")), QStringLiteral("open to end"));
    // Only the first line that names a ring counts.
    const KeyListing l = parseKeyListing({QStringLiteral("x 'first'"), QStringLiteral("y 'second'")});
    EXPECT_EQ(l.ringName, QStringLiteral("first"));

    test::TempFolder dir;
    const QString ring = dir.write(QStringLiteral("pubring.pgp"), "x");
    // A zero second argument or an empty name gives NoAutoRing; a ring file that no longer exists
    // gives empty.
    EXPECT_EQ(settledRingName(ring, 2), ring);
    EXPECT_EQ(settledRingName(dir.file(QStringLiteral("gone.pgp")), 2), QString());
    EXPECT_EQ(settledRingName(QString(), 2), NoAutoRing);
    EXPECT_EQ(settledRingName(ring, 0), NoAutoRing);
}

TEST(KeyListing, CutsAtThousandKeys)
{
    QStringList lines{QStringLiteral("Key ring: 'r.pgp'")};
    // Each line carries its index as an 8-digit hex id and in its user id, so the last key kept
    // shows where the cut fell.
    for (int i = 0; i < 1200; ++i)
        lines << QStringLiteral("pub  1024/%1 2020/01/01 user %2").arg(i, 8, 16, QChar(u'0')).arg(i);
    const KeyListing l = parseKeyListing(lines);
    ASSERT_EQ(l.keyLines.size(), 1000);
    // Kept in order: the first 1000, ending with user 999.
    EXPECT_TRUE(l.keyLines.last().endsWith(u"user 999"));
}

TEST(KeyListing, UserIdColumnAndPickText)
{
    const KeyListing l = parseKeyListing(sampleListing(QStringLiteral("r")));
    const int column = userIdColumn(l.keyLines[0]);
    EXPECT_EQ(l.keyLines[0].mid(column), QStringLiteral("Alice Example <alice@example.org>"));
    // Every line is cut at the first line's column.
    EXPECT_EQ(l.keyLines[1].mid(column), QStringLiteral("-o /tmp/x"));

    // One key: 0x and its id, three blanks, then the quoted user id.
    EXPECT_EQ(pickTextFor({l.keyLines[0]}, column),
              QStringLiteral("0x1A2B3C4D   \"Alice Example <alice@example.org>\""));
    // Two keys: ids by one blank, three blanks, both quoted user ids; the ids
    // alone come back from the text before the three blanks.
    const QString two = pickTextFor({l.keyLines[1], l.keyLines[2]}, column);
    EXPECT_EQ(two, QStringLiteral("0xDEADBEEF 0x0BADF00D   \"-o /tmp/x\" \"\"; rm -rf\""));
    EXPECT_EQ(textBeforeThreeBlanks(two), QStringLiteral("0xDEADBEEF 0x0BADF00D"));
    EXPECT_EQ(firstWord(two), QStringLiteral("0xDEADBEEF"));
    // A line without "/" gives only its quoted user id.
    EXPECT_EQ(pickTextFor({QStringLiteral("pub  x y Bob")}, 9), QStringLiteral("\"Bob\""));
}

TEST(KeyListing, LabelAndRingFromLabel)
{
    EXPECT_EQ(keysLabel(QStringLiteral("/r/pubring.pgp"), 3), QStringLiteral("Keyring: /r/pubring.pgp   3 keys found."));
    EXPECT_EQ(keysLabel(NoAutoRing, 0), QStringLiteral("Keyring: ???   0 keys found."));
    EXPECT_EQ(ringFromKeysLabel(keysLabel(QStringLiteral("/r/other.pgp"), 3)), QStringLiteral("/r/other.pgp"));
    EXPECT_EQ(ringFromKeysLabel(keysLabel(NoAutoRing, 0)), QString());
    EXPECT_EQ(ringFromKeysLabel(QString()), QString());
}

TEST(KeyListing, DefaultKeyAndHistory)
{
    // The address in angle brackets when present, otherwise the text unchanged.
    EXPECT_EQ(pickDefaultKey(QStringLiteral("Alice <alice@example.org>")), QStringLiteral("alice@example.org"));
    EXPECT_EQ(pickDefaultKey(QStringLiteral("0x1A2B3C4D")), QStringLiteral("0x1A2B3C4D"));

    QStringList history{QStringLiteral("0x1A2B3C4D   \"Alice\"")};
    // The entry's first word is already held, so it does not join, while a first word differing
    // only in case does. Once the history has 40 entries nothing joins.
    EXPECT_FALSE(joinsHistory(history, QStringLiteral("0x1A2B3C4D   \"Alice again\"")));
    EXPECT_TRUE(joinsHistory(history, QStringLiteral("0x1a2b3c4d"))); // exact case
    while (history.size() < 40)
        history << QStringLiteral("entry %1").arg(history.size());
    EXPECT_FALSE(joinsHistory(history, QStringLiteral("0xFFFFFFFF")));
}

TEST(KeyListing, WhenTheStoredListingIsUsed)
{
    const QDateTime listed = QDateTime::fromSecsSinceEpoch(1'800'000'000);
    const QDateTime later = listed.addSecs(5);
    struct Case {
        QString ring;
        int count;
        std::optional<QDateTime> modified;
        ListingUse use;
    } cases[] = {
        {QStringLiteral("/r.pgp"), 3, listed.addMSecs(400), ListingUse::Stored}, // same second
        {QStringLiteral("/r.pgp"), 3, later, ListingUse::ReadDefaultRing},       // ring changed
        {QStringLiteral("/r.pgp"), 3, std::nullopt, ListingUse::ReadDefaultRing}, // ring vanished
        {QStringLiteral("/r.pgp"), 0, listed, ListingUse::ReadDefaultRing},       // nothing stored
        {QString(), 3, listed, ListingUse::ReadDefaultRing},                      // a chosen ring was listed
        {NoAutoRing, 0, std::nullopt, ListingUse::Stored},                        // never by itself
    };
    for (const Case &c : cases)
        EXPECT_EQ(listingUseOnShow(c.ring, c.count, c.modified, listed), c.use) << c.ring.toStdString() << c.count;
}
