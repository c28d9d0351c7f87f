// Text helpers of the pgp stand-in. Everything is UTF-8 in std::string:
// names and messages from gpg are read as UTF-8 with each byte that is not
// part of a valid sequence shown as U+FFFD, and integers are read as gpg
// and the command line write them (blanks around them allowed).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morvel::pgp {

// The code points of UTF-8 text; each invalid byte gives one U+FFFD.
std::u32string decodeUtf8(std::string_view text);
// The text with every invalid byte replaced by U+FFFD.
std::string validUtf8(std::string_view text);

// A control character (C0, DEL, C1) or a line or paragraph separator.
bool isControlOrLineBreak(char32_t c);
// The text without white space (Unicode blanks and line ends) at either end.
std::string trimmed(std::string_view text);

// A whole integer in the given base with optional blanks around it and a
// sign; nullopt for anything else or a value out of range.
std::optional<long long> toInteger(std::string_view text, int base = 10);
// toInteger as an int, 0 when it is not one.
int toInt(std::string_view text);

// Parts of text split at sep: parts first..last (last -1: to the end),
// joined by sep again; empty when there are fewer parts.
std::string section(std::string_view text, char sep, int first, int last = -1);
std::vector<std::string> split(std::string_view text, char sep);

// The last eight characters: the short key id of a long one.
std::string lastEight(std::string_view text);
std::string asciiUpper(std::string_view text);
std::string asciiLower(std::string_view text);
bool startsWith(std::string_view text, std::string_view prefix);
bool endsWith(std::string_view text, std::string_view suffix);
// True when needle occurs in text, letters compared without case.
bool containsIgnoringCase(std::string_view text, std::string_view needle);

// The number right-aligned in a field of width characters.
std::string padded(long long number, int width);

} // namespace morvel::pgp
