// A stand-in for a program that the DOS worker starts: writes its arguments
// (one a line) to args.out in its current folder, the passphrase read from
// the descriptor in PGPPASSFD to pass.out, and its first argument to
// standard output. With the first argument "crash" it aborts; with "slow"
// it first waits as many seconds as its second argument says.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], "crash") == 0)
        std::abort();
    if (argc > 2 && std::strcmp(argv[1], "slow") == 0)
        ::sleep(static_cast<unsigned>(std::atoi(argv[2])));
    std::ofstream args("args.out", std::ios::binary);
    for (int i = 1; i < argc; ++i)
        args << argv[i] << '\n';
    if (const char *fd = std::getenv("PGPPASSFD")) {
        std::string pass;
        char buffer[256];
        ssize_t n;
        while ((n = ::read(std::atoi(fd), buffer, sizeof buffer)) > 0)
            pass.append(buffer, static_cast<size_t>(n));
        std::ofstream("pass.out", std::ios::binary) << pass;
    }
    if (argc > 1)
        std::cout << argv[1] << std::endl;
    return 0;
}
