// The command line of the wipe program: "zapfile /N FILE..." with N the
// number of overwrites (default 3).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zapfile {

struct ZapArgs {
    int passes = 3;
    std::vector<std::string> files;
};

// "/N" (digits only) before the first file sets the passes; "--" ends the
// options. Null, with an error text, for a bad count or no file.
std::optional<ZapArgs> parseZapArgs(const std::vector<std::string> &args, std::string *error);

} // namespace zapfile
