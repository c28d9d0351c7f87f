// A stand-in terminal emulator: "fake_terminal -e PROGRAM ARGS..." notes its
// arguments in terminal.out in its current folder and runs the program with
// no input, as a window that the user closes at once. MORVEL_FAKE_TERMINAL
// picks another kind: "server" hands the program to a terminal server (a
// process of its own session) and returns at once; "fail" ends with status 1
// without running anything, as a terminal without a display does.
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <unistd.h>

int main(int argc, char **argv)
{
    std::ofstream out("terminal.out", std::ios::binary | std::ios::app);
    for (int i = 1; i < argc; ++i)
        out << argv[i] << '\n';
    out.close();
    if (argc < 3 || std::string(argv[1]) != "-e")
        return 2;
    const char *kindText = std::getenv("MORVEL_FAKE_TERMINAL");
    const std::string kind = kindText ? kindText : "";
    if (kind == "fail")
        return 1;
    if (kind == "server") {
        const pid_t server = ::fork();
        if (server != 0)
            return server > 0 ? 0 : 1;
        ::setsid();
    }
    const int none = ::open("/dev/null", O_RDONLY);
    ::dup2(none, 0);
    ::execv(argv[2], argv + 2);
    return 127;
}
