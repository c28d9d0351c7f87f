// The mail message files a run leaves in the mail path: the body (<base>.bk1,
// or the parts <base>.1 .. <base>.N) and the header file <base>.bk0. Each is
// written under a temporary name in the work path and renamed into place,
// bodies first and the header file last, so a header file never stands
// beside a body that is not whole.
#pragma once

#include "result.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace mrvbook {

struct MailOutput {
    QString bookName;       // shown by the queue window
    QStringList headers;    // "To: ...", "Subject: ..." as the sender reads them
    QList<QByteArray> bodies; // one: <base>.bk1; more: the parts
};

// Line ends made CR LF (LF, CR LF and CR all taken).
QByteArray withCrLf(const QByteArray &text);

// The header file's bytes.
QByteArray formatHeaderFile(const MailOutput &mail, const QString &version, const QString &created);

// Writes the files of base (mail path + "/" + the book's name up to its
// first "."), staging each under stagePrefix + a letter, a number and
// ".tmp". Any old header file of the base goes first.
morvel::Result writeMailFiles(const QString &base, const MailOutput &mail, const QString &stagePrefix,
                              const QString &version, const QString &created);

} // namespace mrvbook
