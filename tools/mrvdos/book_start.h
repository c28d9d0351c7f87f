// Book runs (modes m, M, n and N): the book worker gets the argument string,
// which ends in the signer's passphrase, on its standard input.
#pragma once

#include <string>

namespace mrvdos {

bool isBookMode(char mode);

// Starts the program with the string on its standard input and waits;
// its exit status.
int startBookWorker(const std::string &program, const std::string &jobString);

} // namespace mrvdos
