// What the stand-in asks and wipes by itself: passphrases from -z,
// PGPPASSFD or PGPPASS, questions on the terminal as PGP 2.6 asked them,
// and wiping a plain input file after success.
#pragma once

#include <optional>
#include <string>

namespace morvel::pgp {

// The passphrase handed over before any question: -z, then the descriptor
// named by PGPPASSFD (read once, first line), then PGPPASS.
class PassphraseSource {
public:
    explicit PassphraseSource(std::optional<std::string> fromCommandLine);
    std::optional<std::string> given() const { return given_; }

private:
    std::optional<std::string> given_;
};

// True when a terminal can be asked (/dev/tty opens).
bool haveTerminal();
// Asks on the terminal without echo; twice when confirm is set. Empty when
// there is no terminal or the two answers differ.
std::optional<std::string> askPassphrase(const std::string &prompt, bool confirm);
// A (y/N) question on the terminal; false without a terminal.
bool askYesNo(const std::string &question);

// Overwrites the file with zeros, flushes it to disk and removes it.
bool wipeFile(const std::string &path);

// Hides the passphrase of "-zPASS"/"-z PASS" in the process's own argument
// area, so that it no longer shows in the process list.
void scrubPassphraseArguments(int argc, char **argv);

} // namespace morvel::pgp
