// The DOS worker behind MRVMin.pif and MRVWin.pif. It reads the argument
// string (mode letter, tag, command) from standard input, runs the job with
// the program folder current and first on the search path, and creates
// <tag>.TAG last, whatever happened.
#include "book_start.h"
#include "worker.h"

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
    std::string text;
    bool inner = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--window")
            context.windowed = true;
        else if (a == "--in-window" && i + 1 < argc) {
            inner = true;
            text = argv[++i];
        } else if (a == "--in-window-file" && i + 1 < argc) {
            // A book run's string, left in a private file that goes at once.
            inner = true;
            text = takeHandOver(argv[++i]).value_or(std::string());
        }
    }
    if (::chdir(context.programDir.c_str()) != 0) {
        std::cerr << "mrvdos: cannot enter the program folder " << context.programDir << std::endl;
    }
    ::unsetenv("MRVDOS_WINDOW"); // set again only inside a run's window
    const char *path = std::getenv("PATH");
    const std::string searchPath = context.programDir + (path && *path ? ":" + std::string(path) : "");
    ::setenv("PATH", searchPath.c_str(), 1);

    if (inner) {
        const std::optional<Job> job = parseJob(text);
        return job ? runInWindow(context, *job) : 1;
    }

    text = toolsupport::readJobString(std::cin);

    int status = 1;
    const std::optional<Job> job = parseJob(text);
    std::string tag = text.size() >= 9 ? text.substr(1, 8) : std::string();
    if (!job) {
        std::cerr << "mrvdos: the argument string is not a mode letter, a tag and a command" << std::endl;
    } else {
        try {
            status = runJob(context, *job);
        } catch (const std::exception &e) {
            std::cerr << "mrvdos: " << e.what() << std::endl;
        }
    }
    if (!tag.empty() && !createMarker(context.programDir, tag) && isValidTag(tag))
        std::cerr << "mrvdos: cannot create " << tag << ".TAG" << std::endl;
    return status;
}
