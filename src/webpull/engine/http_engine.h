// The request engine of the HTTP control: one HTTP/1.0 exchange per action.
// It parses URL, connects to the server or a proxy, writes the request line,
// the header lines and an optional body, reads the response as a status
// line, header lines and raw document blocks, raises the control's events
// while it does so, optionally writes the document to LocalFile, and judges
// the exchange. It runs synchronously and waits in the event loop, so the
// host's handlers run meanwhile and may abort with DoAction(Idle).
//
// "https://" runs TLS over the connected socket (tls_channel.h), with the
// certificate checked against the system's trust store and the host name.
#pragma once

#include "http_events.h"
#include "inline_string.h"
#include "line_reader.h"

#include <memory>

namespace morvel::webpull {

class TlsChannel;

enum : Status {
    ErrReadAttached = 6,
    ErrBadStatus = 20152,
    ErrNoServer = 20153,
    ErrBadScheme = 20154,
    ErrTls = 20155,
    ErrHeaderTooLong = 20156,
    ErrFileOpen = 20303,
};

enum class TAction : int {
    a_Idle = 0,
    a_GetDocument = 1,
    a_PostData = 2,
    a_GetHeader = 3,
    a_ResetHeaders = 4,
    a_PutData = 5,
};

class HTTPEngine : public LineReader {
public:
    explicit HTTPEngine(HttpEventSink *sink);
    ~HTTPEngine() override;

    // Runs one action (0 to 5); 0 = success.
    Status DoAction(int action);
    // Stores text in URL and splits it into scheme, server, port and path.
    Status ParseURL(std::string_view text);
    // After every write of User or Password.
    Status UpdateAuthorization();
    void ResetHeaders();

    // The control's text properties, set and read by the property layer.
    InlineString URL, URLScheme, URLServer, URLPath, ProxyServer;
    InlineString PostData, ContentType, User, Password, Authorization, Accept, From, UserAgent, IfModifiedSince,
        Referer, Pragma, OtherHeaders, StatusLine, HTTPVersion, AttachedFile, LocalFile;
    std::uint16_t URLPort = 80;
    std::uint16_t ProxyPort = 80;

    // A response's status line and header lines: a longer line, or a longer
    // header in all, ends the exchange with ErrHeaderTooLong.
    static constexpr std::size_t HeaderLineLimit = 8192;
    static constexpr std::size_t HeaderBlockLimit = 65536;

    std::uint32_t BytesTransferred() const { return bytesTransferred_; }
    int Phase() const { return phase_; }

    // Socket hooks.
    Status InitSocket() override;
    void Connected(Status code) override;
    void Disconnected(Status code) override;
    Status DataIn(const char *bytes, std::uint16_t length, bool eolFound) override;
    Status OnSendProgress(std::uint32_t bytesSoFar) override;

    // The trust store for "https://"; empty = the system's. Tests point it
    // at their own CA file.
    static void setTrustFile(const std::string &path);

protected:
    int RawRecv(char *buffer, int length) override;
    int RawSend(const char *bytes, int length, int flags) override;
    // Every block of the request goes out through here.
    virtual Status sendBlock(std::string_view bytes);

private:
    Status simpleRequest(const char *method);
    Status bodyRequest(const char *method);
    Status requestHead(const char *method);
    Status sendFile(std::uint64_t size);
    Status sendHeader(std::string_view name, const InlineString &value);
    Status waitForEnd();
    Status statusCheck(bool atEnd);
    Status startTls();
    void headerLine(const char *bytes, std::uint16_t length);
    Status refuseHeader(const char *text);
    Status bodyStarts();
    Status bodyBlock(const char *bytes, std::uint16_t length);
    void closeLocalFile();
    bool otherHeadersHaveHost() const;

    HttpEventSink *sink_;
    InlineString headerLine_;
    std::uint8_t phase_ = 0;
    std::uint32_t bytesTransferred_ = 0;
    std::size_t headerBytes_ = 0; // status line and header so far
    std::size_t lineBytes_ = 0;   // the current line so far
    bool inLongLine_ = false;     // the last piece of a line had no line end
    const char *refusal_ = nullptr; // why the response was refused, if it was
    bool statusLineWhole_ = false;  // the status line came with its line end
    std::int64_t expectedLength_ = -1; // the response's Content-Length, if any
    int localFile_ = -1;
    bool uploading_ = false;
    bool noBody_ = false;  // HEAD: a Content-Length names no body
    bool aborted_ = false; // DoAction(Idle) during the exchange
    std::unique_ptr<TlsChannel> tls_;
    std::string tlsError_;
    char chunk_[2048] = {};
    char lengthLine_[64] = {};
};

} // namespace morvel::webpull
