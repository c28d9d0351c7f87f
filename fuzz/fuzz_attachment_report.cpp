// Fuzzes the reading of the decryptor's attachment report in a decrypted
// message, and the choice of the paths that may be offered.
#include "attachment_report.h"
#include "fuzz_support.h"

#include <QFile>
#include <QFileInfo>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace morvel;
    const QString text = QString::fromUtf8(fuzz::bytesOf(data, size));
    const QStringList paths = readAttachmentReport(text);
    for (const QString &path : paths) {
        // A path is a whole line's tail: never empty, never with a line end
        // or outer blanks.
        if (path.isEmpty() || path.contains(u'\n') || path.contains(u'\r') || path != path.trimmed())
            __builtin_trap();
        if (!text.contains(path))
            __builtin_trap();
    }
    // Only files directly in the attachment folder are offered.
    static const QString folder = fuzz::workFolder() + QStringLiteral("/attach");
    static const bool made = QDir().mkpath(folder) && QFile(folder + QStringLiteral("/a.bin")).open(QIODevice::WriteOnly);
    (void)made;
    static const QString real = QFileInfo(folder).canonicalFilePath();
    const QStringList offered = offeredAttachments(paths, folder);
    if (offered.size() > MaxAttachments)
        __builtin_trap();
    for (const QString &path : offered)
        if (!path.startsWith(real + u'/') || path.mid(real.size() + 1).contains(u'/'))
            __builtin_trap();
    return 0;
}
