// The DOS worker behind MRVMin.pif and MRVWin.pif. It reads the argument
// string (mode letter, tag, command) from standard input, runs the job with
// the program folder current and first on the search path, and creates
// <tag>.TAG last, whatever happened (unless it was told to end while a
// terminal window ran the job).
#include "worker.h"

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>
#include <unistd.h>

int main(int argc, char **argv)
{
    using namespace mrvdos;
    WorkerContext context;
    context.selfPath = selfExecutable();
    context.programDir = folderOf(context.selfPath);
    bool inner = false;
    std::string innerTag, handOver;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--window") {
            context.windowed = true;
        } else if (a == "--in-window" && i + 2 < argc) {
            // The run in a terminal window: its tag, and where the worker
            // holds its argument string.
            inner = true;
            innerTag = argv[++i];
            handOver = argv[++i];
        }
    }
    if (::chdir(context.programDir.c_str()) != 0) {
        std::cerr << "mrvdos: cannot enter the program folder " << context.programDir << std::endl;
    }
    ::unsetenv("MRVDOS_WINDOW"); // set again only inside a run's window
    const char *path = std::getenv("PATH");
    const std::string searchPath = context.programDir + (path && *path ? ":" + std::string(path) : "");
    ::setenv("PATH", searchPath.c_str(), 1);

    if (inner)
        return runInWindow(context, innerTag, handOver);

    const std::string text = toolsupport::readJobString(std::cin);

    int status = 1;
    const std::optional<Job> job = parseJob(text);
    std::string tag = text.size() >= 9 ? text.substr(1, 8) : std::string();
    if (!job) {
        std::cerr << "mrvdos: the argument string is not a mode letter, a tag and a command" << std::endl;
    } else {
        try {
            const std::optional<int> ran = runJob(context, *job);
            if (!ran)
                return 128 + SIGTERM; // told to end: the program has given up on this session
            status = *ran;
        } catch (const std::exception &e) {
            std::cerr << "mrvdos: " << e.what() << std::endl;
        }
    }
    if (!tag.empty() && !createMarker(context.programDir, tag) && isValidTag(tag))
        std::cerr << "mrvdos: cannot create " << tag << ".TAG" << std::endl;
    return status;
}
