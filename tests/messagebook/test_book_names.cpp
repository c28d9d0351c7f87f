// Book names: the kind a name stands for, captions, the automatic name of a
// template, and the commands on a book window's channel.
#include "book_names.h"
#include "shared_state.h"
#include "window_links.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace morvel;

// Each case maps a path to its caption. Only the text after the last dot counts as the extension,
// and ".bk" is matched in any case. A path with any other ending keeps its whole file name and is
// captioned as a Replay Book: "Letter.bk_" stays "Letter.bk_".
TEST(BookNames, Captions)
{
    const std::pair<const char *, const char *> cases[] = {
        {"/books/Letter.bk", "Letter - Message Book"},
        {"/books/LETTER.BK", "LETTER - Message Book"},
        {"/books/my.book.bk", "my.book - Message Book"}, // the extension follows the last dot
        {"/books/Letter.bk_", "Letter.bk_ - Replay Book"},
        {"/books/Default.tbk", "Default.tbk - Replay Book"},
        {"/books/noext", "noext - Replay Book"},
    };
    for (const auto &[path, caption] : cases)
        EXPECT_EQ(bookCaption(QLatin1String(path)), QLatin1String(caption)) << path;
    // A second argument replaces the " - Message Book" suffix that follows the base name; the
    // extension is still dropped.
    EXPECT_EQ(bookCaption(QStringLiteral("/b/Letter.bk"), QStringLiteral(" [Sending mail Letter]")),
              QStringLiteral("Letter [Sending mail Letter]"));
    EXPECT_EQ(bookFileName(QStringLiteral("/b/my.book.bk")), QStringLiteral("my.book.bk"));
    // isTemplateName goes by the extension alone and ignores case, so "X.TBK" is a template while
    // "tbk.bk" is not.
    EXPECT_TRUE(isTemplateName(QStringLiteral("/b/X.TBK")));
    EXPECT_FALSE(isTemplateName(QStringLiteral("/b/tbk.bk")));
}

TEST(BookNames, AutomaticNames)
{
    // taken holds the names already in use by open books and is compared ignoring case. files is
    // what the exists callback reports. checkFiles decides whether that callback is consulted at
    // all, as the fourth and fifth cases show.
    struct Case {
        const char *path;
        QStringList taken;
        QSet<QString> files;
        bool checkFiles;
        const char *expected;
    };
    // Worked numbers: a trailing number in the base is dropped before the new one goes on
    // ("Report12" gives "Report1"). The base is cut so that base and number fit eight characters
    // ("LongName" gives "LongNam1"). An all-digit base leaves only the number ("2024" gives "1").
    // A path that is not a template comes back as it is.
    const Case cases[] = {
        {"/b/Default.tbk", {}, {}, false, "/b/Default.bk"},
        {"/b/Default.tbk", {"/b/default.BK"}, {}, false, "/b/Default1.bk"},
        {"/b/Default.tbk", {"/b/Default.bk", "/b/Default1.bk"}, {}, false, "/b/Default2.bk"},
        {"/b/Default.tbk", {}, {"/b/Default.bk"}, true, "/b/Default1.bk"},
        {"/b/Default.tbk", {}, {"/b/Default.bk"}, false, "/b/Default.bk"},
        {"/b/Report12.tbk", {"/b/Report12.bk"}, {}, false, "/b/Report1.bk"},
        {"/b/LongName.tbk", {"/b/LongName.bk"}, {}, false, "/b/LongNam1.bk"},
        {"/b/2024.tbk", {"/b/2024.bk"}, {}, false, "/b/1.bk"},
        {"/b/Letter.bk", {}, {}, true, "/b/Letter.bk"},
        {"/b/my.notes.tbk", {}, {}, false, "/b/my.notes.bk"},
    };
    for (const Case &c : cases) {
        const auto exists = [&](const QString &p) { return c.files.contains(p); };
        EXPECT_EQ(autoBookName(QLatin1String(c.path), c.checkFiles, c.taken, exists), QLatin1String(c.expected))
            << c.path;
    }
    // From ten on the number takes two places: LongNa10.
    QStringList taken{"/b/LongName.bk"};
    // LongName.bk and LongNam1.bk to LongNam9.bk are all taken, so the next number is 10.
    for (int n = 1; n <= 9; ++n)
        taken << QStringLiteral("/b/LongNam%1.bk").arg(n);
    EXPECT_EQ(autoBookName(QStringLiteral("/b/LongName.tbk"), false, taken, [](const QString &) { return false; }),
              QStringLiteral("/b/LongNa10.bk"));
    // Every name taken: the last candidate all the same.
    EXPECT_EQ(autoBookName(QStringLiteral("/b/A.tbk"), true, {}, [](const QString &) { return true; }),
              QStringLiteral("/b/A999.bk"));
}

TEST(BookNames, ChannelCommands)
{
    // A command is text that starts with PartMarker. The character right after the marker is the
    // letter, and everything after the letter is rest.
    const auto cmd = parseChannelCommand(PartMarker + QStringLiteral("Ralpha beta"));
    ASSERT_TRUE(cmd);
    EXPECT_EQ(cmd->letter, u'R');
    EXPECT_EQ(cmd->rest, QStringLiteral("alpha beta"));
    // The marker must come first; a marker after other text gives no command.
    EXPECT_FALSE(parseChannelCommand(QStringLiteral("x") + PartMarker + QStringLiteral("R")));
    EXPECT_FALSE(parseChannelCommand(QStringLiteral("alpha")));
    // The marker alone is still a command, with a null letter and an empty rest.
    const auto bare = parseChannelCommand(PartMarker);
    ASSERT_TRUE(bare);
    EXPECT_TRUE(bare->letter.isNull());
    EXPECT_TRUE(bare->rest.isEmpty());
}
