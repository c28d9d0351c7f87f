// The address list window's text split into the address table, and back.
#include "address_list.h"
#include "shared_state.h"

#include <gtest/gtest.h>

using namespace morvel;

// Only the first count entries are taken; the end mark in slot count is checked apart.
static QStringList entries(const AddressSplit &s)
{
    QStringList out;
    for (int i = 0; i < s.count; ++i)
        out << s.list[i];
    return out;
}

// Text splits on LF, CR LF or a lone CR. A single closing break adds no entry, but empty lines
// inside stay as empty entries, and blanks around an address are kept. Empty text gives zero
// entries, yet the end mark still follows.
TEST(AddressSplit, Lines)
{
    struct Case {
        const char *name;
        QString text;
        QStringList entries;
    };
    const Case cases[] = {
        {"empty middle line", "first\n\nlast", {"first", "", "last"}},
        {"closing line break", "a@x\nb@x\n", {"a@x", "b@x"}},
        {"no closing line break", "a@x\nb@x", {"a@x", "b@x"}},
        {"pasted CR LF", "a@x\r\n\r\nb@x\r\n", {"a@x", "", "b@x"}},
        {"lone CR", "a@x\rb@x", {"a@x", "b@x"}},
        {"kept blanks", "  a@x \n", {"  a@x "}},
        {"empty text", "", {}},
    };
    for (const Case &c : cases) {
        const AddressSplit s = splitAddressText(c.text);
        EXPECT_EQ(entries(s), c.entries) << c.name;
        EXPECT_EQ(s.list[s.count], AddressListEnd) << c.name;
        EXPECT_FALSE(s.dropped) << c.name;
    }
}

TEST(AddressSplit, ThousandLinesKeptAndTheRestDropped)
{
    QString text;
    for (int i = 1; i <= 1001; ++i)
        text += QStringLiteral("a%1@x\n").arg(i);
    const qsizetype thousandEnd = text.indexOf(QStringLiteral("a1001@x"));

    // Exactly 1000 lines, with and without the closing break: nothing lost.
    for (const QString &t : {text.left(thousandEnd), text.left(thousandEnd - 1)}) {
        const AddressSplit s = splitAddressText(t);
        EXPECT_EQ(s.count, 1000);
        EXPECT_FALSE(s.dropped);
        EXPECT_EQ(s.list[999], QStringLiteral("a1000@x"));
        EXPECT_EQ(s.list[1000], AddressListEnd);
    }

    // 1001 lines: lines 1 to 1000 kept, the end mark in slot 1000.
    const AddressSplit s = splitAddressText(text);
    EXPECT_EQ(s.count, 1000);
    EXPECT_TRUE(s.dropped);
    EXPECT_EQ(s.list[0], QStringLiteral("a1@x"));
    EXPECT_EQ(s.list[999], QStringLiteral("a1000@x"));
    EXPECT_EQ(s.list[1000], AddressListEnd);

    // A single blank line after the thousandth is a line too.
    EXPECT_TRUE(splitAddressText(text.left(thousandEnd) + QStringLiteral("\n")).dropped);
}

// The text stops at the end mark, so "after.end@x" in slot 4 is left out. Each entry ends in "\n",
// and the empty slot gives an empty line. Splitting that text returns the same three entries.
TEST(AddressSplit, TextFromTheTableRoundTrips)
{
    std::array<QString, 1001> list;
    list[0] = QStringLiteral("a@x");
    list[1] = QString();
    list[2] = QStringLiteral("b@x");
    list[3] = AddressListEnd;
    list[4] = QStringLiteral("after.end@x");
    EXPECT_EQ(addressListText(list), QStringLiteral("a@x\n\nb@x\n"));
    const AddressSplit s = splitAddressText(addressListText(list));
    EXPECT_EQ(entries(s), (QStringList{"a@x", "", "b@x"}));
}
