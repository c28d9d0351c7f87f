// The environment of every program started through a launcher (the DOS
// worker and the mail decryptor): the settings of the program's own
// Autoexec.BAT, and the shifted PGP clock while a shift is on.
#pragma once

#include <QStringList>

namespace morvel {

// "NAME=value" entries: PGPPATH, TZ and MIXPATH when the start-up file sets
// them, PATH with its folders added after the inherited search path (the
// worker puts the program folder before all of them), PGPFAKETIME while the
// clock is shifted.
QStringList launcherEnvironment();

} // namespace morvel
