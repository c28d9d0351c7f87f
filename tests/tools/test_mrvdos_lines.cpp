// The worker's pure rules: the argument string, DOS word splitting,
// redirection, batch lines and the PGP passphrase.
#include "dos_line.h"

#include <gtest/gtest.h>

using namespace mrvdos;

namespace {
std::vector<std::string> texts(const std::vector<Word> &words)
{
    std::vector<std::string> out;
    for (const Word &w : words)
        out.push_back(w.text);
    return out;
}
} // namespace

TEST(MrvdosLines, ParsesTheArgumentString)
{
    // The mode is the first character and the tag the next eight, so "K3Q8ZP0A" is split off and
    // rest keeps its spaces exactly as given.
    const auto job = parseJob("DK3Q8ZP0Azapfile /3 /w/A.TMP");
    ASSERT_TRUE(job);
    EXPECT_EQ(job->mode, 'D');
    EXPECT_EQ(job->tag, "K3Q8ZP0A");
    EXPECT_EQ(job->rest, "zapfile /3 /w/A.TMP");
    // A lowercase mode with an eight-character tag and nothing after it still parses.
    EXPECT_TRUE(parseJob("nABCDEFGH"));
    // Each of these fails: an empty string, a tag shorter than eight characters, the unknown mode
    // X, and tags holding dots, a slash or a space.
    for (const char *bad : {"", "DABC", "XK3Q8ZP0Acmd", "D../../xyzcmd", "DK3Q8/P0Acmd", "DK3Q8 P0Acmd"})
        EXPECT_FALSE(parseJob(bad)) << bad;
}

TEST(MrvdosLines, SplitsAsADosCommandLine)
{
    struct Case {
        const char *line;
        std::vector<std::string> words;
    };
    // Quotes group text and vanish where they stand, so a"b c"d becomes one word "ab cd". A pair
    // of quotes with nothing between gives an empty word, and a doubled quote inside quotes gives
    // one quote. An unclosed quote runs to the end of the line, and shell characters stay plain
    // text.
    const Case cases[] = {
        {"zapfile /3 /w/A.TMP", {"zapfile", "/3", "/w/A.TMP"}},
        {"  a \t b  ", {"a", "b"}},
        {"pgp -z\"a b\" f", {"pgp", "-za b", "f"}},
        {"x \"/t/a b; touch X $(touch Y) -rf\"", {"x", "/t/a b; touch X $(touch Y) -rf"}},
        {"x \"\" y", {"x", "", "y"}},
        {"x \"say \"\"hi\"\"\"", {"x", "say \"hi\""}},
        {"x \"open to end", {"x", "open to end"}},
        {"a\"b c\"d", {"ab cd"}},
        {"", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(texts(splitDosLine(c.line)), c.words) << c.line;
}

TEST(MrvdosLines, TakesOutputRedirection)
{
    struct Case {
        const char *line;
        std::vector<std::string> argv;
        std::string file;
        bool append;
    };
    // Here > and >> work with or without a space before the file, and only >> sets append. A
    // quoted ">" stays an argument, and a quoted target keeps its space.
    const Case cases[] = {
        {"pgp +verbose=1 -kv > /w/KeyRing.tmp", {"pgp", "+verbose=1", "-kv"}, "/w/KeyRing.tmp", false},
        {"pgp -kv ring >> /w/K.tmp", {"pgp", "-kv", "ring"}, "/w/K.tmp", true},
        {"p >/w/o", {"p"}, "/w/o", false},
        {"p \">\" \"a>b\"", {"p", ">", "a>b"}, "", false},
        {"p > \"/w/a b\"", {"p"}, "/w/a b", false},
    };
    for (const Case &c : cases) {
        // The success cases pass no error sink.
        const auto command = takeRedirection(splitDosLine(c.line), nullptr);
        ASSERT_TRUE(command) << c.line;
        EXPECT_EQ(command->argv, c.argv) << c.line;
        EXPECT_EQ(command->outputFile, c.file) << c.line;
        EXPECT_EQ(command->append, c.append) << c.line;
    }
    std::string error;
    // A > with no file after it, or two redirections, gives no command. The message is checked
    // only for the first, since error is reused and not cleared.
    EXPECT_FALSE(takeRedirection(splitDosLine("p >"), &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(takeRedirection(splitDosLine("p > a > b"), &error));
}

TEST(MrvdosLines, ReadsBatchLines)
{
    // Echo off and REM lines, in any case and with or without a leading @, yield Nothing, as does
    // a line of blanks.
    EXPECT_EQ(parseBatchLine("@echo off").kind, BatchLine::Nothing);
    EXPECT_EQ(parseBatchLine("ECHO OFF").kind, BatchLine::Nothing);
    EXPECT_EQ(parseBatchLine("REM Morvel Temporary File - Delete at will").kind, BatchLine::Nothing);
    EXPECT_EQ(parseBatchLine("@rem x").kind, BatchLine::Nothing);
    EXPECT_EQ(parseBatchLine("   ").kind, BatchLine::Nothing);

    // For an if-exist line, file is the word after EXIST with its quotes removed, and words holds
    // the command that follows it.
    BatchLine line = parseBatchLine("if exist /B/TEST.BK zapfile /3 /B/TEST.BK");
    EXPECT_EQ(line.kind, BatchLine::IfExist);
    EXPECT_EQ(line.file, "/B/TEST.BK");
    EXPECT_EQ(texts(line.words), (std::vector<std::string>{"zapfile", "/3", "/B/TEST.BK"}));

    line = parseBatchLine("IF NOT EXIST \"/b/a b\" del \"/b/a b\"");
    EXPECT_EQ(line.kind, BatchLine::IfNotExist);
    EXPECT_EQ(line.file, "/b/a b");
    EXPECT_EQ(texts(line.words), (std::vector<std::string>{"del", "/b/a b"}));

    // A leading @ is dropped from a plain command line.
    line = parseBatchLine("@zapfile /3 x");
    EXPECT_EQ(line.kind, BatchLine::Run);
    EXPECT_EQ(texts(line.words), (std::vector<std::string>{"zapfile", "/3", "x"}));
    // A quoted "rem" is a program name, not a remark.
    EXPECT_EQ(parseBatchLine("\"rem\" x").kind, BatchLine::Run);
}

TEST(MrvdosLines, TakesThePassphraseOutOfPgpArguments)
{
    struct Case {
        std::vector<std::string> argv;
        std::vector<std::string> left;
        std::optional<std::string> pass;
    };
    // A -z glued to its text takes the rest of that word, while a bare -z takes the next word;
    // either way, what was taken is removed. A -z at the end gives an empty passphrase, not
    // nullopt. Uppercase -Zx is not matched, and argv stays as it was.
    const Case cases[] = {
        {{"pgp", "+bat", "-za b", "/w/dec.pgp"}, {"pgp", "+bat", "/w/dec.pgp"}, "a b"},
        {{"pgp", "-z", "secret", "f"}, {"pgp", "f"}, "secret"},
        {{"pgp", "-z"}, {"pgp"}, ""},
        {{"pgp", "-kv", "ring"}, {"pgp", "-kv", "ring"}, std::nullopt},
        {{"pgp", "-Zx"}, {"pgp", "-Zx"}, std::nullopt},
    };
    for (const Case &c : cases) {
        std::vector<std::string> argv = c.argv;
        EXPECT_EQ(takePassphrase(argv), c.pass);
        EXPECT_EQ(argv, c.left);
    }
    // Only the last path part decides: PGP263 counts, while zapfile inside a pgp folder does not.
    EXPECT_TRUE(isPgpProgram("pgp"));
    EXPECT_TRUE(isPgpProgram("/opt/x/PGP263"));
    EXPECT_FALSE(isPgpProgram("zapfile"));
    EXPECT_FALSE(isPgpProgram("/pgp/zapfile"));
}
