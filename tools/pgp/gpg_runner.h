// Runs gpg with an argument vector: the passphrase goes over a pipe whose
// read end only gpg inherits (--passphrase-fd), status lines come back on
// stderr, and the data gpg writes to stdout goes to a sink (an output file
// kept back until success, our stdout, or memory).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morvel::pgp {

// The longest passphrase handed over: the line with its end must fit in a
// pipe's default buffer (64 KiB), as it is written before gpg starts.
constexpr size_t kLongestPassphrase = 65535;

struct GpgResult {
    bool started = false;
    bool passphraseTooLong = false; // gpg was not started: see kLongestPassphrase
    int exitCode = -1;
    std::vector<std::string> status;   // "[GNUPG:] " lines without the prefix
    std::vector<std::string> messages; // gpg's own stderr lines
    std::string output;                // stdout when no sink was given

    bool hasStatus(std::string_view keyword) const;
    std::string statusArgs(std::string_view keyword) const; // the first such line's arguments
};

struct GpgRun {
    std::vector<std::string> args;
    std::optional<std::string> passphrase;
    bool forwardStdin = false; // filter mode: gpg reads our stdin
    bool interactive = false;  // key generation: gpg talks to the terminal
    std::function<bool(std::string_view)> sink; // stdout data; false stops
};

GpgResult runGpg(const GpgRun &run);

// Empties the agent's passphrase cache, so a later run with a wrong
// passphrase fails as PGP 2.6 did instead of using a cached one.
void forgetPassphrases(const std::string &home);

} // namespace morvel::pgp
