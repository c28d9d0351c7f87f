// Fuzzes the pgp stand-in's command-line reading and the file names it
// derives. The input is the argument vector, arguments separated by NUL.
#include "pgp_args.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace morvel::pgp;
    std::vector<std::string> args;
    std::string arg;
    for (size_t i = 0; i <= size; ++i) {
        if (i == size || data[i] == 0) {
            args.push_back(arg);
            arg.clear();
        } else {
            arg += char(data[i]);
        }
    }
    const ParseResult parsed = parseCommandLine(args);
    if (!parsed.request)
        return 0;
    const Request &r = *parsed.request;
    for (const std::string &input : r.operands) {
        (void)messageOutputName(r, input);
        (void)decryptOutputName(r, input);
        (void)extractOutputName(r, input);
        (void)messageGpgArgs(r, input);
        (void)decryptGpgArgs(input);
    }
    (void)keyOperands(r, [](const std::string &) { return false; });
    (void)keyOperands(r, [](const std::string &) { return true; });
    return 0;
}
