// The reply-block editor's rules: the chain line, the chain list's Add,
// Set, Remove and Clear, copying a block between the book and the editor,
// and the Clear menus.
#include "reply_block_editor.h"

#include <gtest/gtest.h>

using namespace morvel;

namespace {
const QString Sep = QStringLiteral("     ;");

ChainList listOf(QStringList chain, int selected)
{
    ChainList list;
    list.lines = chain;
    list.lines.append(QString());
    list.selected = selected;
    return list;
}
} // namespace

TEST(ReplyBlockEntry, BuildsAndReadsBackTheLine)
{
    struct Case {
        const char *name;
        ChainFields fields;
        QString line;
    };
    const Case cases[] = {
        {"name only", {"  alpha  ", "", "", ""}, "alpha"},
        {"two words give the first", {" alpha  ckpe.x 1", "", "", ""}, "alpha"},
        {"latency trimmed", {"beta", "  +2:00 ", "", ""}, "beta" + Sep + "Latent-Time: +2:00"},
        {"header and key kept as typed", {"gamma", "", "  Remix-To", " key "}, "gamma" + Sep + "  Remix-To" + Sep + "Encrypt-Key:  key "},
        {"blank options left out", {"delta", "   ", "  ", " "}, "delta"},
        {"all three in order", {"eps", "1:00", "Encrypt-To", "pw"}, "eps" + Sep + "Latent-Time: 1:00" + Sep + "Encrypt-To" + Sep + "Encrypt-Key: pw"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(replyBlockEntry(chainEntryName(c.fields.remailer), c.fields), c.line);
    }
    // Selecting a line gives its fields back.
    EXPECT_EQ(chainLineFields("eps" + Sep + "Latent-Time: 1:00" + Sep + "Encrypt-To" + Sep + "Encrypt-Key: pw"),
              (ChainFields{"eps", "1:00", "Encrypt-To", "pw"}));
    // Two other options: the last one shows in the header field.
    EXPECT_EQ(chainLineFields("z" + Sep + "Remix-To" + Sep + "Encrypt-Subject: s"),
              (ChainFields{"z", "", "Encrypt-Subject: s", ""}));
    EXPECT_EQ(chainLineFields(QString()), ChainFields{});
}

TEST(ChainListEditing, AddSetRemoveAndClear)
{
    const QStringList chain{"Nym-Server", "a", "b", "c", "d"};
    struct Case {
        const char *name;
        ChainList before;
        ChainFields fields;
        void (ChainList::*op)(ChainFields &);
        QStringList lines;   // without the empty last line
        int selected;
        ChainFields after;
    };
    const ChainFields x{"x", "", "", ""};
    const Case cases[] = {
        {"add, nothing selected: before the empty line", listOf(chain, -1), x, &ChainList::add,
         {"Nym-Server", "a", "b", "c", "d", "x"}, 6, {}},
        {"add, Nym-Server selected: likewise", listOf(chain, 0), x, &ChainList::add,
         {"Nym-Server", "a", "b", "c", "d", "x"}, 6, {}},
        {"add at line 3: the old line moves down", listOf(chain, 3), x, &ChainList::add,
         {"Nym-Server", "a", "b", "x", "c", "d"}, 4, {"c", "", "", ""}},
        {"add with an empty remailer: nothing", listOf(chain, 2), {"  ", "1", "", ""}, &ChainList::add, chain, 2,
         {"  ", "1", "", ""}},
        {"add Nym-Server: new options on line 0", listOf(chain, 3), {"Nym-Server x", "0:30", "", ""},
         &ChainList::add, {"Nym-Server" + Sep + "Latent-Time: 0:30", "a", "b", "c", "d"}, 0,
         {"Nym-Server x", "0:30", "", ""}},
        {"set on the empty line adds", listOf(chain, 5), x, &ChainList::set,
         {"Nym-Server", "a", "b", "c", "d", "x"}, 6, {}},
        {"set on line 0 keeps the name", listOf(chain, 0), {"other", "", "Remix-To", ""}, &ChainList::set,
         {"Nym-Server" + Sep + "Remix-To", "a", "b", "c", "d"}, 0, {"other", "", "Remix-To", ""}},
        {"set replaces the selected line", listOf(chain, 2), {"y", "", "", "k"}, &ChainList::set,
         {"Nym-Server", "a", "y" + Sep + "Encrypt-Key: k", "c", "d"}, 2, {"y", "", "", "k"}},
        {"set of a typed Nym-Server lands on line 0", listOf(chain, 2), {"Nym-Server", "", "", ""},
         &ChainList::set, {"Nym-Server", "a", "b", "c", "d"}, 0, {"Nym-Server", "", "", ""}},
        {"set with nothing selected: nothing", listOf(chain, -1), x, &ChainList::set, chain, -1, x},
        {"remove line 2: line 3 takes its place and shows", listOf(chain, 2), x, &ChainList::remove,
         {"Nym-Server", "a", "c", "d"}, 2, {"c", "", "", ""}},
        {"remove line 0 leaves the bare Nym-Server line",
         listOf({"Nym-Server" + Sep + "Latent-Time: 1", "a"}, 0), {"Nym-Server", "1", "h", "p"},
         &ChainList::remove, {"Nym-Server", "a"}, 0, {"Nym-Server", "", "", ""}},
        {"remove the empty line: nothing", listOf(chain, 5), x, &ChainList::remove, chain, 5, x},
        {"remove with nothing selected: nothing", listOf(chain, -1), x, &ChainList::remove, chain, -1, x},
        {"clear", listOf(chain, 3), {"a", "b", "c", "d"}, &ChainList::clear, {"Nym-Server"}, 0, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ChainList list = c.before;
        ChainFields fields = c.fields;
        (list.*c.op)(fields);
        QStringList expected = c.lines;
        expected.append(QString());
        EXPECT_EQ(list.lines, expected);
        EXPECT_EQ(list.selected, c.selected);
        EXPECT_EQ(fields, c.after);
    }
}

TEST(ChainListEditing, FortyNineLinesTakeNoMore)
{
    ChainList list = listOf({"Nym-Server"}, -1);
    ChainFields fields;
    for (int i = 0; i < 60; ++i) {
        fields = {QStringLiteral("r%1").arg(i), "", "", ""};
        list.add(fields);
    }
    EXPECT_EQ(list.lines.size(), ChainListMaxLines);
    EXPECT_EQ(list.lines.at(47), QStringLiteral("r46"));
    EXPECT_TRUE(list.lines.last().isEmpty());
    // Entries came in the order they were added.
    EXPECT_EQ(list.lines.at(1), QStringLiteral("r0"));
}

TEST(ReplyBlockCopy, ShowAndStore)
{
    NymBook book;
    // A block never shown gets its Nym-Server line.
    BlockView empty = showReplyBlock(book, 4);
    EXPECT_EQ(empty.chain, QStringList{"Nym-Server"});
    EXPECT_EQ(empty.active, 0);
    EXPECT_TRUE(book.BlockChains[4][1].isEmpty());

    // Stored from the box with the sign position; the old tail is hidden by
    // the end mark.
    book.BlockChains[4] = {};
    for (int i = 0; i < 5; ++i)
        book.BlockChains[4][i] = QStringLiteral("old%1").arg(i);
    std::array<QString, NymBlockColumns> columns;
    columns[ColTo] = QStringLiteral("to@example");
    storeReplyBlock(book, 4, 1, columns, {"Nym-Server", "a", ""});
    EXPECT_EQ(book.BlockFields[4][ColActive], QStringLiteral(" 1"));
    EXPECT_EQ(book.BlockFields[4][ColTo], QStringLiteral("to@example"));
    EXPECT_EQ(blockChain(book, 4), (QStringList{"Nym-Server", "a"}));
    EXPECT_EQ(book.BlockChains[4][3], QStringLiteral("old3"));
    EXPECT_TRUE(blockIsActive(book.BlockFields[4][ColActive]));
    EXPECT_EQ(showReplyBlock(book, 4).active, 1);

    // Fifty entries read from a file show and store back without an end mark.
    QStringList fifty;
    for (int i = 0; i < NymChainLength; ++i)
        book.BlockChains[5][i] = QStringLiteral("e%1").arg(i);
    const BlockView full = showReplyBlock(book, 5);
    EXPECT_EQ(full.chain.size(), 50);
    storeReplyBlock(book, 5, 0, {}, full.chain + QStringList{QString()});
    EXPECT_EQ(book.BlockChains[5][49], QStringLiteral("e49"));
    EXPECT_EQ(book.BlockFields[5][ColActive], QStringLiteral(" 0"));
    EXPECT_EQ(blockLabel(5, false), QStringLiteral("5"));
    EXPECT_EQ(blockLabel(12, true), QStringLiteral("12*"));
}

TEST(ReplyBlockClear, TheThreeMenus)
{
    NymBook book;
    for (int b = 1; b <= NymBlockCount; ++b) {
        book.BlockFields[b][ColActive] = QStringLiteral(" 1");
        book.BlockFields[b][ColComment] = QStringLiteral("c");
        book.BlockChains[b][0] = QStringLiteral("Nym-Server");
    }
    book.BlockFields[0][ColComment] = QStringLiteral("clipboard");
    book.From = QStringLiteral("a@b");
    book.settings.Min = true;
    book.NymComm = 1;

    NymBook one = book;
    clearBlock(one, 3);
    EXPECT_EQ(one.BlockFields[3][ColActive], QStringLiteral(" 1")); // Active stays
    EXPECT_TRUE(one.BlockFields[3][ColComment].isEmpty());
    EXPECT_TRUE(one.BlockChains[3][0].isEmpty());
    EXPECT_EQ(one.BlockFields[4][ColComment], QStringLiteral("c"));

    NymBook all = book;
    clearAllBlocks(all);
    EXPECT_EQ(all.BlockFields[1][ColActive], QStringLiteral("1"));
    for (int b = 2; b <= NymBlockCount; ++b)
        EXPECT_FALSE(blockIsActive(all.BlockFields[b][ColActive]));
    EXPECT_EQ(all.From, QStringLiteral("a@b"));
    EXPECT_EQ(all.BlockFields[0][ColComment], QStringLiteral("clipboard"));

    NymBook whole = book;
    whole.Delete = true;
    clearBook(whole);
    EXPECT_TRUE(whole.From.isEmpty());
    EXPECT_FALSE(whole.Delete);
    EXPECT_EQ(whole.Switches, (std::array<int, 7>{1, 0, 1, 0, 0, 0, 0}));
    EXPECT_EQ(whole.BlockFields[1][ColActive], QStringLiteral("1"));
    EXPECT_TRUE(whole.BlockFields[2][ColActive].isEmpty());
    EXPECT_TRUE(whole.settings.Min);
    EXPECT_EQ(whole.NymComm, 1);
    EXPECT_EQ(whole.BlockFields[0][ColComment], QStringLiteral("clipboard"));
}
