// Line cutting in the receive buffer: the three modes, the carry over a
// split line end, and that how the data is split never changes the lines.
#include "receive_buffer.h"

#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

using namespace morvel::webpull;

namespace {

struct Mode {
    std::string eol;
    bool asSet;
};

// Feeds the pieces one receive at a time and collects the complete lines.
std::vector<std::string> cut(const Mode &mode, const std::vector<std::string> &pieces, std::string *rest = nullptr)
{
    ReceiveBuffer buffer;
    EXPECT_TRUE(buffer.Allocate());
    buffer.SetEOL(mode.eol.data(), std::uint16_t(mode.eol.size()));
    buffer.SetEOLAsSet(mode.asSet);
    std::vector<std::string> lines;
    const char *line;
    std::uint16_t length;
    for (const std::string &piece : pieces) {
        std::uint16_t space;
        char *free = buffer.FreeSpace(space);
        EXPECT_GE(space, piece.size());
        std::memcpy(free, piece.data(), piece.size());
        buffer.Added(std::uint16_t(piece.size()));
        while (buffer.NextLine(line, length))
            lines.emplace_back(line, length);
    }
    if (rest) {
        buffer.TakeAll(line, length);
        rest->assign(line, length);
    }
    return lines;
}

using Lines = std::vector<std::string>;

} // namespace

TEST(ReceiveBuffer, CutsLinesInEachMode)
{
    struct Case {
        Mode mode;
        std::vector<std::string> pieces;
        Lines lines;
        std::string rest;
    };
    const Mode set{"\r\n", true}, sequence{"\r\n", false}, binary{"", false};
    const Case cases[] = {
        // CR LF, a lone CR and a lone LF each end one line.
        {set, {"a\r\nb\rc\nd"}, {"a", "b", "c"}, "d"},
        // The byte after a lone CR begins the next line.
        {set, {"a\rbc\r\n"}, {"a", "bc"}, ""},
        // LF CR and CR CR are two line ends: the empty line between counts.
        {set, {"a\n\rb\r\r\nc\r\n"}, {"a", "", "b", "", "c"}, ""},
        // A CR at the end of one receive and the LF at the start of the next.
        {set, {"abc\r", "\ndef\r\n"}, {"abc", "def"}, ""},
        // After a complete CR LF the empty line that ends the headers stays.
        {set, {"HTTP/1.0 200 OK\r\n", "\r\nbody"}, {"HTTP/1.0 200 OK", ""}, "body"},
        // A carried CR followed by a CR is a new line end.
        {set, {"a\r", "\r\nb\n"}, {"a", "", "b"}, ""},
        // Sequence mode: only the whole string ends a line.
        {sequence, {"a\nb\r\nc\r", "\nd"}, {"a\nb", "c"}, "d"},
        {sequence, {"\r"}, {}, "\r"},
        // Binary: whatever is buffered is one line.
        {binary, {"a\r\nb", "c"}, {"a\r\nb", "c"}, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pieces.front());
        std::string rest;
        EXPECT_EQ(cut(c.mode, c.pieces, &rest), c.lines);
        EXPECT_EQ(rest, c.rest);
    }
}

TEST(ReceiveBuffer, HowTheDataIsSplitNeverChangesTheLines)
{
    const std::string response =
        "HTTP/1.0 200 OK\r\nServer: x\r\nContent-Type: text/plain\r\n\r\nline one\nline two\r\rthree\r\n\r\nend\r\n";
    for (const Mode &mode : {Mode{"\r\n", true}, Mode{"\r\n", false}}) {
        const Lines whole = cut(mode, {response});
        // One byte per receive.
        std::vector<std::string> bytes;
        for (char ch : response)
            bytes.emplace_back(1, ch);
        EXPECT_EQ(cut(mode, bytes), whole);
        // Every split into two, and random splits into many.
        for (std::size_t at = 1; at < response.size(); ++at)
            EXPECT_EQ(cut(mode, {response.substr(0, at), response.substr(at)}), whole) << at;
        std::mt19937 random(7);
        for (int round = 0; round < 200; ++round) {
            std::vector<std::string> pieces;
            for (std::size_t at = 0; at < response.size();) {
                std::size_t n = 1 + random() % 9;
                pieces.push_back(response.substr(at, n));
                at += n;
            }
            EXPECT_EQ(cut(mode, pieces), whole);
        }
    }
}

TEST(ReceiveBuffer, AFullBufferWithoutALineEndHasNoFreeSpace)
{
    ReceiveBuffer buffer;
    ASSERT_TRUE(buffer.Allocate());
    buffer.SetEOL("\r\n", 2);
    buffer.SetEOLAsSet(true);
    std::uint16_t space;
    char *free = buffer.FreeSpace(space);
    ASSERT_EQ(space, 2048);
    std::memset(free, 'x', 2000);
    std::memcpy(free + 2000, "\r\n", 2);
    std::memset(free + 2002, 'y', 46);
    buffer.Added(2048);
    const char *line;
    std::uint16_t length;
    ASSERT_TRUE(buffer.NextLine(line, length));
    EXPECT_EQ(length, 2000);
    EXPECT_FALSE(buffer.NextLine(line, length));
    // The rest moved to the front; the space behind it is free.
    free = buffer.FreeSpace(space);
    EXPECT_EQ(space, 2048 - 46);
    std::memset(free, 'y', space);
    buffer.Added(space);
    EXPECT_FALSE(buffer.NextLine(line, length));
    buffer.FreeSpace(space);
    EXPECT_EQ(space, 0);
}
