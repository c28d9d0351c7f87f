// Destroying one file with the configured wipe command, run as a DOS
// session; the command "del" deletes the file directly.
#pragma once

#include <QString>

namespace morvel {

void WipeFile(const QString &fileName);

} // namespace morvel
