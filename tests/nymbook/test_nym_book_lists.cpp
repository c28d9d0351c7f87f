// What fills the nym book window's lists: the remailer list file, the
// address book and the registry.
#include "nym_book_lists.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

using namespace morvel;
using morvel::test::TempFolder;

TEST(RemailerListFile, KeepsAtMostAHundredLinesUpToMixmaster)
{
    TempFolder d;
    // The file has 150 entries, a leading blank line, and an Updated line plus a blank after entry
    // 40. Only entries r0 to r99 are kept, so the Updated and blank lines do not count toward the
    // hundred.
    QByteArray text = "\r\n";
    for (int i = 0; i < 150; ++i) {
        text += QStringLiteral("$remailer{\"r%1\"} = \"<r%1@example> cpunk\"; (r%1) D L %2\r\n").arg(i).arg(i % 10).toUtf8();
        if (i == 40)
            text += "---Updated 09-Dec-26 10:00\r\n\r\n";
    }
    const QString path = d.write(QStringLiteral("remailer.txt"), text);
    std::optional<RemailerListFile> list = readRemailerList(path);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->lines.size(), 100);
    EXPECT_TRUE(list->lines.first().contains(QStringLiteral("(r0)")));
    EXPECT_TRUE(list->lines.last().contains(QStringLiteral("(r99)")));
    EXPECT_EQ(list->updated, QStringLiteral("09-Dec-26 10:00"));

    // Lines after ---Mixmaster are not taken, and only the first Updated value counts.
    d.write(QStringLiteral("remailer.txt"), "---Updated 1\r\n(alpha) D\r\n---Mixmaster\r\n(mixer) M\r\n---Updated 2\r\n");
    list = readRemailerList(path);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->lines, QStringList{"(alpha) D"});
    EXPECT_EQ(list->updated, QStringLiteral("1"));

    // A folder where the file should be cannot be read, and says why.
    QString why;
    EXPECT_FALSE(readRemailerList(d.mkdir(QStringLiteral("dir.txt")), &why));
    EXPECT_FALSE(why.isEmpty());
}

TEST(RemailerListFile, ComboItems)
{
    struct Case {
        QString line, item;
    };
    // An item is the name after the first "(", capitalised, then a blank, then the text after the
    // first ")" in the line. That ")" may come before the "(", as the zeta case shows. Without a
    // ")", the name runs to the line's end, and a line with no "(" stays as it is.
    const Case cases[] = {
        {"$r = x; (alpha) D L C7", "Alpha  D L C7"},
        {"(beta)D", "Beta D"},
        {"(gamma no close", "Gamma no close "},
        {"() empty", "  empty"},
        {"no bracket line", "no bracket line"},
        {"a) b (zeta) c", "Zeta  b (zeta) c"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(remailerItem(c.line), c.item) << qPrintable(c.line);
}

TEST(NymBookListFills, AddressesRegistryAndLatency)
{
    std::array<QString, 1001> addresses;
    for (int i = 0; i < 1001; ++i)
        addresses[i] = QStringLiteral("a%1@example").arg(i);
    SharedState s;
    s.AddressList = addresses;
    QStringList items = addressBookEntries(s);
    // From 1001 addresses, 1000 are listed, ending at a999.
    EXPECT_EQ(items.size(), 1000);
    EXPECT_EQ(items.last(), QStringLiteral("a999@example"));
    s.AddressList[3] = QString();
    s.AddressList[5] = AddressListEnd;
    // An empty entry becomes an empty item, and AddressListEnd stops the list before a5.
    EXPECT_EQ(addressBookEntries(s), (QStringList{"a0@example", "a1@example", "a2@example", "", "a4@example"}));

    Table<QString, 201, 7> &nyms = s.NymTable;
    nyms[0][0] = QStringLiteral("one@nym");
    nyms[0][2] = QStringLiteral("0x1");
    nyms[1][0] = QStringLiteral("two@nym");
    nyms[3][0] = QStringLiteral("after.gap@nym");
    nyms[3][2] = QStringLiteral("0x3");
    // Registry addresses stop at the first empty row. after.gap@nym in row 3 is therefore neither
    // listed nor given a key id.
    EXPECT_EQ(nymAddresses(s), (QStringList{"one@nym", "two@nym"}));
    EXPECT_EQ(nymKeyId(nyms, QStringLiteral("one@nym")), std::optional<QString>(QStringLiteral("0x1")));
    EXPECT_EQ(nymKeyId(nyms, QStringLiteral("two@nym")), std::nullopt); // empty key id
    EXPECT_EQ(nymKeyId(nyms, QStringLiteral("after.gap@nym")), std::nullopt);

    std::array<QString, 101> latency;
    latency[0] = QStringLiteral("+0:30");
    latency[1] = QStringLiteral("+1:00");
    latency[3] = QStringLiteral("hidden");
    // The list stops at the first empty entry, so the value at index 3 is dropped.
    EXPECT_EQ(choiceList(latency), (QStringList{"+0:30", "+1:00"}));
}
