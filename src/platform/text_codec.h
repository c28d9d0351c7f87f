// One pair of helpers for the program's own text files: written as UTF-8,
// read as UTF-8 when the bytes are valid UTF-8 and as Windows-1252 otherwise,
// so files from older installs still load.
#pragma once

#include <QByteArray>
#include <QString>

namespace morvel {

QString decodeText(const QByteArray &bytes);
QByteArray encodeText(const QString &text);

bool isValidUtf8(const QByteArray &bytes);
QString decodeWindows1252(const QByteArray &bytes);
// Back to Windows-1252 bytes; a character the code page lacks becomes "?".
QByteArray encodeWindows1252(const QString &text);

} // namespace morvel
