// Fuzzes the DOS worker's line rules: the argument string it reads, the
// command line split into words with its redirection, the lines of a batch
// file, and taking the passphrase out of a PGP command.
#include "dos_line.h"

#include <cstddef>
#include <cstdint>
#include <sstream>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace mrvdos;
    const std::string text(reinterpret_cast<const char *>(data), size);

    if (const std::optional<Job> job = parseJob(text)) {
        // The tag names a file: eight letters and digits, nothing else.
        if (!isValidTag(job->tag))
            __builtin_trap();
        const std::vector<Word> words = splitDosLine(job->rest);
        std::string error;
        if (const std::optional<Command> command = takeRedirection(words, &error)) {
            std::vector<std::string> argv = command->argv;
            const std::size_t before = argv.size();
            if (const auto pass = takePassphrase(argv); pass && argv.size() >= before)
                __builtin_trap();
        }
        (void)plainCommand(words);
    }

    // The same bytes as a batch file, line by line as the worker reads it.
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
            line.pop_back();
        const BatchLine parsed = parseBatchLine(line);
        if (parsed.kind != BatchLine::Nothing) {
            std::string error;
            (void)takeRedirection(parsed.words, &error);
        }
    }
    return 0;
}
