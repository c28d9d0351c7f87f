// The request side of the engine: actions, the request head and body, the
// wait for the server's close and the status check.
#include "http_engine.h"

#include "msg_window.h"
#include "tls_channel.h"

#include <cstring>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace morvel::webpull {

namespace {
std::string &trustFile()
{
    static std::string path;
    return path;
}
} // namespace

void HTTPEngine::setTrustFile(const std::string &path)
{
    trustFile() = path;
}

HTTPEngine::HTTPEngine(HttpEventSink *sink) : LineReader(sink), sink_(sink)
{
    UserAgent = "Ostrin's HTTP Control";
    HTTPVersion = "HTTP/1.0";
}

HTTPEngine::~HTTPEngine()
{
    closeLocalFile();
}

Status HTTPEngine::InitSocket()
{
    phase_ = 0;
    bytesTransferred_ = 0;
    return LineReader::InitSocket();
}

Status HTTPEngine::DoAction(int action)
{
    message_ = nullptr;
    StatusLine.clear();
    switch (TAction(action)) {
    case TAction::a_Idle: {
        Life alive = life();
        aborted_ = true;
        Interrupt();
        if (*alive)
            CloseSocket(0);
        return 0;
    }
    case TAction::a_GetDocument: return simpleRequest("GET");
    case TAction::a_PostData: return bodyRequest("POST");
    case TAction::a_GetHeader: return simpleRequest("HEAD");
    case TAction::a_ResetHeaders: ResetHeaders(); return 0;
    case TAction::a_PutData: return bodyRequest("PUT");
    }
    return 0;
}

Status HTTPEngine::sendBlock(std::string_view bytes)
{
    return SendAll(bytes.data(), bytes.size());
}

Status HTTPEngine::sendHeader(std::string_view name, const InlineString &value)
{
    if (value.empty())
        return 0;
    Status code = sendBlock(name);
    if (!code)
        code = sendBlock(value.view());
    if (!code)
        code = sendBlock("\r\n");
    return code;
}

bool HTTPEngine::otherHeadersHaveHost() const
{
    std::string_view rest = OtherHeaders.view();
    while (!rest.empty()) {
        if (rest.size() >= 5 && strncasecmp(rest.data(), "Host:", 5) == 0)
            return true;
        auto end = rest.find('\n');
        if (end == std::string_view::npos)
            break;
        rest.remove_prefix(end + 1);
    }
    return false;
}

Status HTTPEngine::requestHead(const char *method)
{
    phase_ = 0;
    bytesTransferred_ = 0;
    headerBytes_ = 0;
    lineBytes_ = 0;
    inLongLine_ = false;
    refusal_ = nullptr;
    statusLineWhole_ = false;
    expectedLength_ = -1;
    StartExchangeClock();
    aborted_ = false;
    noBody_ = std::strcmp(method, "HEAD") == 0;
    // A response is judged by its own status line, never by the last one.
    line_[0] = '\0';
    SetEOL("\r\n", 2);
    SetEOLAsSet(true);
    if (URLServer.empty()) {
        message_ = "No server specified in URL";
        return ErrNoServer;
    }
    const bool proxy = !ProxyServer.empty();
    bool secure = false;
    if (!proxy) {
        secure = URLScheme == "https";
        if (!secure && !(URLScheme == "http")) {
            message_ = "Specified URLScheme is invalid.";
            return ErrBadScheme;
        }
    }
    if (socket_ == winsock::INVALID_SOCKET) {
        tls_.reset();
        Status code = SetRemoteHost(proxy ? ProxyServer.data() : URLServer.data());
        if (!code)
            code = SetRemotePort(proxy ? ProxyPort : URLPort);
        if (code)
            return code;
    }
    Status code = ConnectAndWait();
    if (code)
        return code;
    if (secure && !tls_) {
        code = startTls();
        if (code)
            return code;
    }

    std::string line = std::string(method) + ' ';
    if (proxy) {
        line += URLScheme.view();
        line += "://";
        line += URLServer.view();
        if (URLPort != 80)
            line += ':' + std::to_string(URLPort);
    }
    line += URLPath.view();
    line += ' ';
    line += HTTPVersion.view();
    line += "\r\n";
    code = sendBlock(line);
    if (!code && !otherHeadersHaveHost()) {
        // One server may hold several sites: name the one meant. The port
        // is left out when it is the scheme's own.
        std::string host(URLServer.view());
        if (URLPort != (secure ? 443 : 80))
            host += ':' + std::to_string(URLPort);
        code = sendHeader("Host: ", InlineString(host));
    }
    const std::pair<const char *, const InlineString *> headers[] = {
        {"Authorization: ", &Authorization}, {"Accept: ", &Accept}, {"From: ", &From},
        {"User-Agent: ", &UserAgent}, {"If-Modified-Since: ", &IfModifiedSince}, {"Referer: ", &Referer},
        {"Pragma: ", &Pragma},
    };
    for (const auto &[name, value] : headers) {
        if (code)
            return code;
        code = sendHeader(name, *value);
    }
    if (!code && !OtherHeaders.empty())
        code = sendBlock(OtherHeaders.view());
    return code;
}

Status HTTPEngine::simpleRequest(const char *method)
{
    Status code = requestHead(method);
    if (!code)
        code = sendBlock("\r\n");
    if (code)
        return code;
    SetAcceptData(true);
    return waitForEnd();
}

Status HTTPEngine::bodyRequest(const char *method)
{
    std::uint64_t total = PostData.size();
    Status code = requestHead(method);
    if (!code)
        code = sendHeader("Content-Type: ", ContentType);
    if (code)
        return code;
    std::uint64_t fileSize = 0;
    if (!AttachedFile.empty()) {
        int fd = ::open(AttachedFile.data(), O_RDONLY | O_CLOEXEC);
        struct stat st {};
        if (fd < 0 || ::fstat(fd, &st) != 0) {
            if (fd >= 0)
                ::close(fd);
            message_ = "Can't open attached file for reading.";
            return ErrFileOpen;
        }
        ::close(fd);
        fileSize = std::uint64_t(st.st_size);
        total += fileSize;
    }
    std::snprintf(lengthLine_, sizeof lengthLine_, "Content-Length: %lu\r\n\r\n", static_cast<unsigned long>(total));
    SetAcceptData(true);
    code = sendBlock(lengthLine_);
    if (!code && !PostData.empty())
        code = sendBlock(PostData.view());
    if (!code && !AttachedFile.empty())
        code = sendFile(fileSize);
    if (code)
        return code;
    return waitForEnd();
}

Status HTTPEngine::sendFile(std::uint64_t size)
{
    int fd = ::open(AttachedFile.data(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        message_ = "Can't open file for reading.";
        return ErrFileOpen;
    }
    Life alive = life();
    uploading_ = true;
    SetSendProgressForward(true);
    std::uint64_t count = 0;
    Status code = 0;
    while (count < size) {
        std::size_t want = size - count < sizeof chunk_ ? std::size_t(size - count) : sizeof chunk_;
        std::size_t got = 0;
        while (got < want) {
            ssize_t n = ::read(fd, chunk_ + got, want - got);
            if (n <= 0)
                break;
            got += std::size_t(n);
        }
        if (got != want) {
            code = ErrReadAttached;
            break;
        }
        code = sendBlock(std::string_view(chunk_, got));
        if (!*alive) {
            ::close(fd);
            return ErrInterrupted;
        }
        if (code)
            break;
        count += got;
        code = statusCheck(false);
        if (code)
            break;
    }
    ::close(fd);
    SetSendProgressForward(false);
    if (code != ErrInterrupted)
        uploading_ = false;
    return code;
}

Status HTTPEngine::OnSendProgress(std::uint32_t)
{
    return uploading_ ? statusCheck(false) : 0;
}

Status HTTPEngine::waitForEnd()
{
    Life alive = life();
    Status code = WaitForDisconnect();
    if (!*alive)
        return ErrInterrupted;
    // An abort while waiting for the close ends the exchange normally.
    if (code == ErrInterrupted && aborted_ && socket_ == winsock::INVALID_SOCKET)
        code = 0;
    if (refusal_ && code != ErrInterrupted) {
        // However the connection ended after it, a refused header fails.
        message_ = refusal_;
        code = ErrHeaderTooLong;
    }
    if (code) {
        // A response refused part-way (its header past the limits) leaves
        // the connection open: nothing more of it is read.
        if (socket_ != winsock::INVALID_SOCKET && code != ErrInterrupted) {
            tls_.reset();
            closeLocalFile();
            ResetSocket();
        }
        return code;
    }
    message_ = nullptr;
    return statusCheck(true);
}

Status HTTPEngine::statusCheck(bool atEnd)
{
    const char *received = line_;
    // A status line still coming when the host aborted (its piece handed
    // on by the close) is no answer yet, as no status line is.
    if (atEnd && aborted_ && !statusLineWhole_)
        received = "";
    if (received[0]) {
        StatusLine = received;
        const char *blank = std::strchr(received, ' ');
        if (!blank || blank[1] != '2') {
            message_ = blank ? blank + 1 : received;
            return ErrBadStatus;
        }
    } else if (atEnd && !aborted_) {
        // An abort by the host before any answer is no failure of the server.
        message_ = "Incomplete response.";
        return ErrBadStatus;
    }
    // A body cut short of its announced length is no whole page. An
    // answer to HEAD, a 204 and an abort by the host carry no such promise.
    if (atEnd && !aborted_ && !noBody_ && expectedLength_ >= 0 &&
        std::int64_t(bytesTransferred_) < expectedLength_ && std::strncmp(std::strchr(received, ' ') + 1, "204", 3) != 0) {
        message_ = "Incomplete response.";
        return ErrBadStatus;
    }
    return 0;
}

Status HTTPEngine::startTls()
{
    Life alive = life();
    msgwin::HWND hwnd = Window();
    // The handshake reads the socket itself: no delivery meanwhile.
    acceptData_ = false;
    tls_ = std::make_unique<TlsChannel>([this](char *b, int n) { return cwsock::RawRecv(b, n); },
                                        [this](const char *b, int n) { return cwsock::RawSend(b, n, 0); });
    const auto deadline = Deadline(std::chrono::steady_clock::now() + Seconds(30));
    const std::uint64_t since = InterruptsSoFar();
    bool gone = false;
    auto wait = [&](int ms) {
        if (!msgwin::HasMessage()) {
            msgwin::WaitMessage(ms);
            if (msgwin::EventLoopsEnded() || InterruptedSince(since)) {
                gone = true; // the program is ending, or an interrupt came
                return false;
            }
        }
        while (*alive && msgwin::HasMessage()) {
            if (!PumpOneMessage(hwnd, since)) {
                gone = true;
                return false;
            }
        }
        if (!*alive || socket_ == winsock::INVALID_SOCKET) {
            gone = !*alive;
            return false;
        }
        return std::chrono::steady_clock::now() < deadline;
    };
    bool ok = tls_->handshake(std::string(URLServer.view()), trustFile(), wait);
    if (!*alive || gone)
        return ErrInterrupted;
    if (ok) {
        acceptData_ = true;
        return 0;
    }
    tlsError_ = tls_->errorText();
    tls_.reset();
    // What a refused server sent, still unread on the socket, is no answer:
    // delivery stays off, so the close hands none of it up as a response.
    SetConnected(false);
    if (!*alive)
        return ErrInterrupted;
    message_ = tlsError_.c_str();
    return ErrTls;
}

int HTTPEngine::RawRecv(char *buffer, int length)
{
    if (tls_ && tls_->established())
        return tls_->read(buffer, length);
    return cwsock::RawRecv(buffer, length);
}

int HTTPEngine::RawSend(const char *bytes, int length, int flags)
{
    if (tls_ && tls_->established())
        return tls_->write(bytes, length);
    return cwsock::RawSend(bytes, length, flags);
}

} // namespace morvel::webpull
