// The argument string of a book run: the mode letter, the 8-character tag,
// then the signer's passphrase, a double quote and the signer key. The
// passphrase may itself hold double quotes, so the tail is split at the
// last one.
#pragma once

#include <optional>
#include <string>

namespace mrvbook {

struct CommandTail {
    char mode = 0;
    std::string tag;
    std::string passphrase;
    std::string signerKey;
};

// Null unless the mode is m, M, n or N and the tag eight letters and digits.
std::optional<CommandTail> parseCommandTail(const std::string &text);


} // namespace mrvbook
