// The response side of the engine: received lines by phase (status line,
// header lines, raw document blocks), LocalFile, and the connection events.
#include "http_engine.h"

#include <cerrno>
#include "tls_channel.h"

#include <charconv>
#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

namespace morvel::webpull {

Status HTTPEngine::DataIn(const char *bytes, std::uint16_t length, bool eolFound)
{
    if (phase_ < 2) {
        // The status line and the header: a line longer than the receive
        // buffer comes in pieces; the first piece stands for the line and
        // the rest is passed over, up to the limits, past which the
        // response is refused.
        const bool continued = inLongLine_;
        headerBytes_ += length;
        lineBytes_ = continued ? lineBytes_ + length : length;
        inLongLine_ = !eolFound;
        if (lineBytes_ > HeaderLineLimit)
            return refuseHeader("Response header line too long.");
        if (headerBytes_ > HeaderBlockLimit)
            return refuseHeader("Response header too long.");
        if (continued)
            return 0;
    }
    switch (phase_) {
    case 0:
        phase_ = 1;
        bytesTransferred_ = 0;
        statusLineWhole_ = eolFound;
        return LineReader::DataIn(bytes, length, eolFound);
    case 1:
        if (length > 0) {
            headerLine(bytes, length);
            return 0;
        }
        return bodyStarts();
    default:
        return bodyBlock(bytes, length);
    }
}

Status HTTPEngine::refuseHeader(const char *text)
{
    // Nothing more is handed on; the wait for the close ends with the code.
    message_ = refusal_ = text;
    pending_ = ErrHeaderTooLong;
    acceptData_ = false;
    return ErrHeaderTooLong;
}

void HTTPEngine::headerLine(const char *bytes, std::uint16_t length)
{
    headerLine_.assign(std::string_view(bytes, length));
    std::string_view line = headerLine_.view();
    std::string_view name, value;
    if (static_cast<signed char>(line[0]) <= 32) {
        // A continuation line: no name, the rest is the value.
        value = line.substr(1);
    } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
        name = line.substr(0, colon);
        value = line.substr(colon + 1);
        if (!value.empty() && value[0] == ' ')
            value.remove_prefix(1);
    } else {
        name = line;
    }
    if (name.size() == 14 && strncasecmp(name.data(), "Content-Length", 14) == 0) {
        std::int64_t n = -1;
        auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
        expectedLength_ = ec == std::errc() && end == value.data() + value.size() && n >= 0 ? n : -1;
    }
    sink_->FireHeader(InlineString::toWide(name), InlineString::toWide(value));
}

Status HTTPEngine::bodyStarts()
{
    phase_ = 2;
    SetEOL(nullptr, 0);
    if (!LocalFile.empty()) {
        closeLocalFile();
        localFile_ = ::open(LocalFile.data(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (localFile_ < 0) {
            message_ = "Can't open local file for writing.";
            return ErrFileOpen;
        }
    }
    sink_->FireStartTransfer();
    return 0;
}

Status HTTPEngine::bodyBlock(const char *bytes, std::uint16_t length)
{
    bytesTransferred_ += length;
    if (localFile_ >= 0) {
        std::size_t done = 0;
        while (done < length) {
            ssize_t n = ::write(localFile_, bytes + done, length - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += std::size_t(n);
        }
        if (done < length) {
            closeLocalFile();
            Life alive = life();
            Error(7, "Error writing to LocalFile");
            if (!*alive)
                return ErrInterrupted;
        }
    }
    std::u16string text = InlineString::toWide(std::string_view(bytes, length));
    Life alive = life();
    if (!sink_->FireTransfer(bytesTransferred_, text)) {
        if (*alive)
            Error(7, "Out of memory while trying to fire Transfer.");
        return ErrOutOfMemory;
    }
    return 0;
}

void HTTPEngine::closeLocalFile()
{
    if (localFile_ >= 0) {
        ::close(localFile_);
        localFile_ = -1;
    }
}

void HTTPEngine::Connected(Status code)
{
    LineReader::Connected(code);
    cwsock::Connected(code);
}

void HTTPEngine::Disconnected(Status code)
{
    LineReader::Disconnected(code);
    closeLocalFile();
    tls_.reset();
    Life alive = life();
    sink_->FireEndTransfer();
    if (*alive)
        cwsock::Disconnected(code);
}

} // namespace morvel::webpull
