// The wipe program: its command line, and wiping real files.
#include "temp_folder.h"
#include "zap_args.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

using zapfile::parseZapArgs;

TEST(Zapfile, ReadsItsCommandLine)
{
    // A leading "/N" sets the pass count; the arguments after it are the files, kept in the order
    // given.
    auto args = parseZapArgs({"/3", "/w/A.TMP", "/w/B"}, nullptr);
    ASSERT_TRUE(args);
    EXPECT_EQ(args->passes, 3);
    EXPECT_EQ(args->files, (std::vector<std::string>{"/w/A.TMP", "/w/B"}));

    args = parseZapArgs({"/7", "f"}, nullptr);
    ASSERT_TRUE(args);
    EXPECT_EQ(args->passes, 7);
    // With no "/N" the pass count is 3.
    args = parseZapArgs({"f"}, nullptr);
    ASSERT_TRUE(args);
    EXPECT_EQ(args->passes, 3);
    // After the first file, or after "--", "/5" is a file in the root folder.
    args = parseZapArgs({"f", "/5"}, nullptr);
    ASSERT_TRUE(args);
    EXPECT_EQ(args->files, (std::vector<std::string>{"f", "/5"}));
    // "--" only ends the options and is not itself listed as a file.
    args = parseZapArgs({"--", "/5"}, nullptr);
    ASSERT_TRUE(args);
    EXPECT_EQ(args->files, (std::vector<std::string>{"/5"}));

    // The error string is passed in for the parser to fill; the test checks only that parsing
    // fails.
    std::string error;
    // Refused here: no arguments, a pass count with no file, and the counts 0 and 100, while 2, 3
    // and 7 are accepted.
    for (const std::vector<std::string> &bad : std::vector<std::vector<std::string>>{{}, {"/3"}, {"/0", "f"}, {"/100", "f"}})
        EXPECT_FALSE(parseZapArgs(bad, &error));
}

TEST(Zapfile, WipesFilesAndRefusesWhatIsNotAFile)
{
    morvel::test::TempFolder t;
    // The file name has a blank in it, so the wipe must handle such a path.
    const QString a = t.write("a b.TMP", QByteArray(100000, 'x'));
    const QString empty = t.write("empty", "");
    const QString folder = t.mkdir("folder");
    const QString target = t.write("target", "keep me");
    QFile::link(target, t.file("link"));
    const QString zap = QStringLiteral(MORVEL_PROGRAM_DIR "/zapfile");

    // Exit code 0 with both files gone; the empty file must be removed as well.
    EXPECT_EQ(QProcess::execute(zap, {"/2", a, empty}), 0);
    EXPECT_FALSE(QFile::exists(a));
    EXPECT_FALSE(QFile::exists(empty));
    // Nothing is left under another name either.
    EXPECT_EQ(QDir(t.path()).entryList(QDir::Files | QDir::System).size(), 2); // target, link

    EXPECT_NE(QProcess::execute(zap, {"/3", folder}), 0);
    EXPECT_TRUE(QDir(folder).exists());
    // The link is refused, not followed: its target keeps its text.
    EXPECT_NE(QProcess::execute(zap, {"/3", t.file("link")}), 0);
    EXPECT_EQ(t.read("target"), "keep me");
    // A missing path also gives a nonzero exit.
    EXPECT_NE(QProcess::execute(zap, {"/3", t.file("missing")}), 0);
}
