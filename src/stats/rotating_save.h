// Replacing files that keep their previous version as a backup (the
// remailer list, the Mixmaster list and key ring): every new file is written
// whole under a temporary name first; only then is each old file kept under
// its backup name (the older backup goes) and the new one renamed in. A
// failed write changes nothing, and the file itself is never missing.
#pragma once

#include "result.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace morvel {

struct RotatingFile {
    QString path;   // the file
    QString backup; // its backup, or empty for none
    QByteArray bytes;
};

Result saveRotating(const QList<RotatingFile> &files);

} // namespace morvel
