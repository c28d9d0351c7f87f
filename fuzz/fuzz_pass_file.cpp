// Fuzzes the mail decryptor's PassFile reader over a file read from disk, as
// the decryptor reads the PassFile it is handed.
#include "fuzz_support.h"
#include "pass_file.h"
#include "text_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace morvel;
    const QString path = fuzz::inputFile(fuzz::bytesOf(data, size), QStringLiteral("PassFile.tmp"));
    const std::optional<QStringList> lines = readTextLines(path);
    if (!lines)
        return 0;
    QString error;
    const mrvdec::PassFile job = mrvdec::parsePassFile(*lines, &error);
    // Every input file named comes from a line of the file.
    if (job.inputList.size() > lines->size())
        __builtin_trap();
    return 0;
}
