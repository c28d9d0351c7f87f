// Fuzzes the import splitter: any bytes, read by any of the scans, must give
// message files that each begin with "From " and hold no other line that
// begins with "From " (so each reads back as one entry), and leave no file
// behind that the outcome does not name.
#include "fuzz_support.h"
#include "mail_import.h"

#include <QDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace morvel;
    if (size == 0)
        return 0;
    const int startPass = data[0] % 3;
    const bool anyway = (data[0] & 4) != 0;
    const QByteArray bytes = fuzz::bytesOf(data + 1, size - 1);
    const QString input = fuzz::inputFile(bytes);
    const QString folder = fuzz::workFolder() + QStringLiteral("/out");
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);

    ImportCallbacks callbacks;
    callbacks.importAnyway = [anyway] { return anyway; };
    const ImportOutcome outcome = importMailFile(input, startPass, folder, callbacks);
    if (!outcome.result || outcome.count != outcome.files.size())
        __builtin_trap();
    if (QDir(folder).entryList(QDir::Files).size() != outcome.files.size())
        __builtin_trap();
    for (const QString &path : outcome.files) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            __builtin_trap();
        const QByteArray written = f.readAll();
        if (!written.startsWith("From ") || !written.endsWith("\r\n"))
            __builtin_trap();
        // Every line end is CR LF, and no later line starts an entry.
        QByteArray rest = written.mid(written.indexOf("\r\n") + 2);
        rest.replace("\r\n", "\n");
        if (rest.contains('\r') || rest.startsWith("From ") || rest.contains("\nFrom "))
            __builtin_trap();
    }
    return 0;
}
