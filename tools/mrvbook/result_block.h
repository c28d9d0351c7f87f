// The result block the worker appends to the job file.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace mrvbook {

// The worker's version, on the success block's second line.
inline const QString WorkerVersion = QStringLiteral("1.3.6");

// A failure of a run, as the result block shows it.
struct RunError {
    QStringList message;
    QString detailB; // the step that failed
    QString detailC; // what failed there, or what the outside program said
};

// The first lines of an outside program's words, joined for one line.
QString firstLines(const QString &text, int count);
// The block of a finished run: the error's, else success with the status.
QByteArray runResultBlock(const RunError *failed, const QString &status);

QByteArray successBlock(const QString &line1, const QString &line2, const QString &status);
// Message lines are shown to the user; detail B and C after them as
// "(C [B])".
QByteArray errorBlock(const QString &line1, const QString &line2, const QStringList &message, const QString &detailB,
                      const QString &detailC);

// Appends a result block to the job file; false when it could not be
// written whole.
bool appendToJobFile(const QString &runFile, const QByteArray &block);

} // namespace mrvbook
