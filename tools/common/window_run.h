// A run in a terminal window, for the tools whose runs the user must see.
// The tool starts the terminal with an inner run of itself, which takes the
// argument string from the tool's hand-over pipe (never from its command
// line). Some terminals hand the command to a server and return at once, so
// the inner run leaves a work mark with its process id while it works and
// an end mark when done, and the tool waits for those as well. A tool told
// to end (the program's Abort) stops the inner run it knows of, with all
// that run started, and waits for it to be gone before it ends.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace toolsupport {

// The inner run's marks: <prefix>.WRK while it works, <prefix>.END when done.
struct WindowMarks {
    std::string work;
    std::string end;
    static WindowMarks at(const std::string &prefix) { return {prefix + ".WRK", prefix + ".END"}; }
};

struct WindowRun {
    enum Kind {
        Ran,     // the window ran the job (or was closed by its user)
        NotRun,  // no window ran it: the tool still holds the string
        Stopped, // the tool was told to end; nothing of the run is left
    } kind = NotRun;
    std::string why; // for NotRun: what went wrong with the terminal, if anything
};

// Starts "<terminal> -e <inner...> <hand-over>" and waits until the window's
// run has ended, the tool is told to end, or no window runs the job.
WindowRun runThroughTerminal(const std::string &terminal, const std::vector<std::string> &inner,
                             const std::string &text, const WindowMarks &marks);

// The inner run's side. It leads a process group of its own and notes
// itself in the work mark, then takes the string; nullopt (and no mark)
// when the tool has taken it back or has ended, or, with the reason in
// refusal, when the argument names no running launcher's hand-over pipe or
// another window's run that still works holds the mark. A refused run
// leaves the marks as they are; only a run's own mark is ever removed.
std::optional<std::string> beginWindowRun(const WindowMarks &marks, const std::string &handOver,
                                          std::string &refusal);
// The run took a string it will not run: its mark goes.
void abandonWindowRun(const WindowMarks &marks);
// The run is done: the end mark, then the work mark goes.
void endWindowRun(const WindowMarks &marks);

} // namespace toolsupport
