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

    // What the inner run is given to find the pipe:
    // "<pid>:<descriptor>:<pipe inode>:<start time of pid>".
    std::string argument() const;
    // The whole string when nobody has taken it yet; it is gone from the
    // pipe afterwards.
    std::optional<std::string> takeBack();

private:
    explicit HandOver(int readFd) : readFd_(readFd) {}
    int readFd_ = -1;
};

// The inner run's side: the pipe behind the argument, opened only when it
// is the anonymous pipe that the launcher named (its process, that
// process's start time, the pipe's inode). Anything else is refused with
// nothing read.
class HandOverPipe {
public:
    static HandOverPipe open(const std::string &argument);
    HandOverPipe(HandOverPipe &&other) noexcept;
    HandOverPipe &operator=(HandOverPipe &&) = delete;
    HandOverPipe(const HandOverPipe &) = delete;
    ~HandOverPipe();

    // Why the argument names no hand-over pipe (also when no process of
    // that id runs); empty when it does, or when the launcher has closed it.
    const std::string &refusal() const { return refusal_; }
    // The pipe was opened: there may be a string to take.
    bool isOpen() const { return fd_ >= 0; }
    // The whole string, or nullopt when it is gone (taken back, the tool
    // has ended, or the argument was refused).
    std::optional<std::string> take();

private:
    HandOverPipe() = default;
    int fd_ = -1;
    std::string refusal_;
};


} // namespace toolsupport
