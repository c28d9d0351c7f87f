// A scripted HTTP server on 127.0.0.1 for the faults real servers do not
// make: one script for each connection it accepts, played on its own
// thread. Steps: read the client's request (head and the body its
// Content-Length names) and record its bytes; send bytes (whole, or one
// byte per send); pause; wait until the client closes; send the same bytes
// without end (a hostile server) until the client closes; close. After the
// last step the connection is closed.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace morvel::test {

struct HttpStep {
    enum Kind { Request, Send, SendByBytes, Pause, WaitForClose, Repeat } kind;
    std::string bytes;
    int ms = 0;

    static HttpStep request() { return {Request, {}, 0}; }
    static HttpStep send(std::string bytes) { return {Send, std::move(bytes), 0}; }
    static HttpStep sendByBytes(std::string bytes, int gapMs = 1) { return {SendByBytes, std::move(bytes), gapMs}; }
    static HttpStep pause(int ms) { return {Pause, {}, ms}; }
    static HttpStep waitForClose() { return {WaitForClose, {}, 0}; }
    // Sends bytes again and again, gapMs apart (0: as fast as the client
    // takes them), until the client closes or the server is destroyed.
    static HttpStep repeat(std::string bytes, int gapMs = 0) { return {Repeat, std::move(bytes), gapMs}; }
};
using HttpServerScript = std::vector<HttpStep>;

class ScriptedHttpServer {
public:
    explicit ScriptedHttpServer(std::vector<HttpServerScript> connections);
    ~ScriptedHttpServer();
    ScriptedHttpServer(const ScriptedHttpServer &) = delete;
    ScriptedHttpServer &operator=(const ScriptedHttpServer &) = delete;

    std::uint16_t port() const { return port_; }
    // The bytes of every request read so far, in order.
    std::vector<std::string> requests() const;
    // Bytes sent by Repeat steps so far.
    std::uint64_t repeatedBytes() const { return repeated_; }

private:
    void play(int fd, const HttpServerScript &script);
    std::string readRequest(int fd);

    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<std::uint64_t> repeated_{0};
    mutable std::mutex mutex_;
    std::vector<std::string> requests_;
    std::thread thread_;
};

} // namespace morvel::test
