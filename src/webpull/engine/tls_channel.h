// TLS over a connected, non-blocking socket of the socket library, with
// OpenSSL: the bytes go through the socket layer's own recv and send, so
// the socket's notifications and waits stay as they are. The peer's
// certificate must chain to a trusted CA (the system's store, or a file
// set for tests) and name the host.
#pragma once

#include <functional>
#include <string>

typedef struct ssl_st SSL;
typedef struct ssl_ctx_st SSL_CTX;

namespace morvel::webpull {

class TlsChannel {
public:
    // Both answer as recv and send do (-1 with the last error 10035 when
    // the socket would block).
    using Recv = std::function<int(char *, int)>;
    using Send = std::function<int(const char *, int)>;
    // Waits for the socket to be ready (at most ms); false ends the
    // handshake (interrupted, or time up).
    using Wait = std::function<bool(int ms)>;

    TlsChannel(Recv recv, Send send);
    ~TlsChannel();
    TlsChannel(const TlsChannel &) = delete;
    TlsChannel &operator=(const TlsChannel &) = delete;

    // Runs the handshake and checks the peer for host; false with
    // errorText() set when it fails.
    bool handshake(const std::string &host, const std::string &trustFile, const Wait &wait);
    const std::string &errorText() const { return error_; }
    bool established() const { return established_; }

    // As recv and send: bytes, 0 at the peer's close, -1 (would block or
    // failed, the last error set).
    int read(char *buffer, int length);
    int write(const char *bytes, int length);

    // For the BIO callbacks.
    static int bioWriteThunk(TlsChannel *self, const char *bytes, int length);
    static int bioReadThunk(TlsChannel *self, char *buffer, int length);

private:

    Recv recv_;
    Send send_;
    SSL_CTX *ctx_ = nullptr;
    SSL *ssl_ = nullptr;
    bool established_ = false;
    std::string error_;
};

} // namespace morvel::webpull
