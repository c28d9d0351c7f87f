// The argument string of a run in a terminal window (for a book run it ends
// in the signer's passphrase) waits in a pipe that only the tool holds.
// The window's inner run opens that pipe through /proc, which works also
// when a terminal server, not the tool, started it, and takes the string
// whole; the tool can take it back to run the job itself. Only one of them
// ever gets it, nothing of it reaches a file, and it is gone with the tool.
#pragma once

#include <optional>
#include <string>

namespace toolsupport {

class HandOver {
public:
    // The string in a fresh pipe; nullopt when it cannot be made.
    static std::optional<HandOver> make(const std::string &text);
    HandOver(HandOver &&other) noexcept;
    HandOver &operator=(HandOver &&) = delete;
    HandOver(const HandOver &) = delete;
    ~HandOver();

    // What the inner run is given to find the pipe: "<pid>:<descriptor>".
    std::string argument() const;
    // The whole string when nobody has taken it yet; it is gone from the
    // pipe afterwards.
    std::optional<std::string> takeBack();

private:
    explicit HandOver(int readFd) : readFd_(readFd) {}
    int readFd_ = -1;
};

// The inner run's side: the whole string behind the argument, or nullopt
// when it is gone (taken back, or the tool has ended).
std::optional<std::string> takeHandOver(const std::string &argument);


} // namespace toolsupport
