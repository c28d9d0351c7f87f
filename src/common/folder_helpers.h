// Folder and file services of the common module: the path check for
// programs started on a command line, a guarded directory search, making
// sure a folder exists, short names, loading a chosen text file, and help.
#pragma once

#include <QString>
#include <optional>

namespace morvel {

// Directory-search attributes.
enum FileAttribute : int { vbNormal = 0, vbDirectory = 16 };

// True (-1) when the path can be handed to an outside program safely: no
// blank and nothing a command line cannot carry. Otherwise 0 when buttons
// is -1, else the "Invalid Pathname" box with buttons as its style, and the
// button pressed.
int CheckDOSPath(const QString &pathName, int buttons);
// The first name that a search for pathName (wildcards allowed in its last
// part) finds; folders too when attributes has vbDirectory. "" when nothing
// matches or the search fails.
QString SafeDir(const QString &pathName, int attributes);
// True when the folder exists afterwards; creates one level; reports failure.
bool EnsureDir(const QString &dirPath);
// The short name of a path; "" when the system cannot give one.
QString GetShortPath(const QString &longPath);
// The "Open Text File" dialog, started at the last text file read
// (InsertPath); nullopt when cancelled.
std::optional<QString> chooseTextFile();
// Asks for a text file and returns its text, or PartMarker when none was read.
QString LoadTextFile();
// Opens help page 0 (English), 1 French, 2 German, 3 Spanish.
void ShowHelp(int language);
// The help file of a language, as ShowHelp would open it.
QString helpFileFor(const QString &programDir, int language);

} // namespace morvel
