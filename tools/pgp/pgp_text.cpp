// UTF-8 reading and writing, integers and small string helpers.
#include "pgp_text.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cwctype>
#include <locale.h>

namespace morvel::pgp {

namespace {

// Each byte that does not begin a valid sequence is decoded as this one code point, so an invalid
// byte never stops the decoding.
constexpr char32_t replacement = 0xFFFD;

bool isContinuation(unsigned char b)
{
    // Continuation bytes have the bit pattern 10xxxxxx.
    return (b & 0xC0) == 0x80;
}

// One code point starting at text[i]; advances i past it, or by one byte
// (giving U+FFFD) when the bytes there are not a valid sequence.
char32_t nextCodePoint(std::string_view text, size_t &i)
{
    const unsigned char b = static_cast<unsigned char>(text[i++]);
    if (b < 0x80)
        return b;
    size_t need;
    char32_t c, least;
    // Lead bytes C0 and C1 could only encode values below 0x80, and F5 to FF only values above
    // 0x10FFFF, so both fall to the replacement branch. Example: "\xC3\xA9" gives need 1, c =
    // 0x03, then (0x03 << 6) | 0x29 = 0xE9.
    if (b >= 0xC2 && b < 0xE0) {
        need = 1, c = b & 0x1F, least = 0x80;
    } else if (b >= 0xE0 && b < 0xF0) {
        need = 2, c = b & 0x0F, least = 0x800;
    } else if (b >= 0xF0 && b < 0xF5) {
        need = 3, c = b & 0x07, least = 0x10000;
    } else {
        return replacement;
    }
    // On a cut-off sequence only the lead byte has been consumed; the bytes after it are decoded
    // again on later calls, each stray continuation byte giving its own U+FFFD.
    if (i + need > text.size())
        return replacement;
    for (size_t k = 0; k < need; ++k) {
        const unsigned char n = static_cast<unsigned char>(text[i + k]);
        if (!isContinuation(n))
            return replacement;
        c = (c << 6) | (n & 0x3F);
    }
    // This rejects overlong forms (E0 80 80 builds c = 0, below 0x800), UTF-16 surrogate values
    // and anything beyond the Unicode range.
    if (c < least || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF)
        return replacement;
    // i passes the continuation bytes only on success.
    i += need;
    return c;
}

bool isBlank(char32_t c)
{
    // ASCII space, tab through carriage return, NEL, no-break space and the Unicode space, line
    // and paragraph separators.
    return c == 0x20 || (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0xA0 || c == 0x1680
           || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F
           || c == 0x3000;
}

// Simple case folding: letters that differ only in case fold alike (beyond
// ASCII through the C.UTF-8 locale, which Debian always has). The
// dotted and dotless i of Turkish have no simple folding of their own.
char32_t folded(char32_t c)
{
    if (c < 0x80)
        return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c;
    if (c == 0x130 || c == 0x131)
        return c;
    // The locale is made once, on the first non-ASCII character, and kept for the whole run;
    // without it non-ASCII letters are compared exactly.
    static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(nullptr));
    if (!utf8)
        return c;
    // Going through upper case first makes letters that share an upper case fold alike: final
    // sigma U+03C2 goes to U+03A3, then to U+03C3, like ordinary sigma.
    return static_cast<char32_t>(towlower_l(towupper_l(static_cast<wint_t>(c), utf8), utf8));
}

// The ASCII letters from..from+25 moved to to..to+25.
std::string withCaseOf(std::string_view text, char from, char to)
{
    std::string out(text);
    // Bytes of multibyte sequences are 0x80 or above and never fall into the letter range.
    for (char &c : out)
        if (c >= from && c < from + 26)
            c = char(c - from + to);
    return out;
}

std::string encodeUtf8(std::u32string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text) {
        // Input is expected to be at most 0x10FFFF, as decodeUtf8 gives. Example: 0xE9 becomes C3
        // A9.
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

} // namespace

std::u32string decodeUtf8(std::string_view text)
{
    std::u32string out;
    out.reserve(text.size());
    size_t i = 0;
    // A byte order mark at the very start is not part of the text.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        i = 3;
    while (i < text.size())
        out += nextCodePoint(text, i);
    return out;
}

std::string validUtf8(std::string_view text)
{
    // Valid text comes back byte for byte, except that a leading byte order mark is dropped. Each
    // invalid byte becomes EF BF BD.
    return encodeUtf8(decodeUtf8(text));
}

bool isControlOrLineBreak(char32_t c)
{
    // Tab and newline count too, since the C0 range is taken whole.
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029;
}

std::string trimmed(std::string_view text)
{
    // The text is decoded so that multibyte blanks such as U+00A0 can be trimmed. As a result the
    // output also has invalid bytes replaced and a leading byte order mark removed.
    const std::u32string s = decodeUtf8(text);
    size_t begin = 0, end = s.size();
    while (begin < end && isBlank(s[begin]))
        ++begin;
    while (end > begin && isBlank(s[end - 1]))
        --end;
    return encodeUtf8(std::u32string_view(s).substr(begin, end - begin));
}

std::optional<long long> toInteger(std::string_view text, int base)
{
    const std::string s(text);
    // A leading NUL would make c_str() look empty to strtoll.
    if (s.empty() || s[0] == '\0')
        return std::nullopt;
    // strtoll sets errno only on failure, so a stale ERANGE must be cleared first.
    errno = 0;
    char *end = nullptr;
    const long long value = std::strtoll(s.c_str(), &end, base);
    // end at the start means no digits were read; strtoll itself skips leading blanks and takes a
    // sign.
    if (errno == ERANGE || end == s.c_str())
        return std::nullopt;
    // Only trailing blanks may follow the digits: "12 " gives 12, while "12abc" gives nullopt.
    while (*end == ' ' || (*end >= '\t' && *end <= '\r'))
        ++end;
    if (*end != '\0')
        return std::nullopt;
    return value;
}

int toInt(std::string_view text)
{
    const std::optional<long long> v = toInteger(text);
    // Values outside the 32-bit range give 0, the same as text that is not a number.
    return v && *v >= -2147483648LL && *v <= 2147483647LL ? int(*v) : 0;
}

std::vector<std::string> split(std::string_view text, char sep)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t at = text.find(sep, start);
        // n separators give n+1 parts, so "a,,b" gives "a", "", "b" and empty text gives one empty
        // part.
        parts.emplace_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos)
            return parts;
        start = at + 1;
    }
}

std::string section(std::string_view text, char sep, int first, int last)
{
    const std::vector<std::string> parts = split(text, sep);
    const int count = int(parts.size());
    // Example: section("a:b:c", ':', 1) clamps last to 2 and returns "b:c".
    if (last < 0 || last >= count)
        last = count - 1;
    std::string out;
    for (int i = first; i <= last; ++i) {
        if (i > first)
            out += sep;
        out += parts[size_t(i)];
    }
    return out;
}

std::string lastEight(std::string_view text)
{
    // This counts bytes, which equal characters for hexadecimal key ids.
    return std::string(text.size() > 8 ? text.substr(text.size() - 8) : text);
}

std::string asciiUpper(std::string_view text)
{
    return withCaseOf(text, 'a', 'A');
}

std::string asciiLower(std::string_view text)
{
    return withCaseOf(text, 'A', 'a');
}

bool startsWith(std::string_view text, std::string_view prefix)
{
    // substr clamps the length, so a prefix longer than text simply compares unequal.
    return text.substr(0, prefix.size()) == prefix;
}

bool endsWith(std::string_view text, std::string_view suffix)
{
    // The size check comes first because substr would throw on a start position past the end.
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

bool containsIgnoringCase(std::string_view text, std::string_view needle)
{
    // Each code point is folded on its own, so foldings that change the length are not applied. An
    // empty needle is always found.
    std::u32string t = decodeUtf8(text), n = decodeUtf8(needle);
    for (char32_t &c : t)
        c = folded(c);
    for (char32_t &c : n)
        c = folded(c);
    return t.find(n) != std::u32string::npos;
}

std::string padded(long long number, int width)
{
    char buffer[32];
    // The number is space-padded on the left: padded(42, 5) gives "   42".
    std::snprintf(buffer, sizeof buffer, "%*lld", width, number);
    return buffer;
}

} // namespace morvel::pgp
