// The DOS worker's runs (see worker.h). Programs are started with an
// argument vector, never through a shell; a PGP passphrase leaves through
// a pipe named by PGPPASSFD.
#include "worker.h"

#include "book_start.h"
#include "window_run.h"
#include "tool_support.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace mrvdos {

namespace {

// runBatch refuses a depth above this, and every .bat name adds one, so a job may nest eight batch
// files; the ninth fails with status 1.
constexpr int kMaxBatchDepth = 8;
// A longer passphrase is wiped and refused before any file is opened or program started.
constexpr size_t kMaxPassphrase = 4096;

void say(const std::string &text) { std::cerr << "mrvdos: " << text << std::endl; }

// stat follows symbolic links, so a link to a regular file counts as a file here.
bool isFile(const std::string &path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool isExecutable(const std::string &path) { return isFile(path) && ::access(path.c_str(), X_OK) == 0; }

// The program folder is searched first, without regard to letter case (as
// DOS names were); then the rest of the search path.
std::string findProgram(const WorkerContext &context, const std::string &name)
{
    // A name with a slash is used as given, unchecked; if it cannot run, execv fails in the child
    // and the status is 127.
    if (name.find('/') != std::string::npos)
        return name;
    if (DIR *dir = ::opendir(context.programDir.c_str())) {
        std::string found;
        while (dirent *entry = ::readdir(dir)) {
            const std::string entryName = entry->d_name;
            if (equalsNoCase(entryName, name) && isExecutable(context.programDir + "/" + entryName)) {
                found = context.programDir + "/" + entryName;
                // Every case-insensitive match replaces the last one. An exact-case match ends the
                // scan, so with both "PGP" and "pgp" present, "pgp" picks its own spelling.
                if (entryName == name)
                    break;
            }
        }
        ::closedir(dir);
        // An unreadable program folder, or one without a match, falls through to the search path.
        if (!found.empty())
            return found;
    }
    const char *path = std::getenv("PATH");
    // An unset PATH gives one empty entry, which is skipped, so only the program folder is
    // searched.
    std::string rest = path ? path : "";
    size_t start = 0;
    // Using <= lets a trailing colon yield a last, empty entry. Empty entries are skipped rather
    // than read as the current folder, e.g. "/bin::/usr/bin" tries only "/bin" and "/usr/bin".
    while (start <= rest.size()) {
        const size_t end = rest.find(':', start);
        const std::string folder = rest.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!folder.empty() && isExecutable(folder + "/" + name))
            return folder + "/" + name;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    // Empty means not found; execute then returns 127.
    return {};
}

int statusOf(int waitStatus)
{
    if (WIFEXITED(waitStatus))
        return WEXITSTATUS(waitStatus);
    if (WIFSIGNALED(waitStatus)) {
        say("the program ended by signal " + std::to_string(WTERMSIG(waitStatus)));
        // The shell's convention: a program killed by signal 9 gives 137.
        return 128 + WTERMSIG(waitStatus);
    }
    return 1;
}

int waitFor(pid_t pid)
{
    int status = 0;
    // A wait cut short by a signal is retried; any other failure gives status 1.
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return 1;
    }
    return statusOf(status);
}

// The internal commands that batch lines may use.
bool runBuiltin(const Command &command, int *status)
{
    const std::string &name = command.argv[0];
    // Each file is tried even after one fails, and any failure makes the status 1; "del" with no
    // names succeeds. A folder counts as not found, and a link to a file passes the check and
    // unlink then removes the link itself.
    if (equalsNoCase(name, "del") || equalsNoCase(name, "erase")) {
        *status = 0;
        for (size_t i = 1; i < command.argv.size(); ++i) {
            const std::string &file = command.argv[i];
            if (!isFile(file)) {
                say("file not found: " + file);
                *status = 1;
            } else if (::unlink(file.c_str()) != 0) {
                say("cannot delete " + file + ": " + std::strerror(errno));
                *status = 1;
            }
        }
        return true;
    }
    if (equalsNoCase(name, "echo")) {
        // Arguments are joined with single spaces, so "echo a   b" prints "a b"; with no arguments
        // an empty line is printed.
        std::string text;
        for (size_t i = 1; i < command.argv.size(); ++i)
            text += (i > 1 ? " " : "") + command.argv[i];
        std::cout << text << std::endl;
        *status = 0;
        return true;
    }
    return false;
}

// Declared ahead because execute and runBatch call each other.
int runBatch(const WorkerContext &context, const std::string &file, int depth);

int execute(const WorkerContext &context, Command command, int depth)
{
    if (command.argv.empty()) {
        say("no command given");
        return 1;
    }
    // Matched without regard to case, e.g. "SETUP.BAT", before any passphrase or redirection
    // handling.
    if (endsWithNoCase(command.argv[0], ".bat"))
        return runBatch(context, command.argv[0], depth + 1);

    std::optional<std::string> pass;
    // Only a PGP program's arguments are searched for a passphrase; from here on, every way out of
    // this function wipes it.
    if (isPgpProgram(command.argv[0]))
        pass = takePassphrase(command.argv);
    if (pass && pass->size() > kMaxPassphrase) {
        toolsupport::wipe(*pass);
        say("passphrase too long");
        return 1;
    }

    int outFd = -1;
    if (!command.outputFile.empty()) {
        // A symbolic link planted at the target must not redirect the job
        // into another file: a link is an error, never followed.
        const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | (command.append ? O_APPEND : O_TRUNC);
        outFd = ::open(command.outputFile.c_str(), flags, 0600);
        // What a job writes (a key listing, a decrypted file) is the owner's
        // alone, also in a file that others could read before.
        if (outFd >= 0 && ::fchmod(outFd, 0600) != 0) {
            ::close(outFd);
            outFd = -1;
        }
        if (outFd < 0) {
            say("cannot write " + command.outputFile + ": " +
                (errno == ELOOP ? std::string("it is a symbolic link") : std::string(std::strerror(errno))));
            if (pass)
                toolsupport::wipe(*pass);
            return 1;
        }
    }

    int builtinStatus = 0;
    if (!pass) {
        // A builtin writes through file descriptor 1, so that descriptor is pointed at the output
        // file and restored afterwards. The flush must come before the restore, or buffered echo
        // text would reach the terminal instead.
        const int savedOut = outFd >= 0 ? ::dup(1) : -1;
        if (outFd >= 0)
            ::dup2(outFd, 1);
        const bool builtin = runBuiltin(command, &builtinStatus);
        std::cout.flush();
        if (savedOut >= 0) {
            ::dup2(savedOut, 1);
            ::close(savedOut);
        }
        // When this is not a builtin, stdout is already restored and outFd stays open for the
        // child.
        if (builtin) {
            if (outFd >= 0)
                ::close(outFd);
            return builtinStatus;
        }
    }

    const std::string program = findProgram(context, command.argv[0]);
    if (program.empty()) {
        say("program not found: " + command.argv[0]);
        if (outFd >= 0)
            ::close(outFd);
        if (pass)
            toolsupport::wipe(*pass);
        // 127, as a shell gives for a command it cannot find.
        return 127;
    }

    // The passphrase is in the pipe before the program starts, so no
    // writer has to wait on a reader.
    int passFd = -1;
    if (pass) {
        int fds[2];
        // This pipe is not close-on-exec, so its read end survives execv and PGPPASSFD can name
        // it. The write end is closed before the fork, so the reader sees end of input after the
        // passphrase.
        if (::pipe(fds) != 0) {
            toolsupport::wipe(*pass);
            say("cannot make a pipe");
            return 1;
        }
        const ssize_t written = ::write(fds[1], pass->data(), pass->size());
        toolsupport::wipe(*pass);
        ::close(fds[1]);
        if (written < 0) {
            ::close(fds[0]);
            say("cannot hand over the passphrase");
            return 1;
        }
        passFd = fds[0];
    }

    // The pointers refer into command's own strings, which live until execute returns, past both
    // execv and the wait.
    std::vector<char *> argv;
    for (std::string &a : command.argv)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    // Flushed before fork so text still buffered is not written twice, once by each process.
    std::cout.flush();
    const pid_t pid = ::fork();
    if (pid == 0) {
        // dup2 gives the new descriptor 1 no close-on-exec flag, so the program keeps the output
        // file while the O_CLOEXEC original closes at exec.
        if (outFd >= 0)
            ::dup2(outFd, 1);
        if (passFd >= 0) {
            const std::string fd = std::to_string(passFd);
            ::setenv("PGPPASSFD", fd.c_str(), 1);
        } else {
            ::unsetenv("PGPPASSFD");
        }
        ::execv(program.c_str(), argv.data());
        // After a failed execv the child reports through stdio and leaves with _exit, which skips
        // flushing the stream buffers it copied from the parent.
        std::fprintf(stderr, "mrvdos: cannot start %s: %s\n", program.c_str(), std::strerror(errno));
        ::_exit(127);
    }
    // The parent's copies are closed whether or not the fork worked; the child holds its own.
    if (outFd >= 0)
        ::close(outFd);
    if (passFd >= 0)
        ::close(passFd);
    if (pid < 0) {
        say("cannot start " + program);
        return 1;
    }
    return waitFor(pid);
}

int runLine(const WorkerContext &context, const std::vector<Word> &words, int depth)
{
    std::string error;
    // On failure, takeRedirection leaves its reason in error and returns no command.
    std::optional<Command> command = takeRedirection(words, &error);
    if (!command) {
        say(error);
        return 1;
    }
    return execute(context, std::move(*command), depth);
}

int runBatch(const WorkerContext &context, const std::string &file, int depth)
{
    if (depth > kMaxBatchDepth) {
        say("batch files nested too deep");
        return 1;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        say("cannot read batch file " + file);
        return 1;
    }
    int status = 0;
    std::string line;
    // Every line runs even after one fails. The status is that of the last line that ran, so lines
    // skipped by IF do not change it, and a file with nothing to run gives 0.
    while (std::getline(in, line)) {
        // getline drops the '\n', and this loop drops the '\r' of a DOS line ending.
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
            line.pop_back();
        const BatchLine parsed = parseBatchLine(line);
        switch (parsed.kind) {
        case BatchLine::Nothing:
            break;
        case BatchLine::IfExist:
            if (pathExists(parsed.file))
                status = runLine(context, parsed.words, depth);
            break;
        case BatchLine::IfNotExist:
            if (!pathExists(parsed.file))
                status = runLine(context, parsed.words, depth);
            break;
        case BatchLine::Run:
            status = runLine(context, parsed.words, depth);
            break;
        }
    }
    return status;
}

int appendBookError(const WorkerContext &context, const Job &job)
{
    // The .RUN file must already exist; nothing is created for a missing one.
    const std::string runFile = context.programDir + "/" + job.tag + ".RUN";
    if (!isFile(runFile)) {
        say("job file " + job.tag + ".RUN not found");
        return 1;
    }
    const char *marker = "=============================================Next_Part===\r\n";
    std::ofstream out(runFile, std::ios::binary | std::ios::app);
    out << marker << "MRV_BOOKERROR\r\n"
        << "mrvdos\r\n"
        << "no book worker\r\n"
        << "The book worker is not installed, so the book was not run.\r\n"
        << marker << "mrvdos\r\n"
        << "book worker not installed\r\n";
    out.flush();
    say("the book worker is not installed");
    // 1 when the notice was written and 2 when the stream failed.
    return out ? 1 : 2;
}

bool hasPassphrase(const Job &job)
{
    const std::vector<Word> words = splitDosLine(job.rest);
    if (words.empty() || !isPgpProgram(words[0].text))
        return false;
    // Works on a copy of the arguments, and the passphrase found is wiped at once, so only the
    // fact that one exists is kept.
    std::vector<std::string> argv = plainCommand(words).argv;
    std::optional<std::string> pass = takePassphrase(argv);
    if (pass)
        toolsupport::wipe(*pass);
    return pass.has_value();
}

int runHere(const WorkerContext &context, const Job &job)
{
    if (isBookMode(job.mode)) {
        const std::string program = findProgram(context, "mrvbook");
        // The book worker is found like any program, folder first; without it, the error is
        // appended to the job's .RUN file.
        return program.empty() ? appendBookError(context, job) : startBookWorker(program, jobString(job));
    }
    const std::vector<Word> words = splitDosLine(job.rest);
    // Mode 'd' goes through runLine, which takes redirection and so allows batch files to nest
    // from depth 0. Other modes pass plainCommand's result straight to execute.
    if (job.mode == 'd')
        return runLine(context, words, 0);
    return execute(context, plainCommand(words), 0);
}

// The window's run notes itself in <tag>.WRK and its end in <tag>.END.
toolsupport::WindowMarks windowMarks(const WorkerContext &context, const std::string &tag)
{
    return toolsupport::WindowMarks::at(context.programDir + "/" + tag);
}

bool wantsWindow(const WorkerContext &context, const Job &job)
{
    // 'M' and 'N' follow the windowed flag, while 'm' and 'n' never get a window. Any other mode
    // gets one for 'P' or when windowed, unless its line holds a passphrase; for example, 'P' with
    // a -z passphrase runs here.
    switch (job.mode) {
    case 'M':
    case 'N':
        return context.windowed;
    case 'm':
    case 'n':
        return false;
    default:
        // Runs that the user must see; a run that carries its passphrase
        // needs no answer and stays here.
        return (job.mode == 'P' || context.windowed) && !hasPassphrase(job);
    }
}

} // namespace

std::optional<int> runJob(const WorkerContext &context, const Job &job)
{
    if (!wantsWindow(context, job))
        return runHere(context, job);
    const std::string terminal = toolsupport::findTerminal();
    if (!terminal.empty()) {
        std::string text = jobString(job);
        const toolsupport::WindowRun window = toolsupport::runThroughTerminal(
            terminal, {context.selfPath, "--in-window", job.tag}, text, windowMarks(context, job.tag));
        toolsupport::wipe(text);
        // A run that went through the window gives 0 whatever the program's own status was.
        if (window.kind == toolsupport::WindowRun::Ran)
            return 0;
        if (window.kind == toolsupport::WindowRun::Stopped)
            return std::nullopt;
        // The run goes on here both when no terminal is found, which prints no message, and when
        // the window fails.
        say("no terminal window (" + window.why + "): the run goes on here, without one");
    }
    // Without a window the run goes on here (the program tells its user so).
    toolsupport::dropOutput();
    return runHere(context, job);
}

int runInWindow(const WorkerContext &context, const std::string &tag, const std::string &handOver)
{
    // The tag is checked before it is joined into file names under the program folder.
    if (!isValidTag(tag)) {
        std::cerr << "mrvdos: '" << tag << "' is not a run's tag" << std::endl;
        return 1;
    }
    // What runs here may ask its user on this window's terminal (the book
    // worker's conventional pass phrases); nothing else may.
    ::setenv("MRVDOS_WINDOW", "1", 1);
    const toolsupport::WindowMarks marks = windowMarks(context, tag);
    std::string refusal;
    std::optional<std::string> text = toolsupport::beginWindowRun(marks, handOver, refusal);
    if (!refusal.empty()) {
        std::cerr << "mrvdos: " << refusal << std::endl;
        return 1;
    }
    std::optional<Job> job = text ? parseJob(*text) : std::nullopt;
    if (text)
        toolsupport::wipe(*text);
    // A job is run only if it carries the tag this window was started for.
    if (!job || job->tag != tag) {
        // Taken back by the worker, which runs the job itself, or the
        // worker has ended: nothing to do here.
        toolsupport::abandonWindowRun(marks);
        return 1;
    }
    const int status = runHere(context, *job);
    toolsupport::wipe(job->rest);
    std::cout << "\nPress Enter to close this window." << std::flush;
    std::string ignored;
    std::getline(std::cin, ignored);
    // The end mark is left only after the user presses Enter, so it also covers the time spent
    // reading the output.
    toolsupport::endWindowRun(marks);
    return status;
}

} // namespace mrvdos
