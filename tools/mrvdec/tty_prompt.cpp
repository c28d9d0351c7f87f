// Terminal prompt with echo switched off while the passphrase is typed.
#include "tty_prompt.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace morvel::mrvdec {

std::optional<QByteArray> askOnTerminal(const QString &prompt)
{
    // Opens the terminal itself, so a redirected standard input or output does not matter;
    // O_NOCTTY keeps it from becoming the controlling terminal when there is none.
    const int fd = ::open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return std::nullopt;
    const QByteArray p = prompt.toLocal8Bit();
    (void)!::write(fd, p.constData(), size_t(p.size()));
    termios old{};
    // When the mode cannot be read, the reply is read with echo left unchanged.
    const bool haveMode = ::tcgetattr(fd, &old) == 0;
    if (haveMode) {
        termios quiet = old;
        // Only ECHO is cleared, so line editing stays; TCSAFLUSH drops any input typed before the
        // prompt.
        quiet.c_lflag &= ~tcflag_t(ECHO);
        ::tcsetattr(fd, TCSAFLUSH, &quiet);
    }
    QByteArray line;
    char c = 0;
    bool gotAny = false;
    // Reads a byte at a time up to '\n', '\r', end of file or an error.
    while (::read(fd, &c, 1) == 1) {
        gotAny = true;
        if (c == '\n' || c == '\r')
            break;
        line += c;
    }
    if (haveMode)
        ::tcsetattr(fd, TCSAFLUSH, &old);
    (void)!::write(fd, "\n", 1);
    ::close(fd);
    // An empty reply gives an empty array; nullopt only when end of file or an error came before
    // any byte.
    if (!gotAny)
        return std::nullopt;
    return line;
}

} // namespace morvel::mrvdec
