// The common module's helpers, over the edge cases that catch real faults.
#include "folder_helpers.h"
#include "recording_desktop.h"
#include "scripted_dialogs.h"
#include "shared_state.h"
#include "temp_folder.h"
#include "text_helpers.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>

using namespace morvel;
using morvel::test::scriptedDialogs;

TEST(TextHelpers, StripSlashAndParsePath)
{
    // At most one trailing slash is removed: "/a//" keeps one, and "/" alone becomes empty.
    EXPECT_EQ(StripSlash(""), QString());
    EXPECT_EQ(StripSlash("/"), QString());
    EXPECT_EQ(StripSlash("/a//"), QStringLiteral("/a/"));
    EXPECT_EQ(StripSlash("/a"), QStringLiteral("/a"));

    // The five parts are folder with trailing slash, file name, text before the first dot, text
    // after the first dot, and a fifth part that is empty in every case here. For example, A.B.C
    // splits into A and B.C.
    struct Case {
        const char *path;
        const char *parts[5];
    } cases[] = {
        {"/DIR/FILE.TXT", {"/DIR/", "FILE.TXT", "FILE", "TXT", ""}},
        {"FILE", {"", "FILE", "FILE", "", ""}},
        {"/d/A.B.C", {"/d/", "A.B.C", "A", "B.C", ""}},
        {"/d/", {"/d/", "", "", "", ""}},
    };
    for (const Case &c : cases)
        for (int part = 0; part < 5; ++part)
            EXPECT_EQ(ParsePath(c.path, part), QString::fromLatin1(c.parts[part])) << c.path << " part " << part;
}

TEST(TextHelpers, LeftOfReplaceAllGetBookField)
{
    // The text before the first separator, the whole text when the separator is absent, and empty
    // for an empty separator.
    EXPECT_EQ(LeftOf("a b c", " "), QStringLiteral("a"));
    EXPECT_EQ(LeftOf("abc", ";"), QStringLiteral("abc"));
    EXPECT_EQ(LeftOf("abc", ""), QString());

    // Replacements are not scanned again, so "aaa" with "a" to "aa" gives six a's; an empty search
    // string changes nothing.
    EXPECT_EQ(ReplaceAll("aaa", "a", "aa"), QStringLiteral("aaaaaa"));
    EXPECT_EQ(ReplaceAll("abc", "", "x"), QStringLiteral("abc"));
    EXPECT_EQ(ReplaceAll("a.b.c", ".", ""), QStringLiteral("abc"));
    EXPECT_EQ(ReplaceAll("xAx", "a", "b"), QStringLiteral("xAx")); // case-sensitive

    // Fields are joined by OptionSeparator. GetBookField returns the rest of the field that starts
    // with the prefix, or empty when no field does.
    const QString entry = QStringLiteral("NAME") + OptionSeparator + QStringLiteral("Latent-Time: +1:00") +
                          OptionSeparator + QStringLiteral("CC: x");
    EXPECT_EQ(GetBookField(entry, "Latent-Time: "), QStringLiteral("+1:00"));
    EXPECT_EQ(GetBookField(entry, "CC: "), QStringLiteral("x"));
    EXPECT_EQ(GetBookField(entry, "Subject: "), QString());
}

TEST(TextHelpers, MailDateIsEnglishWithFixedZone)
{
    // English names, a zero-padded day and a fixed -0000 zone, whatever the local zone is.
    EXPECT_EQ(MailDate(QDateTime(QDate(2026, 12, 9), QTime(10, 15, 30))),
              QStringLiteral("Wed, 09 Dec 2026 10:15:30 -0000"));
    EXPECT_EQ(MailDate(QDateTime(QDate(2027, 1, 3), QTime(22, 5, 0))),
              QStringLiteral("Sun, 03 Jan 2027 22:05:00 -0000"));
}

TEST(TextHelpers, RandomTagsAreEightCharactersAndVary)
{
    static const QRegularExpression shape(QStringLiteral("^[A-Z0-9]{8}$"));
    QSet<QString> seen;
    for (int i = 0; i < 200; ++i) {
        const QString tag = RandomTag();
        EXPECT_TRUE(shape.match(tag).hasMatch()) << tag.toStdString();
        seen.insert(tag);
    }
    // All 200 tags must be distinct, so a generator that repeats itself fails.
    EXPECT_EQ(seen.size(), 200);
}

class FolderHelpers : public morvel::test::DialogTest {
protected:
    void SetUp() override
    {
        resetSharedState();
        // Help pages and program files are looked up in this temporary folder.
        shared().ProgramDir = dir.path();
    }
    morvel::test::TempFolder dir;
};

TEST_F(FolderHelpers, CheckDOSPathRefusesWhatACommandLineCannotCarry)
{
    struct Case {
        const char *path;
        bool valid;
    } cases[] = {
        {"/usr/lib/morvel", true},
        {"/home/user/a.long.name.with.dots", true}, // long names are fine here
        {"/home/my folder", false},
        {"/a/b\"c", false},
        {"/a/x>y", false},
        {"/a/x;y", false},
        {"/a/$HOME", false},
        {"-o/x", false},
        {"rel/-x", true},
        {"", true},
    };
    // With style -1 a valid path returns -1 and a refused one returns 0, and no box is scripted
    // for them. Blanks, quotes, redirection, semicolons, $ and a leading dash are refused, while a
    // dash later in the path and the empty path pass.
    for (const Case &c : cases)
        EXPECT_EQ(CheckDOSPath(c.path, -1), c.valid ? -1 : 0) << c.path;

    scriptedDialogs().expectMsgBox("is not a valid DOS pathname", vbRetry);
    // With a real style the box is shown, and its answer becomes the return value.
    EXPECT_EQ(CheckDOSPath("/a b", 306), vbRetry);
    EXPECT_EQ(scriptedDialogs().last().title, QStringLiteral("Invalid Pathname"));
    EXPECT_EQ(scriptedDialogs().last().style, 306);
}

TEST_F(FolderHelpers, SafeDirFindsFilesAndFolders)
{
    dir.write("a.TAG", "");
    dir.mkdir("Books");
    // The pattern matches regardless of case. vbNormal skips folders, vbDirectory finds them, and
    // a missing path gives empty rather than an error.
    EXPECT_EQ(SafeDir(dir.file("*.tag"), vbNormal), QStringLiteral("a.TAG"));
    EXPECT_EQ(SafeDir(dir.file("*.RUN"), vbNormal), QString());
    EXPECT_EQ(SafeDir(dir.file("Books"), vbNormal), QString());
    EXPECT_EQ(SafeDir(dir.file("Books"), vbDirectory), QStringLiteral("Books"));
    EXPECT_EQ(SafeDir("/no/such/drive/x", vbDirectory), QString());
}

TEST_F(FolderHelpers, EnsureDirCreatesOneLevelAndReports)
{
    // The root and a trailing slash are accepted. Only one level is created: an existing plain
    // file or a missing parent fails with a "Path Access Error" box.
    EXPECT_TRUE(EnsureDir("/"));
    EXPECT_TRUE(EnsureDir(dir.path() + "/"));
    EXPECT_TRUE(EnsureDir(dir.file("Inbox")));
    EXPECT_TRUE(QFileInfo(dir.file("Inbox")).isDir());

    dir.write("plain", "x");
    scriptedDialogs().expectMsgBox("Unable to access or create directory " + dir.file("plain"), vbOK);
    EXPECT_FALSE(EnsureDir(dir.file("plain")));

    scriptedDialogs().expectMsgBox("Unable to access or create directory", vbOK);
    EXPECT_FALSE(EnsureDir(dir.file("missing/parent")));
    EXPECT_EQ(scriptedDialogs().last().title, QStringLiteral("Path Access Error"));
}

TEST_F(FolderHelpers, LoadTextFile)
{
    shared().InsertPath = dir.file("old.txt");
    // Cancel returns PartMarker and keeps InsertPath. The dialog opens on the old file's name and
    // folder.
    scriptedDialogs().expectOpenFile(std::nullopt, "Open Text File");
    EXPECT_EQ(LoadTextFile(), PartMarker);
    EXPECT_EQ(shared().InsertPath, dir.file("old.txt"));
    EXPECT_EQ(scriptedDialogs().last().fileRequest.fileName, QStringLiteral("old.txt"));
    EXPECT_EQ(scriptedDialogs().last().fileRequest.initDir, dir.path());

    scriptedDialogs().expectOpenFile(dir.file("gone.txt")).expectMsgBox("The specified file was not found.", vbOK);
    EXPECT_EQ(LoadTextFile(), PartMarker);

    dir.write("empty.txt", "");
    scriptedDialogs().expectOpenFile(dir.file("empty.txt"));
    // An empty file returns empty text but still updates InsertPath.
    EXPECT_EQ(LoadTextFile(), QString());
    EXPECT_EQ(shared().InsertPath, dir.file("empty.txt"));

    dir.write("text.txt", "line\r\n\x93q\x94");
    scriptedDialogs().expectOpenFile(dir.file("text.txt"));
    // The two high bytes come back as curly quotes, so the file is not read as UTF-8.
    EXPECT_EQ(LoadTextFile(), QStringLiteral("line\r\n\u201cq\u201d"));
}

TEST_F(FolderHelpers, ShowHelpOpensThePageOrSaysItIsMissing)
{
    morvel::test::RecordingDesktop desk;
    scriptedDialogs().expectMsgBox("MorvelFr.html was not found.", vbOK);
    // Index 1 wants MorvelFr.html, which does not exist yet, so a box appears and nothing is
    // opened.
    ShowHelp(1);
    EXPECT_TRUE(desk.opened.isEmpty());

    dir.write("Morvel.html", "<html></html>");
    dir.write("morveldE.html", "<html></html>");
    ShowHelp(0);
    ShowHelp(2); // its own page, found without regard to case
    scriptedDialogs().expectMsgBox("MorvelEs.html was not found.", vbOK);
    ShowHelp(3); // no Spanish page: not the English one either
    ASSERT_EQ(desk.opened.size(), 2);
    EXPECT_EQ(desk.opened.at(0).toLocalFile(), dir.file("Morvel.html"));
    EXPECT_EQ(desk.opened.at(1).toLocalFile(), dir.file("morveldE.html"));

    // A page there but nothing to open it with: a message saying so, not silence.
    desk.failOpens = true;
    scriptedDialogs().expectMsgBox("The help file " + dir.file("Morvel.html") +
                                       " cannot be shown: no program on this desktop opens it.",
                                   vbOK);
    ShowHelp(0);
    EXPECT_EQ(scriptedDialogs().last().title, QStringLiteral("Help Not Shown"));
}
