// Fuzzes the pgp stand-in's command-line reading and the file names it
// derives. The input is the argument vector, arguments separated by NUL.
#include "fuzz_support.h"
#include "pgp_args.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace morvel::pgp;
    QStringList args;
    for (const QByteArray &a : morvel::fuzz::bytesOf(data, size).split('\0'))
        args.append(QString::fromLocal8Bit(a));
    const ParseResult parsed = parseCommandLine(args);
    if (!parsed.request)
        return 0;
    const Request &r = *parsed.request;
    for (const QString &input : r.operands) {
        (void)messageOutputName(r, input);
        (void)decryptOutputName(r, input);
        (void)extractOutputName(r, input);
        (void)messageGpgArgs(r, input);
        (void)decryptGpgArgs(input);
    }
    (void)keyOperands(r, [](const QString &) { return false; });
    (void)keyOperands(r, [](const QString &) { return true; });
    return 0;
}
