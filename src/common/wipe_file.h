// Destroying one file with the configured wipe command, run as a DOS
// session; the command "del" deletes the file directly.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace morvel {

void WipeFile(const QString &fileName);
// Removes the files that matches() lists: all at once when plainDelete,
// else one at a time with WipeFile, ending at a file the wipe leaves.
void removeOrWipeFiles(const std::function<QStringList()> &matches, bool plainDelete);

} // namespace morvel
