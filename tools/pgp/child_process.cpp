// posix_spawn and a poll() loop over the child's output pipes.
#include "child_process.h"
#include "pgp_text.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <paths.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace morvel::pgp {

namespace {

struct Pipe {
    int read = -1;
    int write = -1;
    bool open()
    {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return false;
        read = fds[0];
        write = fds[1];
        return true;
    }
    ~Pipe()
    {
        for (int fd : {read, write})
            if (fd >= 0)
                ::close(fd);
    }
};

std::vector<char *> pointersTo(std::vector<std::string> &strings)
{
    std::vector<char *> p;
    for (std::string &s : strings)
        p.push_back(s.data());
    p.push_back(nullptr);
    return p;
}

// Reads both pipes until each is at its end, or until the program has
// ended (its pidfd, when there is one, turns readable) and they hold no
// more: something the program started may keep a copy of a pipe open long
// after it. The pipes are closed after.
void readUntilEnd(Pipe &out, Pipe &err, int pidfd, const ChildSetup &setup)
{
    Pipe *pipes[2] = {&out, &err};
    const std::function<void(std::string_view)> *handlers[2] = {&setup.onStdout, &setup.onStderr};
    // Closed, the pipes can no longer hold the program up.
    const auto closeAll = [&pipes] {
        for (Pipe *p : pipes)
            if (p->read >= 0)
                ::close(std::exchange(p->read, -1));
    };
    char buffer[65536];
    bool ended = false;
    for (;;) {
        pollfd fds[3];
        int open = 0;
        for (int i = 0; i < 2; ++i) {
            fds[i] = {pipes[i]->read, POLLIN, 0};
            open += pipes[i]->read >= 0;
        }
        fds[2] = {ended ? -1 : pidfd, POLLIN, 0};
        if (open == 0)
            return;
        // Once the program has ended, what is left in the pipes is read
        // without waiting for more.
        if (::poll(fds, 3, ended ? 0 : -1) < 0) {
            if (errno == EINTR)
                continue;
            closeAll();
            return;
        }
        bool readAny = false;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;
            readAny = true;
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n < 0 && (errno == EINTR || errno == EAGAIN))
                continue;
            if (n <= 0) {
                ::close(std::exchange(pipes[i]->read, -1));
            } else if (*handlers[i]) {
                (*handlers[i])(std::string_view(buffer, size_t(n)));
            }
        }
        if (ended && !readAny) {
            closeAll();
            return;
        }
        ended = ended || fds[2].revents != 0;
    }
}

} // namespace

std::string findOnPath(const std::string &name)
{
    const char *path = std::getenv("PATH");
    const std::string folders = path ? path : _PATH_DEFPATH;
    for (const std::string &folder : split(folders, ':')) {
        if (folder.empty())
            continue;
        const std::string candidate = folder + "/" + name;
        struct stat st {};
        if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

ChildExit runChild(const std::string &program, const ChildSetup &setup)
{
    ChildExit result;
    const std::string path = program.find('/') == std::string::npos ? findOnPath(program) : program;
    if (path.empty())
        return result;
    Pipe out, err;
    if ((!setup.inheritStdout && !out.open()) || !err.open())
        return result;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!setup.inheritStdin)
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (!setup.inheritStdout)
        posix_spawn_file_actions_adddup2(&actions, out.write, 1);
    posix_spawn_file_actions_adddup2(&actions, err.write, 2);
    // A descriptor duplicated onto itself loses close-on-exec in the child
    // alone: the program inherits it, nothing started later does.
    if (setup.inheritFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, setup.inheritFd, setup.inheritFd);

    std::vector<std::string> argv{path};
    argv.insert(argv.end(), setup.args.begin(), setup.args.end());
    std::vector<std::string> envp = setup.environment;
    std::vector<char *> argvp = pointersTo(argv), envpp = pointersTo(envp);
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, path.c_str(), &actions, nullptr, argvp.data(), envpp.data());
    posix_spawn_file_actions_destroy(&actions);
    for (Pipe *p : {&out, &err}) {
        if (p->write >= 0)
            ::close(p->write);
        p->write = -1;
    }
    if (spawned != 0)
        return result;
    result.started = true;

    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    readUntilEnd(out, err, pidfd, setup);
    if (pidfd >= 0)
        ::close(pidfd);
    int status = 0;
    pid_t waited;
    do
        waited = ::waitpid(pid, &status, 0);
    while (waited < 0 && errno == EINTR);
    if (waited == pid && WIFEXITED(status)) {
        result.normalExit = true;
        result.exitCode = WEXITSTATUS(status);
    }
    return result;
}

} // namespace morvel::pgp
