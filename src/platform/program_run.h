// Facts of this run of the program (its folder, its command line) and how it
// ends. Tests set the folder and command line and catch the end.
#pragma once

#include <QString>
#include <functional>

namespace morvel {

// The folder that holds the program; overridable for tests.
QString programFolder();
void setProgramFolder(const QString &folder);

// The command-line text: the arguments joined by blanks, as one string.
QString commandLine();
void setCommandLine(const QString &text);

// Ends the program: leaves the event loop. Tests install a handler instead.
void EndProgram();
void setEndProgramHandler(std::function<void()> handler);

} // namespace morvel
