// The gpg-agent of the program's own key folder.
#pragma once

#include <QString>

namespace morvel {

// The key folder that belongs to the program: "gnupg" in the program folder
// (pgp's default, and what a PGPPATH naming the program folder means).
QString ownKeyFolder(const QString &programDir);

// Stops a gpg-agent that serves the program's own key folder, so none runs on
// after the program (nor keeps a key unlocked). An agent of any other folder
// (the user's own keys) is left alone; without the folder nothing is done.
void stopOwnKeyAgent(const QString &programDir);

} // namespace morvel
