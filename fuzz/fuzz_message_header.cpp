// Fuzzes the header scan of a message file: any bytes as a raw (.ML0) or
// decrypted (.ML1) message, with acknowledgement logging on.
#include "fuzz_support.h"
#include "message_header.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace morvel;
    if (size < 1)
        return 0;
    // The first byte's low bit picks a decrypted (.ML1) or raw (.ML0) name; the remaining bytes
    // are the file's content, which is why size - 1 is the length checked below.
    const QString name = (data[0] & 1) ? QStringLiteral("MSG.ML1") : QStringLiteral("MSG.ML0");
    fuzz::inputFile(fuzz::bytesOf(data + 1, size - 1), name);
    // Built once for the whole run, with a single alias at index 0.
    static AliasTable aliases = [] {
        AliasTable t;
        t[0] = {QStringLiteral("example"), QStringLiteral("Example")};
        return t;
    }();
    MessageRecord r;
    r.FileName = name;
    r.FileDate = QDateTime(QDate(2026, 1, 1), QTime(0, 0));
    HeaderScanContext ctx;
    ctx.aliases = &aliases;
    ctx.ackLogPath = fuzz::workFolder() + QStringLiteral("/AckSend.txt");
    const Result result = ParseMessageHeader(r, fuzz::workFolder(), ctx);
    // Removed after each run so the acknowledgement log never carries over into the next input.
    QFile::remove(ctx.ackLogPath);
    static const QStringList types = {QStringLiteral("Msg"), QStringLiteral("Dec"), QStringLiteral("PGP"),
                                      QStringLiteral("Snt"), QStringLiteral("ERR")};
    if (!types.contains(r.MsgType))
        __builtin_trap();
    // A scan that succeeds must have found a subject and recorded the file's exact byte count.
    if (result.success && (r.Subject.isEmpty() || r.Size != double(size - 1)))
        __builtin_trap();
    return 0;
}
