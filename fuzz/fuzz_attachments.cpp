// Fuzzes the decryptor's MIME and uuencode attachment decoding over
// decrypted text of unknown origin. Whatever the mail names its files, each
// one saved lies directly inside the attachment folder.
#include "attachments.h"
#include "fuzz_support.h"

#include <QDir>
#include <QFileInfo>

namespace {

void checkInsideFolder(const QString &folder, const QStringList &paths)
{
    for (const QString &p : paths)
        if (QFileInfo(p).absolutePath() != folder || QFileInfo(p).fileName().isEmpty())
            __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace morvel::mrvdec;
    const QByteArray text = morvel::fuzz::bytesOf(data, size);
    const QString folder = QDir::cleanPath(morvel::fuzz::workFolder() + QStringLiteral("/Attach"));
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);

    const DecodeResult mime = decodeMime(text, folder);
    checkInsideFolder(folder, mime.saved);
    const DecodeResult uue = decodeUue(text, folder);
    checkInsideFolder(folder, uue.saved);

    // The name rule on its own, with the input as the name the mail gives.
    const QString path = attachmentPath(folder, QString::fromUtf8(text));
    if (!path.isEmpty())
        checkInsideFolder(folder, {path});

    // Nothing was written anywhere but the folder itself.
    const QStringList left = QDir(morvel::fuzz::workFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    if (left != QStringList{QStringLiteral("Attach")})
        __builtin_trap();
    return 0;
}
