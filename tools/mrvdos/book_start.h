// Book runs (modes m, M, n and N): the book worker gets the argument string,
// which ends in the signer's passphrase, on its standard input. For a run in
// a terminal window the string waits in a file that only its owner can
// read, in a folder of its own, and the inner run wipes it at once.
#pragma once

#include <optional>
#include <string>

namespace mrvdos {

bool isBookMode(char mode);

// Starts the program with the string on its standard input and waits;
// its exit status.
int startBookWorker(const std::string &program, const std::string &jobString);

// A 0600 file in a fresh 0700 folder under folder, holding the string; the
// file's path, empty on failure.
std::string writeHandOver(const std::string &folder, const std::string &jobString);
// Reads the hand-over file, overwrites and removes it and its folder.
std::optional<std::string> takeHandOver(const std::string &path);
// Removes a hand-over file that was never taken.
void dropHandOver(const std::string &path);

} // namespace mrvdos
