// The socket's receive buffer and its line cutting. One fixed block (2,048
// bytes by default, never grown); lines are handed out as pointers into it,
// valid until the next receive.
//
// Three ways to cut lines:
//   binary (no line end set): whatever is buffered is one line;
//   sequence: a line ends at the whole line-end string;
//   set: a line ends at any byte of the line-end string, and the run of
//        line-end bytes that follows in the string's order is taken with it
//        (with CR LF: CR LF, a lone CR or a lone LF end one line).
//
// The two edges of the set mode, as decided here:
//   - a byte that does not continue the line-end string is not taken with
//     the run: after a lone CR the next line starts at the byte after it;
//   - the carry flag is set only when the run stopped short at the end of
//     the buffered data (a CR waiting for its LF). The next data then goes
//     on with the run from where it stopped, so a line end split over two
//     receives still ends one line, while an empty line that arrives after
//     a complete CR LF (the end of the headers) is still delivered.
#pragma once

#include <cstdint>
#include <string>

namespace morvel::webpull {

class ReceiveBuffer {
public:
    ReceiveBuffer() = default;
    ~ReceiveBuffer();
    ReceiveBuffer(const ReceiveBuffer &) = delete;
    ReceiveBuffer &operator=(const ReceiveBuffer &) = delete;

    // False when the block cannot be had; the buffer then has size 0.
    bool Allocate(std::uint16_t size = 2048);
    void Release();
    // Drops the unread data and the carry.
    void Empty();

    // The line end; length 0 is the binary mode. False out of memory.
    bool SetEOL(const char *bytes, std::uint16_t length);
    void SetEOLAsSet(bool asSet) { m_eolAsSet = asSet; }
    bool EOLAsSet() const { return m_eolAsSet; }
    const std::string &EOL() const { return m_eol; }
    bool Carry() const { return m_carry; }

    // The next complete line (without its line end), taken from the buffer.
    bool NextLine(const char *&line, std::uint16_t &length);
    // Everything unread, taken from the buffer.
    void TakeAll(const char *&data, std::uint16_t &length);
    // The free space behind the unread data, moved to the front first.
    char *FreeSpace(std::uint16_t &length);
    void Added(std::uint16_t count);

    std::uint16_t Size() const { return m_lenBuffer; }
    std::uint16_t DataLength() const { return m_lenData; }

private:
    void consume(std::uint16_t count);
    void compact();
    bool nextInSet(const char *&line, std::uint16_t &length);
    bool nextInSequence(const char *&line, std::uint16_t &length);

    char *m_lpBuffer = nullptr;    // m_lenBuffer + 1 bytes
    std::uint16_t m_lenBuffer = 0;
    std::uint16_t m_readPos = 0;   // first unread byte
    std::uint16_t m_lenData = 0;   // unread bytes
    std::string m_eol;
    bool m_eolAsSet = false;
    bool m_carry = false;
    std::uint16_t m_carryPos = 0;  // where in the line end the run stopped
};

} // namespace morvel::webpull
