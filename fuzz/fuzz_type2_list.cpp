// Fuzzes the reading of a downloaded type2.lis and of the Mixmaster
// statistics: the same bytes serve as both files. Any bytes: no crash, and
// the lists keep their bounds.
#include "fuzz_support.h"
#include "mix_remailer_list.h"
#include "text_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace morvel;
    const std::optional<QStringList> lines = readTextLines(fuzz::inputFile(fuzz::bytesOf(data, size)));
    if (!lines)
        __builtin_trap();
    const QList<Type2Remailer> remailers = parseType2List(*lines);
    if (remailers.size() > 99)
        __builtin_trap();
    const MixRemailerList list = mixRemailerList(remailers, &*lines);
    if (list.names.size() > 100 || list.choices.size() > 101)
        __builtin_trap();
    if (!remailers.isEmpty() && list.names.first() != u"RANDOM")
        __builtin_trap();
    return 0;
}
