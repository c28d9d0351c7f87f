// What every stand-in program started through a launcher does alike: find
// its own path and folder, read the job string from standard input (it may
// carry a passphrase, so never from the argument vector), create the
// <tag>.TAG marker that ends the session, and find a terminal window for
// the runs the user must see. Plain C++, no Qt.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

namespace toolsupport {

// This executable's path, and the folder of a path ("." when it has none).
std::string selfExecutable();
std::string folderOf(const std::string &path);

// Eight letters or digits: the only tags that may name a marker file.
bool isValidTag(const std::string &tag);

// True when something (a file, a folder, ...) is at path.
bool pathExists(const std::string &path);
// Creates an empty file (0600), leaving an existing one as it is.
bool createFile(const std::string &path);
// Creates <folder>/<tag>.TAG; false for a tag that is not valid.
bool createMarker(const std::string &folder, const std::string &tag);

// Writes all of data, again after a signal or a short write; false on an
// error (a descriptor without O_NONBLOCK waits while a pipe is full).
bool writeAll(int fd, std::string_view data);

// Overwrites a secret in memory, then empties it.
void wipe(std::string &secret);

// All of the stream, less the line ends at its end.
std::string readJobString(std::istream &in);

// A terminal program on the search path (x-terminal-emulator, then xterm)
// when there is a display; empty otherwise.
std::string findTerminal();

// Sends standard output and error nowhere: what a windowed run that got no
// window would show must not land on the output of the desktop program
// that started it.
void dropOutput();

} // namespace toolsupport
