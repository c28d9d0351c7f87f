#include "atomic_save.h"

#include <QSaveFile>

namespace morvel {

namespace {
Result saveWithPermissions(const QString &path, const QByteArray &bytes, bool ownerOnly)
{
    QSaveFile file(path);
    // Unbuffered, so a short write shows at once: a failed flush inside
    // commit() can go unreported and leave a cut file in place.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return Result::failure(file.errorString());
    // Set on the temporary file, so the new file is never readable by others.
    if (ownerOnly && !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        const QString why = file.errorString();
        file.cancelWriting();
        return Result::failure(why);
    }
    if (file.write(bytes) != bytes.size()) {
        const QString why = file.errorString();
        file.cancelWriting();
        return Result::failure(why);
    }
    if (!file.commit())
        return Result::failure(file.errorString());
    return Result::ok();
}
} // namespace

Result saveAtomically(const QString &path, const QByteArray &bytes)
{
    return saveWithPermissions(path, bytes, false);
}

Result savePrivateAtomically(const QString &path, const QByteArray &bytes)
{
    return saveWithPermissions(path, bytes, true);
}

} // namespace morvel
