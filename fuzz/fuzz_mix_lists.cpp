// Fuzzes the checks on a fetched Mixmaster list and key ring and the HTML
// extraction before them: any bytes, no crash; a list that passes has only
// lines of the checked form.
#include "fuzz_support.h"
#include "mix_lists.h"
#include "stats_parse.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace morvel;
    const QByteArray bytes = fuzz::bytesOf(data, size);
    const std::optional<QByteArray> inner = extractPreText(bytes);
    if (inner && inner->size() > bytes.size())
        __builtin_trap();
    if (isValidType2List(bytes)) {
        for (const QByteArray &line : bytes.split('\n')) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            if (!line.trimmed().isEmpty() && !isValidRemailerName(QString::fromLatin1(fields.value(0))))
                __builtin_trap();
        }
    }
    if (isValidMixKeyRing(bytes) && !bytes.contains("-----End Mix Key-----"))
        __builtin_trap();
    return 0;
}
