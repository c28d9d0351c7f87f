// A one-connection TCP server on 127.0.0.1 over plain BSD sockets, served
// on its own thread, for peers that Qt's sockets cannot play: a reset, a
// close while the client is not looking, a queue that takes no more.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <thread>

class RawServer {
public:
    // serve runs on the server's thread with the accepted descriptor and
    // closes it (closeFd or reset).
    explicit RawServer(std::function<void(int fd)> serve, int receiveBuffer = 0);
    // A listening socket with a backlog of 0 that never accepts: the
    // kernel takes a connection or so into its queue, and nothing answers.
    static RawServer neverAccepting();
    // True when a connection waits in the queue of a server that never
    // accepts (a client's connection was made).
    bool connectionWaiting() const;
    ~RawServer();
    RawServer(RawServer &&other) noexcept;

    std::uint16_t port() const { return port_; }

    static void send(int fd, const std::string &bytes);
    static void sleepMs(int ms);
    // Closes with a reset (linger on, time 0).
    static void reset(int fd);
    // A plain blocking connection to port, left open; -1 on failure.
    static int connectTo(std::uint16_t port);
    static void closeFd(int fd);

private:
    RawServer() = default;
    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::thread thread_;
};
