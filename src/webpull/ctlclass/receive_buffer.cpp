// Line cutting in the socket's receive buffer.
#include "receive_buffer.h"

#include <cstring>
#include <new>

namespace morvel::webpull {

ReceiveBuffer::~ReceiveBuffer()
{
    Release();
}

bool ReceiveBuffer::Allocate(std::uint16_t size)
{
    Release();
    // One byte more than size; FreeSpace never offers more than size bytes, so the extra byte
    // always lies past the data.
    m_lpBuffer = new (std::nothrow) char[std::size_t(size) + 1];
    if (!m_lpBuffer)
        return false;
    m_lenBuffer = size;
    Empty();
    return true;
}

void ReceiveBuffer::Release()
{
    delete[] m_lpBuffer;
    m_lpBuffer = nullptr;
    m_lenBuffer = 0;
    m_readPos = m_lenData = 0;
}

void ReceiveBuffer::Empty()
{
    m_readPos = m_lenData = 0;
    m_carry = false;
    m_carryPos = 0;
}

bool ReceiveBuffer::SetEOL(const char *bytes, std::uint16_t length)
{
    try {
        // A null pointer gives an empty line end, which is the binary mode whatever length says.
        m_eol.assign(bytes ? bytes : "", bytes ? length : 0);
    } catch (const std::bad_alloc &) {
        return false;
    }
    // The carry position indexes the old line end, so it cannot go on with a new one.
    m_carry = false;
    return true;
}

void ReceiveBuffer::consume(std::uint16_t count)
{
    m_readPos += count;
    m_lenData -= count;
    // Reset when drained, so the next free space starts at the block's front.
    if (m_lenData == 0)
        m_readPos = 0;
}

void ReceiveBuffer::compact()
{
    if (m_readPos > 0 && m_lenData > 0)
        std::memmove(m_lpBuffer, m_lpBuffer + m_readPos, m_lenData);
    m_readPos = 0;
}

bool ReceiveBuffer::NextLine(const char *&line, std::uint16_t &length)
{
    if (m_lenData == 0) {
        m_readPos = 0;
        return false;
    }
    if (m_eol.empty()) {
        TakeAll(line, length);
        return true;
    }
    bool found = m_eolAsSet ? nextInSet(line, length) : nextInSequence(line, length);
    // The partial line moves to the front so the most room is free behind it for the rest.
    if (!found)
        compact();
    return found;
}

bool ReceiveBuffer::nextInSequence(const char *&line, std::uint16_t &length)
{
    const char *data = m_lpBuffer + m_readPos;
    // Data shorter than the line end cannot hold it.
    if (m_lenData < m_eol.size())
        return false;
    const void *at = memmem(data, m_lenData, m_eol.data(), m_eol.size());
    if (!at)
        return false;
    line = data;
    // The length leaves out the line end, but the line end is consumed with the line.
    length = std::uint16_t(static_cast<const char *>(at) - data);
    consume(std::uint16_t(length + m_eol.size()));
    return true;
}

bool ReceiveBuffer::nextInSet(const char *&line, std::uint16_t &length)
{
    const std::uint16_t eolLength = std::uint16_t(m_eol.size());
    // The rest of a run that the previous data ended in.
    if (m_carry) {
        // With "\r\n", data "ab\r" gave line "ab" and carry at 1; the next "\ncd\r\n" takes its
        // "\n" here, then "cd" is cut below.
        while (m_lenData > 0 && m_carryPos < eolLength && m_lpBuffer[m_readPos] == m_eol[m_carryPos]) {
            consume(1);
            ++m_carryPos;
        }
        if (m_lenData == 0 && m_carryPos < eolLength)
            return false; // the run may go on in the next data
        m_carry = false;
        // The run used up every byte, so no line remains.
        if (m_lenData == 0)
            return false;
    }
    const char *data = m_lpBuffer + m_readPos;
    for (std::uint16_t i = 0; i < m_lenData; ++i) {
        const void *inEol = std::memchr(m_eol.data(), data[i], eolLength);
        if (!inEol)
            continue;
        // The line-end index after the matched byte: a lone LF in "\r\n" matches index 1, gives 2,
        // and takes nothing more.
        std::uint16_t next = std::uint16_t(static_cast<const char *>(inEol) - m_eol.data() + 1);
        std::uint16_t taken = std::uint16_t(i + 1);
        while (next < eolLength && taken < m_lenData && data[taken] == m_eol[next]) {
            ++taken;
            ++next;
        }
        line = data;
        length = i;
        if (taken == m_lenData && next < eolLength) {
            m_carry = true;
            m_carryPos = next;
        }
        consume(taken);
        return true;
    }
    return false;
}

void ReceiveBuffer::TakeAll(const char *&data, std::uint16_t &length)
{
    data = m_lpBuffer + m_readPos;
    length = m_lenData;
    // Nothing unread is left, and the next FreeSpace or NextLine resets the read position.
    m_readPos += m_lenData;
    m_lenData = 0;
}

char *ReceiveBuffer::FreeSpace(std::uint16_t &length)
{
    if (!m_lpBuffer) {
        length = 0;
        return nullptr;
    }
    if (m_lenData == 0)
        m_readPos = 0;
    else if (m_readPos + m_lenData == m_lenBuffer)
        compact();
    // With a 2,048-byte block and 48 bytes at 2,000, the data is moved first and 2,000 is free;
    // with 50 bytes at 100 it stays and 1,898 is free.
    length = std::uint16_t(m_lenBuffer - m_readPos - m_lenData);
    return m_lpBuffer + m_readPos + m_lenData;
}

void ReceiveBuffer::Added(std::uint16_t count)
{
    // count must not exceed the length FreeSpace gave.
    m_lenData = std::uint16_t(m_lenData + count);
}

} // namespace morvel::webpull
