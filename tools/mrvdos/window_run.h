// A run in a terminal window. The worker starts the terminal with an inner
// run of itself, which takes the argument string from the worker's hand-over
// pipe. Some terminals hand the command to a server and return at once, so
// the inner run leaves <tag>.WRK with its process id while it works and
// <tag>.END when done, and the worker waits for those as well. A worker told
// to end (the program's Abort) stops the inner run it knows of and waits for
// it to be gone before it ends.
#pragma once

#include "worker.h"

#include <string>

namespace mrvdos {

struct WindowRun {
    enum Kind {
        Ran,     // the window ran the job (or was closed by its user)
        NotRun,  // no window ran it: the worker still holds the string
        Stopped, // the worker was told to end; nothing of the run is left
    } kind = NotRun;
    std::string why; // for NotRun: what went wrong with the terminal, if anything
};

WindowRun runThroughTerminal(const WorkerContext &context, const Job &job, const std::string &terminal);

// The inner run's marks: <tag>.WRK while it works, <tag>.END when done.
std::string workMarkPath(const WorkerContext &context, const std::string &tag);
std::string endMarkPath(const WorkerContext &context, const std::string &tag);

} // namespace mrvdos
