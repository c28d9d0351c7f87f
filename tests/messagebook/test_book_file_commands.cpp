// The plain rules of the book file commands: the Save As and Open dialogs
// prepared from the current book, and the names Name As makes of answers.
#include "book_file_commands.h"

#include <gtest/gtest.h>

using namespace morvel;

// A ".bk" name is offered without its extension under filter 1, and ".BK_" in any case is offered
// under filter 3. Any other name keeps its full text under filter 4. The initial folder keeps its
// trailing slash, and confirm=true adds 2 to the flags.
TEST(BookFileCommands, SaveAsDialogFollowsTheBookKind)
{
    struct Case {
        const char *path;
        bool confirm;
        const char *fileName;
        int filterIndex;
        int flags;
    } cases[] = {
        {"/b/Mine.bk", false, "Mine", 1, 34820},
        {"/b/Mine.BK_", true, "Mine", 3, 34822},
        {"/b/Default.tbk", false, "Default.tbk", 4, 34820},
        {"/b/odd.txt", false, "odd.txt", 4, 34820},
    };
    for (const Case &c : cases) {
        // The title is the same for every kind of book.
        const FileDialogRequest r = saveBookRequest(QString::fromLatin1(c.path), c.confirm);
        EXPECT_EQ(r.title, QStringLiteral("Save Message Book"));
        EXPECT_EQ(r.initDir, QStringLiteral("/b/")) << c.path;
        EXPECT_EQ(r.fileName, QLatin1String(c.fileName)) << c.path;
        EXPECT_EQ(r.filterIndex, c.filterIndex) << c.path;
        EXPECT_EQ(r.flags, c.flags) << c.path;
    }
}

// At index 0, both ".bk" and ".bk_" give filter 1 with the bare name, and ".tbk" keeps its full
// name under filter 3. Index 1 selects filter 2.
TEST(BookFileCommands, OpenDialogForBooksAndTemplates)
{
    struct Case {
        const char *path;
        int index;
        const char *fileName;
        int filterIndex;
    } cases[] = {
        {"/b/Mine.bk", 0, "Mine", 1},
        {"/b/Mine.bk_", 0, "Mine", 1},
        {"/b/Default.tbk", 0, "Default.tbk", 3},
        {"/b/Mine.bk", 1, "Mine", 2},
    };
    for (const Case &c : cases) {
        const FileDialogRequest r = openBookRequest(QString::fromLatin1(c.path), c.index);
        EXPECT_EQ(r.fileName, QLatin1String(c.fileName)) << c.path << ' ' << c.index;
        EXPECT_EQ(r.filterIndex, c.filterIndex) << c.path << ' ' << c.index;
        // The flags never vary: the file must exist and the read-only box is hidden.
        EXPECT_EQ(r.flags, cdlOFNFileMustExist | cdlOFNHideReadOnly);
        EXPECT_EQ(r.initDir, QStringLiteral("/b/"));
    }
}

// The answer is trimmed. With no extension it takes the current book's extension, and ".tbk" in
// any case becomes that extension too. Other extensions stay, and a path keeps its folder. A blank
// answer gives an empty target.
TEST(BookFileCommands, NameAsAnswers)
{
    struct Case {
        const char *answer;
        const char *path;
        const char *expected;
    } cases[] = {
        {"Other", "/b/Mine.bk", "/b/Other.bk"},            // no extension: the book's
        {"  Other.tbk ", "/b/Mine.bk", "/b/Other.bk"},     // a template's becomes the book's
        {"Other.TBK", "/b/Mine.bk_", "/b/Other.bk_"},
        {"Other.txt", "/b/Mine.bk", "/b/Other.txt"},       // any other extension stays
        {"/c/Other", "/b/Mine.bk", "/c/Other.bk"},         // a path stays where it points
        {"", "/b/Mine.bk", ""},
        {"   ", "/b/Mine.bk", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(nameAsTarget(QString::fromLatin1(c.answer), QString::fromLatin1(c.path)),
                  QLatin1String(c.expected))
            << '"' << c.answer << '"';
}
