// The result block the worker appends to the job file.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace mrvbook {

QByteArray successBlock(const QString &line1, const QString &line2, const QString &status);
// Message lines are shown to the user; detail B and C after them as
// "(C [B])".
QByteArray errorBlock(const QString &line1, const QString &line2, const QStringList &message, const QString &detailB,
                      const QString &detailC);

// Appends a result block to the job file; false when it could not be
// written whole.
bool appendToJobFile(const QString &runFile, const QByteArray &block);

} // namespace mrvbook
