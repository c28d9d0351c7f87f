// The install wizard's file edits: the program's own Autoexec.BAT (PGP
// folder, time zone, search path, Mixmaster folder) with its backup, and
// the "ArmorLines = 0" line of PGP's config.txt. Each file is rewritten
// under a temporary name beside it and renamed over it.
#pragma once

#include "result.h"

#include <QString>
#include <QStringList>

namespace morvel {

enum AutoexecMode : int { AutoexecPgp = 0, AutoexecMixmaster = 1 };

// The edited lines. Mode 0 sets PGPPATH and TZ (a time zone of "?" leaves
// TZ alone) and puts the folder on the path; mode 1 sets MIXPATH, or blanks
// its lines when the folder is empty. Settings already there are rewritten
// in place; missing ones go into a block appended at the end.
QStringList updateAutoexecLines(const QStringList &lines, const QString &folder, const QString &timeZone,
                                int mode);

// Edits the file: the backup Autoexec.MRV and the temporary MRVAutoexec.tmp
// lie beside it; a missing file counts as empty. result is 0 on success, 1
// after an error, which has been reported with a box; the file itself is
// replaced only when everything else went well.
void UpdateAutoexec(const QString &autoexecFile, const QString &folder, const QString &timeZone, int mode,
                    int &result);

// config.txt with every armour-lines line (any case) as "ArmorLines = 0",
// or with an empty line and that line added when it had none.
QStringList armorLinesConfig(const QStringList &lines);
// Rewrites folder/config.txt through folder/MRVconfig.tmp.
Result rewritePgpConfig(const QString &configFile);

} // namespace morvel
