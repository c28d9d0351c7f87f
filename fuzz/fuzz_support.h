// Shared helpers of the fuzz harnesses: a private work folder for the run,
// and the input written to a file there for parsers that take a path.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace morvel::fuzz {

inline QByteArray bytesOf(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
}

// One folder for the whole run, removed at exit.
inline const QString &workFolder()
{
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/morvel-fuzz-XXXXXX"));
    static const QString path = dir.path();
    return path;
}

// Writes the input to a file in the work folder and returns its path.
inline QString inputFile(const QByteArray &bytes, const QString &name = QStringLiteral("input"))
{
    const QString path = workFolder() + u'/' + name;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        __builtin_trap();
    f.write(bytes);
    f.close();
    return path;
}

} // namespace morvel::fuzz
