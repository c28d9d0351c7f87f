// A stand-in terminal window for the key update test: "NAME -e PROGRAM
// ARGS..." runs the program on a pseudo-terminal of its own and answers
// each "(y/N)?" question with the letter in MORVEL_TEST_ANSWER, and the
// closing "Press Enter" with a line end, as a user at the window would.
// Pass phrase questions ("...phrase: ", "...again: ") get the lines of
// MORVEL_TEST_TYPED in turn, then empty lines.
#include <cstdlib>
#include <pty.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc < 3 || std::string(argv[1]) != "-e")
        return 2;
    const char *answer = std::getenv("MORVEL_TEST_ANSWER");
    const std::string reply = std::string(answer ? answer : "n") + "\n";
    const char *typedText = std::getenv("MORVEL_TEST_TYPED");
    std::string typed = typedText ? typedText : "";
    const auto nextTyped = [&typed] {
        const size_t end = typed.find('\n');
        std::string line = typed.substr(0, end);
        typed.erase(0, end == std::string::npos ? typed.size() : end + 1);
        return line + "\n";
    };
    int master = -1;
    const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    if (pid < 0)
        return 1;
    if (pid == 0) {
        ::execv(argv[2], argv + 2);
        ::_exit(127);
    }
    std::string seen;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n <= 0)
            break; // the program ended and closed its terminal
        seen.append(buffer, static_cast<size_t>(n));
        for (size_t at; (at = seen.find("(y/N)?")) != std::string::npos; seen.erase(0, at + 6))
            (void)!::write(master, reply.data(), reply.size());
        for (const char *question : {"phrase: ", "again: "})
            for (size_t at; (at = seen.find(question)) != std::string::npos;
                 seen.erase(0, at + std::string(question).size())) {
                const std::string line = nextTyped();
                (void)!::write(master, line.data(), line.size());
            }
        if (seen.find("Press Enter") != std::string::npos) {
            (void)!::write(master, "\n", 1);
            seen.clear();
        }
        if (seen.size() > 100000)
            seen.erase(0, seen.size() - 100);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return 0;
}
