// TLS over the socket library's socket, through a BIO of our own.
#include "tls_channel.h"

#include "winsock.h"
#include "winsock_table.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <chrono>

namespace morvel::webpull {

namespace {

// This is read through the Winsock table: while its stubs are in place the error is
// WSANOTINITIALISED, so a failed call is treated as final rather than retried.
int wouldBlock()
{
    return Winsock().WSAGetLastError() == winsock::WSAEWOULDBLOCK;
}

int channelWrite(BIO *bio, const char *bytes, int length)
{
    // Retry flags are cleared on every call so OpenSSL never sees one left over from an earlier
    // would-block; a negative result with WSAEWOULDBLOCK sets the write retry, which SSL_connect
    // and SSL_write report as SSL_ERROR_WANT_WRITE.
    BIO_clear_retry_flags(bio);
    auto *self = static_cast<TlsChannel *>(BIO_get_data(bio));
    int n = TlsChannel::bioWriteThunk(self, bytes, length);
    if (n < 0 && wouldBlock())
        BIO_set_retry_write(bio);
    return n;
}

int channelRead(BIO *bio, char *buffer, int length)
{
    BIO_clear_retry_flags(bio);
    auto *self = static_cast<TlsChannel *>(BIO_get_data(bio));
    int n = TlsChannel::bioReadThunk(self, buffer, length);
    if (n < 0 && wouldBlock())
        BIO_set_retry_read(bio);
    return n;
}

long channelCtrl(BIO *, int cmd, long, void *)
{
    // Only a flush is answered as done; every other control request gets 0.
    return cmd == BIO_CTRL_FLUSH ? 1 : 0;
}

BIO_METHOD *channelMethod()
{
    // The method is built once per process and shared by every channel; each BIO finds its channel
    // through BIO_set_data.
    static BIO_METHOD *method = [] {
        BIO_METHOD *m = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "morvel socket");
        BIO_meth_set_write(m, channelWrite);
        BIO_meth_set_read(m, channelRead);
        BIO_meth_set_ctrl(m, channelCtrl);
        return m;
    }();
    return method;
}

std::string openSslText()
{
    // Takes the oldest queued error and drops the rest, so the next handshake starts with an empty
    // queue; an empty result means none was queued.
    unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0)
        return {};
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    return text;
}

} // namespace

// Static members let the file-local BIO callbacks reach the private send_ and recv_ callables.
int TlsChannel::bioWriteThunk(TlsChannel *self, const char *bytes, int length)
{
    return self->send_(bytes, length);
}

int TlsChannel::bioReadThunk(TlsChannel *self, char *buffer, int length)
{
    return self->recv_(buffer, length);
}

TlsChannel::TlsChannel(Recv recv, Send send) : recv_(std::move(recv)), send_(std::move(send))
{
}

TlsChannel::~TlsChannel()
{
    // SSL_free also frees the BIO handed over by SSL_set_bio.
    if (ssl_)
        SSL_free(ssl_);
    if (ctx_)
        SSL_CTX_free(ctx_);
}

bool TlsChannel::handshake(const std::string &host, const std::string &trustFile, const Wait &wait)
{
    ERR_clear_error();
    ctx_ = SSL_CTX_new(TLS_client_method());
    if (!ctx_) {
        error_ = "TLS could not be set up.";
        return false;
    }
    SSL_CTX_set_min_proto_version(ctx_, TLS1_2_VERSION);
    SSL_CTX_set_verify(ctx_, SSL_VERIFY_PEER, nullptr);
    // With this mode, a retried SSL_write may pass the same bytes at another address.
    SSL_CTX_set_mode(ctx_, SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    bool trusted = trustFile.empty() ? SSL_CTX_set_default_verify_paths(ctx_) == 1
                                     : SSL_CTX_load_verify_locations(ctx_, trustFile.c_str(), nullptr) == 1;
    // The SSL object is made only when the trust store has loaded; a failure here or in BIO_new
    // gives the same message.
    ssl_ = trusted ? SSL_new(ctx_) : nullptr;
    BIO *bio = ssl_ ? BIO_new(channelMethod()) : nullptr;
    if (!bio) {
        error_ = "TLS could not be set up: the trust store could not be read.";
        return false;
    }
    BIO_set_data(bio, this);
    BIO_set_init(bio, 1);
    SSL_set_bio(ssl_, bio, bio);
    // The name goes out for virtual hosts and is checked against the
    // certificate; an address is checked as an address.
    X509_VERIFY_PARAM *param = SSL_get0_param(ssl_);
    X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    ASN1_OCTET_STRING *ip = a2i_IPADDRESS(host.c_str());
    // An IP literal is matched against the certificate's addresses and sends no server name; any
    // other host is sent as SNI and matched as a DNS name.
    if (ip) {
        ASN1_OCTET_STRING_free(ip);
        X509_VERIFY_PARAM_set1_ip_asc(param, host.c_str());
    } else {
        SSL_set_tlsext_host_name(ssl_, host.c_str());
        X509_VERIFY_PARAM_set1_host(param, host.c_str(), 0);
    }
    for (;;) {
        int r = SSL_connect(ssl_);
        if (r == 1)
            break;
        int why = SSL_get_error(ssl_, r);
        if (why == SSL_ERROR_WANT_READ || why == SSL_ERROR_WANT_WRITE) {
            // Each wait is given 50 ms; when it returns false (timeout, interrupt or closed
            // socket), the handshake is abandoned.
            if (!wait(50)) {
                error_ = "The TLS handshake did not finish.";
                return false;
            }
            continue;
        }
        // A refused certificate is reported before any queued OpenSSL error.
        long verify = SSL_get_verify_result(ssl_);
        if (verify != X509_V_OK)
            error_ = std::string("The server's certificate was refused: ") + X509_verify_cert_error_string(verify) + ".";
        else {
            std::string detail = openSslText();
            error_ = "The TLS handshake failed" + (detail.empty() ? std::string(".") : ": " + detail);
        }
        return false;
    }
    established_ = true;
    return true;
}

int TlsChannel::read(char *buffer, int length)
{
    int r = SSL_read(ssl_, buffer, length);
    if (r > 0)
        return r;
    int why = SSL_get_error(ssl_, r);
    if (why == SSL_ERROR_WANT_READ || why == SSL_ERROR_WANT_WRITE) {
        // This is mapped to WSAEWOULDBLOCK so the caller handles it as it would a raw non-blocking
        // socket.
        Winsock().WSASetLastError(winsock::WSAEWOULDBLOCK);
        return -1;
    }
    // A close without close_notify counts as the peer's close: the
    // exchange's own checks (the status line, Content-Length) judge it.
    if (why == SSL_ERROR_ZERO_RETURN || why == SSL_ERROR_SYSCALL) {
        ERR_clear_error();
        return 0;
    }
    ERR_clear_error();
    // Any other failure is reported to the caller as a reset connection.
    Winsock().WSASetLastError(winsock::WSAECONNRESET);
    return -1;
}

int TlsChannel::write(const char *bytes, int length)
{
    int r = SSL_write(ssl_, bytes, length);
    if (r > 0)
        return r;
    int why = SSL_get_error(ssl_, r);
    ERR_clear_error();
    if (why == SSL_ERROR_WANT_READ || why == SSL_ERROR_WANT_WRITE) {
        Winsock().WSASetLastError(winsock::WSAEWOULDBLOCK);
        return -1;
    }
    Winsock().WSASetLastError(winsock::WSAECONNRESET);
    return -1;
}

} // namespace morvel::webpull
