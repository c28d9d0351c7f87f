#include "window_run.h"

#include "hand_over.h"
#include "tool_support.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace toolsupport {

namespace {

using namespace std::chrono_literals;

constexpr auto kTick = 50ms;
constexpr auto kStartGrace = 5s;     // for a terminal server to start the inner run
constexpr auto kStopGrace = 1500ms;  // for the inner run to end on SIGTERM
constexpr auto kKillGrace = 500ms;   // and on SIGKILL

volatile sig_atomic_t g_stopRequested = 0;

void requestStop(int) { g_stopRequested = 1; }

// While the tool waits on a terminal, SIGTERM, SIGHUP and SIGINT only
// note that it must end, so that it can stop the inner run first.
class StopWatch {
public:
    StopWatch()
    {
        g_stopRequested = 0;
        struct sigaction note {};
        note.sa_handler = requestStop;
        sigemptyset(&note.sa_mask);
        for (size_t i = 0; i < std::size(kSignals); ++i)
            ::sigaction(kSignals[i], &note, &old_[i]);
    }
    ~StopWatch()
    {
        for (size_t i = 0; i < std::size(kSignals); ++i)
            ::sigaction(kSignals[i], &old_[i], nullptr);
    }
    StopWatch(const StopWatch &) = delete;
    StopWatch &operator=(const StopWatch &) = delete;
    bool requested() const { return g_stopRequested != 0; }

private:
    static constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};
    struct sigaction old_[std::size(kSignals)] {};
};

// A process that still runs; a zombie has ended.
bool processAlive(pid_t pid)
{
    if (pid <= 0 || (::kill(pid, 0) != 0 && errno != EPERM))
        return false;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const size_t close = line.rfind(')');
    return close == std::string::npos || close + 2 >= line.size() || line[close + 2] != 'Z';
}

pid_t innerRunId(const std::string &work)
{
    std::ifstream in(work);
    long id = 0;
    in >> id;
    return id > 0 ? static_cast<pid_t>(id) : 0;
}

// The inner run leads its own process group; the signal reaches all of it.
void signalRun(pid_t id, int sig)
{
    if (::kill(-id, sig) != 0)
        ::kill(id, sig);
}

// Some process of the run's group is still there (or its leader, when it
// has no group of its own).
bool runAlive(pid_t id)
{
    if (::kill(-id, 0) == 0 || errno == EPERM)
        return true;
    return processAlive(id);
}

class Terminal {
public:
    explicit Terminal(pid_t pid) : pid_(pid) {}
    // Reaps the terminal when it has ended; true while it runs.
    bool running()
    {
        if (pid_ <= 0)
            return false;
        int status = 0;
        const pid_t r = ::waitpid(pid_, &status, WNOHANG);
        if (r == 0)
            return true;
        if (r == pid_)
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        pid_ = 0;
        return false;
    }
    int status() const { return status_; }
    void stop()
    {
        if (!running())
            return;
        ::kill(pid_, SIGTERM);
        const auto until = std::chrono::steady_clock::now() + kKillGrace;
        while (running() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(10ms);
        if (running()) {
            ::kill(pid_, SIGKILL);
            int status = 0;
            ::waitpid(pid_, &status, 0);
            pid_ = 0;
        }
    }

private:
    pid_t pid_;
    int status_ = 0;
};

// Waits until the inner run and all it started are gone, reaping the
// terminal on the way (the inner run may be the terminal's own process).
bool waitGone(pid_t id, Terminal &terminal, std::chrono::milliseconds grace)
{
    const auto until = std::chrono::steady_clock::now() + grace;
    for (;;) {
        terminal.running();
        if (!runAlive(id))
            return true;
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(10ms);
    }
}

// The tool must end: no inner run may start the job any more, the one
// that runs is stopped, and the tool returns only when it is gone.
void stopRun(HandOver &handOver, Terminal &terminal, const std::string &work)
{
    if (std::optional<std::string> left = handOver.takeBack())
        wipe(*left);
    // Read after the string is gone: an inner run that took it had noted
    // its id before it did.
    if (const pid_t id = innerRunId(work)) {
        signalRun(id, SIGTERM);
        if (!waitGone(id, terminal, kStopGrace)) {
            signalRun(id, SIGKILL);
            waitGone(id, terminal, kKillGrace);
        }
    }
    terminal.stop();
}

} // namespace

WindowRun runThroughTerminal(const std::string &terminalPath, const std::vector<std::string> &inner,
                             const std::string &text, const WindowMarks &marks)
{
    std::optional<HandOver> handOver = HandOver::make(text);
    if (!handOver)
        return {WindowRun::NotRun, "the argument string could not be handed over"};
    const std::string &work = marks.work;
    const std::string &end = marks.end;
    auto cleanUp = [&] {
        ::unlink(end.c_str());
        ::unlink(work.c_str());
        ::unlink((work + ".new").c_str()); // an inner run stopped while it noted itself
    };

    StopWatch stop;
    std::vector<std::string> args = {terminalPath, "-e"};
    args.insert(args.end(), inner.begin(), inner.end());
    args.push_back(handOver->argument());
    std::vector<char *> argv;
    for (std::string &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execv(terminalPath.c_str(), argv.data());
        ::_exit(127);
    }
    if (pid < 0)
        return {WindowRun::NotRun, "the terminal could not be started"};
    Terminal terminal(pid);

    while (terminal.running()) {
        if (stop.requested()) {
            stopRun(*handOver, terminal, work);
            cleanUp();
            return {WindowRun::Stopped, {}};
        }
        std::this_thread::sleep_for(kTick);
    }
    // The terminal has ended; it may have handed the run to a server.
    const auto startBy = std::chrono::steady_clock::now() + kStartGrace;
    for (;;) {
        if (stop.requested()) {
            stopRun(*handOver, terminal, work);
            cleanUp();
            return {WindowRun::Stopped, {}};
        }
        if (pathExists(end))
            break;
        if (pathExists(work)) {
            if (!runAlive(innerRunId(work)))
                break; // the window was closed before the run ended, and all it started is gone
        } else if (terminal.status() != 0 || std::chrono::steady_clock::now() >= startBy) {
            // No inner run has taken the string: take it back, so that none
            // can start later, and let the tool run the job itself.
            if (std::optional<std::string> back = handOver->takeBack()) {
                wipe(*back);
                cleanUp();
                if (terminal.status() == 0)
                    return {WindowRun::NotRun, "the terminal window never started the run"};
                return {WindowRun::NotRun, terminalPath + " ended with status " + std::to_string(terminal.status())};
            }
            // An inner run took it; it noted itself first.
            if (!pathExists(work) && !pathExists(end))
                break;
            continue;
        }
        std::this_thread::sleep_for(kTick);
    }
    cleanUp();
    return {WindowRun::Ran, {}};
}

std::optional<std::string> beginWindowRun(const WindowMarks &marks, const std::string &handOver,
                                          std::string &refusal)
{
    // An argument that names no hand-over pipe of a launcher leaves every
    // mark, and whatever pipe it names, as they are.
    HandOverPipe pipe = HandOverPipe::open(handOver);
    refusal = pipe.refusal();
    if (!refusal.empty() || !pipe.isOpen())
        return std::nullopt; // refused, or the launcher has closed it: nothing to take, no mark
    // Its own process group, so that stopping the run reaches all of it.
    ::setpgid(0, 0);
    // Noted before the string is taken: a tool that finds the string gone
    // then knows which run has it. Whole or not there: the tool never reads
    // a part. Never in place of the mark of another run that still works.
    const std::string part = marks.work + ".new";
    std::ofstream(part) << ::getpid() << "\n";
    bool placed = ::link(part.c_str(), marks.work.c_str()) == 0;
    if (!placed && errno == EEXIST) {
        const pid_t holder = innerRunId(marks.work);
        if (holder > 0 && holder != ::getpid() && processAlive(holder)) {
            ::unlink(part.c_str());
            refusal = "process " + std::to_string(holder) + " already runs " + marks.work;
            return std::nullopt;
        }
    }
    if (placed)
        ::unlink(part.c_str());
    else
        ::rename(part.c_str(), marks.work.c_str()); // over a mark left by a run that is gone, or where no link can be made
    std::optional<std::string> text = pipe.take();
    if (!text)
        abandonWindowRun(marks); // taken back, or the tool has ended: nothing to do here
    return text;
}

void abandonWindowRun(const WindowMarks &marks)
{
    if (innerRunId(marks.work) == ::getpid())
        ::unlink(marks.work.c_str());
}

void endWindowRun(const WindowMarks &marks)
{
    createFile(marks.end);
    if (innerRunId(marks.work) == ::getpid())
        ::unlink(marks.work.c_str());
}

} // namespace toolsupport
