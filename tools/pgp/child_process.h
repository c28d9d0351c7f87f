// Starting a program found on the search path without a shell, and reading
// its standard output and error together until it ends, so that neither
// pipe can fill up and stop it.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace morvel::pgp {

struct ChildSetup {
    std::vector<std::string> args;     // without the program name
    std::vector<std::string> environment; // NAME=value
    bool inheritStdin = false;  // else /dev/null
    bool inheritStdout = false; // else read into onStdout
    int inheritFd = -1;         // one more descriptor the program keeps
    std::function<void(std::string_view)> onStdout;
    std::function<void(std::string_view)> onStderr;
};

struct ChildExit {
    bool started = false;
    bool normalExit = false; // ended by itself, not by a signal
    int exitCode = -1;
};

// The first executable file called name in a folder of PATH; empty if none.
std::string findOnPath(const std::string &name);

// Runs the program and waits for it.
ChildExit runChild(const std::string &program, const ChildSetup &setup);

} // namespace morvel::pgp
