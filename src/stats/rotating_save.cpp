// Replacing files that keep a backup.
#include "rotating_save.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cstdio>
#include <unistd.h>

namespace morvel {

namespace {
// Writes bytes to a new temporary file beside path and returns its name.
Result writeTemporary(const QString &path, const QByteArray &bytes, QString &tempName)
{
    QTemporaryFile file(path + QStringLiteral(".XXXXXX"));
    file.setAutoRemove(false);
    if (!file.open())
        return Result::failure(file.errorString());
    tempName = file.fileName();
    if (file.write(bytes) != bytes.size() || !file.flush() || ::fsync(file.handle()) != 0) {
        const QString why = file.errorString();
        file.close();
        QFile::remove(tempName);
        return Result::failure(why);
    }
    file.close();
    return Result::ok();
}
} // namespace

Result saveRotating(const QList<RotatingFile> &files)
{
    QStringList temps;
    for (const RotatingFile &f : files) {
        QString temp;
        if (Result written = writeTemporary(f.path, f.bytes, temp); !written) {
            for (const QString &t : temps)
                QFile::remove(t);
            return written;
        }
        temps.append(temp);
    }
    for (qsizetype i = 0; i < files.size(); ++i) {
        const RotatingFile &f = files.at(i);
        if (!f.backup.isEmpty() && QFileInfo::exists(f.path)) {
            // The old file stays in place while its backup is made, so the
            // file is never missing.
            QFile::remove(f.backup);
            if (::link(QFile::encodeName(f.path).constData(), QFile::encodeName(f.backup).constData()) != 0)
                QFile::copy(f.path, f.backup);
        }
        if (std::rename(QFile::encodeName(temps.at(i)).constData(), QFile::encodeName(f.path).constData()) != 0) {
            for (qsizetype j = i; j < temps.size(); ++j)
                QFile::remove(temps.at(j));
            return Result::failure(QStringLiteral("Cannot rename the new file to ") + f.path);
        }
    }
    return Result::ok();
}

} // namespace morvel
