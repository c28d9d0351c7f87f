/*
 * Splits a book-run argument into the mode, the tag, the passphrase and the signer key, rejecting
 * a short string, an unknown mode or a tag with other than letters and digits.
 */
#include "command_tail.h"

#include <cctype>
#include <cstring>

namespace mrvbook {

std::optional<CommandTail> parseCommandTail(const std::string &text)
{
    // strchr also matches the terminating null, so a leading '\0' would pass without the explicit
    // test.
    if (text.size() < 9 || std::strchr("mMnN", text[0]) == nullptr || text[0] == '\0')
        return std::nullopt;
    CommandTail tail;
    tail.mode = text[0];
    tail.tag = text.substr(1, 8);
    for (const char c : tail.tag)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            return std::nullopt;
    const std::string rest = text.substr(9);
    // For the rest `pa"ss"KEY`, the passphrase is `pa"ss` and the key is `KEY`. Without any quote,
    // the passphrase stays empty.
    const size_t quote = rest.rfind('"');
    if (quote == std::string::npos) {
        tail.signerKey = rest;
    } else {
        tail.passphrase = rest.substr(0, quote);
        tail.signerKey = rest.substr(quote + 1);
    }
    return tail;
}

} // namespace mrvbook
