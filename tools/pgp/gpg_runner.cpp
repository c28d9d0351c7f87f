// Starting gpg and collecting what it says.
#include "gpg_runner.h"
#include "child_process.h"
#include "pgp_text.h"
#include "tool_support.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

extern char **environ;

namespace morvel::pgp {

namespace {

// The environment gpg runs in: ours without the passphrase variables, so
// that neither gpg nor an agent it starts ever holds them.
std::vector<std::string> gpgEnvironment()
{
    std::vector<std::string> env;
    for (char **e = environ; e && *e; ++e) {
        const std::string_view entry(*e);
        const size_t eq = entry.find('=');
        if (eq == std::string_view::npos)
            continue;
        const std::string_view name = entry.substr(0, eq);
        if (name != "PGPPASS" && name != "PGPPASSFD" && name != "LC_ALL")
            env.emplace_back(entry);
    }
    env.emplace_back("LC_ALL=C.UTF-8");
    return env;
}

// A pipe holding the passphrase line, its write end closed; the read end
// (close-on-exec) is returned, or -1.
int passphrasePipe(const std::string &passphrase)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return -1;
    // The line is written whole before gpg starts, and gpg reads it to EOF:
    // a passphrase is far below the pipe's buffer. One that is not fails
    // here rather than waiting for a reader that is not there yet.
    const std::string line = passphrase + '\n';
    const bool written = ::fcntl(fds[1], F_SETFL, O_NONBLOCK) == 0 && toolsupport::writeAll(fds[1], line);
    ::close(fds[1]);
    if (!written) {
        ::close(fds[0]);
        return -1;
    }
    return fds[0];
}

} // namespace

bool GpgResult::hasStatus(std::string_view keyword) const
{
    for (const std::string &s : status)
        if (s == keyword || (startsWith(s, keyword) && s.size() > keyword.size() && s[keyword.size()] == ' '))
            return true;
    return false;
}

std::string GpgResult::statusArgs(std::string_view keyword) const
{
    for (const std::string &s : status)
        if (startsWith(s, keyword) && s.size() > keyword.size() && s[keyword.size()] == ' ')
            return s.substr(keyword.size() + 1);
    return {};
}

GpgResult runGpg(const GpgRun &run)
{
    GpgResult result;
    int readFd = -1;
    if (run.passphrase) {
        if (run.passphrase->size() > kLongestPassphrase) {
            result.passphraseTooLong = true;
            return result;
        }
        readFd = passphrasePipe(*run.passphrase);
        if (readFd < 0)
            return result;
    }

    ChildSetup setup;
    if (readFd >= 0)
        setup.args.push_back("--passphrase-fd=" + std::to_string(readFd));
    setup.args.insert(setup.args.end(), run.args.begin(), run.args.end());
    setup.environment = gpgEnvironment();
    setup.inheritStdin = run.interactive || run.forwardStdin;
    setup.inheritStdout = run.interactive;
    setup.inheritFd = readFd;
    bool sinkOk = true;
    setup.onStdout = [&](std::string_view data) {
        if (!run.sink)
            result.output += data;
        else if (sinkOk && !run.sink(data))
            sinkOk = false;
    };
    std::string err;
    setup.onStderr = [&err](std::string_view data) { err += data; };

    const ChildExit exit = runChild("gpg", setup);
    if (readFd >= 0)
        ::close(readFd);
    if (!exit.started)
        return result;
    result.started = true;

    for (const std::string &raw : split(err, '\n')) {
        const std::string line = trimmed(raw);
        if (startsWith(line, "[GNUPG:] "))
            result.status.push_back(line.substr(9));
        else if (!line.empty())
            result.messages.push_back(line);
    }
    result.exitCode = exit.normalExit && sinkOk ? exit.exitCode : -1;
    return result;
}

void forgetPassphrases(const std::string &home)
{
    // What "gpgconf --reload gpg-agent" does, without the program between:
    // the agent of this key folder drops its cache; none is started for it.
    ChildSetup setup;
    setup.args = {"--homedir", home, "--no-autostart", "RELOADAGENT", "/bye"};
    setup.environment = gpgEnvironment();
    runChild("gpg-connect-agent", setup);
}

} // namespace morvel::pgp
