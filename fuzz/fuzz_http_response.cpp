// Fuzzes the HTTP engine's response handling: the bytes are cut into lines
// as the socket's receive buffer cuts them (CR LF, CR or LF; raw blocks once
// the headers end), in receives of sizes taken from the first byte, and fed
// to the engine's line hook: status line, header lines, document blocks.
#include "http_engine.h"
#include "receive_buffer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

using namespace morvel::webpull;

struct Sink final : HttpEventSink {
    morvel::msgwin::HWND MessageWindow() const override { return nullptr; }
    void FireError(std::int16_t, const std::string &) override {}
    void FireConnected(std::int16_t, const std::string &) override {}
    void FireDisconnected(std::int16_t, const std::string &) override {}
    void FireReadyToSend() override {}
    bool FireDataIn(const char *, std::size_t, bool) override { return true; }
    void FireHeader(const std::u16string &field, const std::u16string &value) override
    {
        // Both come out of one header line.
        if (field.size() + value.size() > 2048)
            __builtin_trap();
    }
    void FireStartTransfer() override {}
    bool FireTransfer(std::uint32_t total, const std::u16string &text) override
    {
        if (total < text.size())
            __builtin_trap();
        body += text.size();
        if (body != total)
            __builtin_trap();
        return true;
    }
    void FireEndTransfer() override {}
    std::uint64_t body = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const std::size_t piece = data[0] % 64 + 1;
    ++data;
    --size;

    Sink sink;
    HTTPEngine engine(&sink);
    ReceiveBuffer buffer;
    buffer.Allocate();
    buffer.SetEOL("\r\n", 2);
    buffer.SetEOLAsSet(true);
    std::size_t at = 0;
    auto deliver = [&](const char *line, std::uint16_t length, bool eol) {
        engine.DataIn(line, length, eol);
        if (engine.Phase() == 2 && !buffer.EOL().empty())
            buffer.SetEOL(nullptr, 0);
    };
    while (at < size) {
        const char *line;
        std::uint16_t length;
        while (buffer.NextLine(line, length))
            deliver(line, length, true);
        std::uint16_t space = 0;
        char *free = buffer.FreeSpace(space);
        if (space == 0) {
            buffer.TakeAll(line, length);
            deliver(line, length, false);
            continue;
        }
        const std::size_t n = std::min({piece, std::size_t(space), size - at});
        std::memcpy(free, data + at, n);
        buffer.Added(std::uint16_t(n));
        at += n;
    }
    const char *line;
    std::uint16_t length;
    while (buffer.NextLine(line, length))
        deliver(line, length, true);
    buffer.TakeAll(line, length);
    if (length)
        deliver(line, length, false);
    return 0;
}
