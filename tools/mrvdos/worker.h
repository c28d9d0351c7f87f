// The DOS worker's runs: one program, a batch file, output redirection, a
// terminal window for the runs that the user must see, and the book error.
#pragma once

#include "dos_line.h"

#include <string>

namespace mrvdos {

struct WorkerContext {
    std::string programDir; // current folder and first on the search path
    std::string selfPath;   // this executable, for the terminal's inner run
    bool windowed = false;  // started through the windowed launcher
};

// Runs the job; the exit status of what ran (0 when all went well).
int runJob(const WorkerContext &context, const Job &job);
// The inner run inside a terminal window: runs the job, lets the user read
// the output, then ends.
int runInWindow(const WorkerContext &context, const Job &job);

using toolsupport::createFile;
using toolsupport::createMarker;
using toolsupport::folderOf;
using toolsupport::selfExecutable;

} // namespace mrvdos
