// Terminal questions, passphrase sources and wiping.
#include "console.h"
#include "pgp_text.h"
#include "tool_support.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace morvel::pgp {

namespace {

std::string firstLine(std::string data)
{
    // Keeps the text before the first newline and drops one trailing '\r', e.g. "secret\r\nrest"
    // gives "secret".
    const size_t end = data.find('\n');
    if (end != std::string::npos)
        data.resize(end);
    if (endsWith(data, "\r"))
        data.pop_back();
    return data;
}

ssize_t readSome(int fd, char *buffer, size_t size)
{
    ssize_t n;
    do
        n = ::read(fd, buffer, size);
    while (n < 0 && errno == EINTR);
    return n;
}

std::optional<std::string> readDescriptor(int fd)
{
    std::string data;
    char buf[256];
    // Reads until a newline, end of input, an error, or more than 65536 bytes. The descriptor is
    // always closed, so PGPPASSFD can be read only once; if nothing was read, the result is empty
    // and the caller falls back to PGPPASS.
    for (;;) {
        const ssize_t n = readSome(fd, buf, sizeof buf);
        if (n <= 0)
            break;
        data.append(buf, size_t(n));
        if (data.find('\n') != std::string::npos || data.size() > 65536)
            break;
    }
    ::close(fd);
    if (data.empty())
        return std::nullopt;
    return firstLine(data);
}

struct Tty {
    // /dev/tty reaches the user even when standard input and output are redirected; fd is -1 when
    // there is no controlling terminal.
    int fd = ::open("/dev/tty", O_RDWR | O_CLOEXEC);
    ~Tty()
    {
        if (fd >= 0)
            ::close(fd);
    }
    void say(const std::string &text) const { toolsupport::writeAll(fd, text); }
    // The prompt shows once echo is off and typed-ahead input is dropped,
    // so an answer typed after the prompt is never lost.
    std::optional<std::string> line(const std::string &prompt, bool echo) const
    {
        termios old{};
        const bool isTerm = tcgetattr(fd, &old) == 0;
        if (isTerm && !echo) {
            termios quiet = old;
            quiet.c_lflag &= ~tcflag_t(ECHO);
            // TCSAFLUSH also throws away input typed before the prompt.
            tcsetattr(fd, TCSAFLUSH, &quiet);
        }
        say(prompt);
        std::string data;
        char c;
        bool got = false;
        // Reading one byte at a time consumes nothing past the newline. End of input before any
        // byte yields no answer.
        while (readSome(fd, &c, 1) == 1) {
            got = true;
            if (c == '\n')
                break;
            data += c;
        }
        if (isTerm && !echo) {
            tcsetattr(fd, TCSAFLUSH, &old);
            // The user's Enter was not echoed, so the line is ended here.
            say("\n");
        }
        if (!got)
            return std::nullopt;
        return firstLine(data);
    }
};

} // namespace

PassphraseSource::PassphraseSource(std::optional<std::string> fromCommandLine)
{
    if (fromCommandLine) {
        given_ = std::move(fromCommandLine);
        return;
    }
    const char *fdText = std::getenv("PGPPASSFD");
    if (fdText && *fdText) {
        const std::optional<long long> fd = toInteger(fdText);
        // The number must fit an int: 0 to 2147483647. An invalid number, or a descriptor that
        // yields nothing, falls through to PGPPASS.
        if (fd && *fd >= 0 && *fd <= 2147483647LL) {
            given_ = readDescriptor(int(*fd));
            if (given_)
                return;
        }
    }
    if (const char *pass = std::getenv("PGPPASS"))
        given_ = pass;
}

bool haveTerminal()
{
    return Tty().fd >= 0;
}

std::optional<std::string> askPassphrase(const std::string &prompt, bool confirm)
{
    Tty tty;
    if (tty.fd < 0)
        return std::nullopt;
    const std::optional<std::string> first = tty.line(prompt, false);
    if (!first || !confirm)
        return first;
    const std::optional<std::string> second = tty.line("Enter same pass phrase again: ", false);
    // This also counts as different when the second answer is missing.
    if (second != first) {
        tty.say("\nError: Pass phrases were different.\n");
        return std::nullopt;
    }
    return first;
}

bool askYesNo(const std::string &question)
{
    Tty tty;
    if (tty.fd < 0)
        return false;
    const std::optional<std::string> answer = tty.line(question, true);
    if (!answer)
        return false;
    // Only the first non-blank character counts: "  yes" is yes, and an empty answer is no.
    const size_t first = answer->find_first_not_of(" \t\n\v\f\r");
    return first != std::string::npos && ((*answer)[first] == 'y' || (*answer)[first] == 'Y');
}

bool wipeFile(const std::string &path)
{
    // O_CREAT means a missing path is created and then removed.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0;
    const std::string zeros(64 * 1024, '\0');
    // Zeros are written in 64 KiB blocks, e.g. a 100 KiB file takes 64 KiB and then 36 KiB; the
    // file is removed only if every write succeeded.
    for (off_t left = ok ? st.st_size : 0; ok && left > 0; left -= off_t(zeros.size()))
        ok = toolsupport::writeAll(fd, {zeros.data(), size_t(std::min<off_t>(left, off_t(zeros.size())))});
    ::fsync(fd);
    ::close(fd);
    return ok && ::unlink(path.c_str()) == 0;
}

void scrubPassphraseArguments(int argc, char **argv)
{
    bool optionsEnded = false;
    // Only arguments before "--" are looked at, and long options are skipped.
    for (int i = 1; i < argc; ++i) {
        char *a = argv[i];
        if (optionsEnded)
            continue;
        if (std::strcmp(a, "--") == 0) {
            optionsEnded = true;
            continue;
        }
        if (a[0] != '-' || a[1] == '-')
            continue;
        const char *z = std::strchr(a + 1, 'z');
        // Matches a cluster in which 'z' comes after letters from that set only, e.g. "-ez"; "-kz"
        // or "-zx" also match, while "-qz" does not.
        if (!z || std::strspn(a + 1, "escatwfkvxrg") != size_t(z - (a + 1)))
            continue;
        // "-ezsecret" has the text after 'z' overwritten with NULs; a bare "-z" has the whole next
        // argument zeroed, which the loop then skips as an empty string.
        if (z[1] != '\0')
            std::memset(const_cast<char *>(z) + 1, 0, std::strlen(z + 1));
        else if (i + 1 < argc)
            std::memset(argv[i + 1], 0, std::strlen(argv[i + 1]));
    }
}

} // namespace morvel::pgp
