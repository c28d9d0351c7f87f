// The command line of the wipe program (see zap_args.h).
#include "zap_args.h"

#include <cctype>

namespace zapfile {

namespace {
constexpr int kMaxPasses = 99;

bool isCount(const std::string &a)
{
    // A lone "/" is not a count; at least one digit must follow it.
    if (a.size() < 2 || a[0] != '/')
        return false;
    for (size_t i = 1; i < a.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(a[i])))
            return false;
    return true;
}
} // namespace

std::optional<ZapArgs> parseZapArgs(const std::vector<std::string> &args, std::string *error)
{
    ZapArgs result;
    bool options = true;
    for (const std::string &a : args) {
        if (options && a == "--") {
            options = false;
        } else if (options && result.files.empty() && isCount(a)) {
            const std::string digits = a.substr(1);
            // More than two digits count as too many without calling stoi, so a long digit string
            // cannot overflow it. "/0" and "/007" are both rejected.
            const int n = digits.size() > 2 ? kMaxPasses + 1 : std::stoi(digits);
            if (n < 1 || n > kMaxPasses) {
                if (error)
                    *error = "the number of passes must be 1 to 99";
                return std::nullopt;
            }
            result.passes = n;
        } else {
            result.files.push_back(a);
        }
    }
    // Options alone, or "--" with nothing after it, leave no files.
    if (result.files.empty()) {
        if (error)
            *error = "usage: zapfile [/N] FILE...";
        return std::nullopt;
    }
    return result;
}

} // namespace zapfile
