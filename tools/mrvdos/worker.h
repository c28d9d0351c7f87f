// The DOS worker's runs: one program, a batch file, output redirection, a
// terminal window for the runs that the user must see (run here, with their
// output dropped, when no window can be had), and the book error.
#pragma once

#include "dos_line.h"

#include <optional>
#include <string>

namespace mrvdos {

struct WorkerContext {
    std::string programDir; // current folder and first on the search path
    std::string selfPath;   // this executable, for the terminal's inner run
    bool windowed = false;  // started through the windowed launcher
};

// Runs the job; the exit status of what ran (0 when all went well). Null
// when the worker was told to end while a window ran the job: it has
// stopped that run, and the session leaves no marker.
std::optional<int> runJob(const WorkerContext &context, const Job &job);
// The inner run inside a terminal window: takes the job through the
// worker's hand-over, runs it, lets the user read the output, then ends.
int runInWindow(const WorkerContext &context, const std::string &tag, const std::string &handOver);

using toolsupport::createFile;
using toolsupport::createMarker;
using toolsupport::folderOf;
using toolsupport::pathExists;
using toolsupport::selfExecutable;

} // namespace mrvdos
