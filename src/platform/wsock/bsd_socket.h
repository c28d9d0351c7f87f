// The BSD socket calls the socket library makes, behind names that clash
// with nothing in winsock.h. Each call that can fail puts the Winsock error
// number into error (0 on success). Addresses and ports are in network order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace morvel::wsock::bsd {

int openStream(int &error); // an IPv4 stream socket, or -1
bool closeFd(int fd, int &error);
bool bindTo(int fd, std::uint32_t address, std::uint16_t port, int &error);
// Starts a connection. A non-blocking start in progress gives
// WSAEWOULDBLOCK, as Winsock reports it.
bool connectTo(int fd, std::uint32_t address, std::uint16_t port, int &error);
bool setNonBlocking(int fd, int &error);
// Sends never raise SIGPIPE.
long sendBytes(int fd, const char *data, std::size_t length, bool oob, bool dontRoute, int &error);
long receiveBytes(int fd, char *data, std::size_t length, bool peek, bool oob, int &error);
bool localAddress(int fd, std::uint32_t &address, std::uint16_t &port, int &error);
bool isConnected(int fd);

enum class Option { KeepAlive, Linger, OobInline, SendBuffer, ReceiveBuffer };
// For Linger, value is on/off and seconds the time.
bool setOption(int fd, Option option, int value, int seconds, int &error);
bool getOption(int fd, Option option, int &value, int &seconds, int &error);

// The pending error of the socket (SO_ERROR), cleared by reading it.
int pendingError(int fd);
// Bytes that a receive would return now.
int unreadBytes(int fd);

// IPv4 addresses of a name or dotted address; the canonical name in name.
int resolveIPv4(const char *host, std::string &name, std::vector<std::uint32_t> &addresses);
bool hostName(char *buffer, std::size_t size, int &error);
// Dotted-address parsing and printing as inet_addr and inet_ntoa do it.
std::uint32_t parseDotted(const char *text);
std::string formatDotted(std::uint32_t address);
int maxSockets();

} // namespace morvel::wsock::bsd
