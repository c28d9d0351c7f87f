// Terminal questions, passphrase sources and wiping.
#include "console.h"

#include <QFile>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace morvel::pgp {

namespace {

QByteArray firstLine(QByteArray data)
{
    const qsizetype end = data.indexOf('\n');
    if (end >= 0)
        data.truncate(end);
    if (data.endsWith('\r'))
        data.chop(1);
    return data;
}

std::optional<QByteArray> readDescriptor(int fd)
{
    QByteArray data;
    char buf[256];
    for (;;) {
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0)
            break;
        data.append(buf, n);
        if (data.contains('\n') || data.size() > 65536)
            break;
    }
    close(fd);
    if (data.isEmpty())
        return std::nullopt;
    return firstLine(data);
}

struct Tty {
    int fd = open("/dev/tty", O_RDWR | O_CLOEXEC);
    ~Tty()
    {
        if (fd >= 0)
            close(fd);
    }
    void say(const QString &text) const
    {
        const QByteArray b = text.toLocal8Bit();
        [[maybe_unused]] const ssize_t n = write(fd, b.constData(), size_t(b.size()));
    }
    // The prompt shows once echo is off and typed-ahead input is dropped,
    // so an answer typed after the prompt is never lost.
    std::optional<QByteArray> line(const QString &prompt, bool echo) const
    {
        termios old{};
        const bool isTerm = tcgetattr(fd, &old) == 0;
        if (isTerm && !echo) {
            termios quiet = old;
            quiet.c_lflag &= ~tcflag_t(ECHO);
            tcsetattr(fd, TCSAFLUSH, &quiet);
        }
        say(prompt);
        QByteArray data;
        char c;
        bool got = false;
        while (read(fd, &c, 1) == 1) {
            got = true;
            if (c == '\n')
                break;
            data += c;
        }
        if (isTerm && !echo) {
            tcsetattr(fd, TCSAFLUSH, &old);
            say(QStringLiteral("\n"));
        }
        if (!got)
            return std::nullopt;
        return firstLine(data);
    }
};

} // namespace

PassphraseSource::PassphraseSource(std::optional<QString> fromCommandLine)
{
    if (fromCommandLine) {
        given_ = fromCommandLine->toUtf8();
        return;
    }
    const QByteArray fdText = qgetenv("PGPPASSFD");
    if (!fdText.isEmpty()) {
        bool ok = false;
        const int fd = fdText.toInt(&ok);
        if (ok && fd >= 0) {
            given_ = readDescriptor(fd);
            if (given_)
                return;
        }
    }
    if (qEnvironmentVariableIsSet("PGPPASS"))
        given_ = qgetenv("PGPPASS");
}

bool haveTerminal()
{
    return Tty().fd >= 0;
}

std::optional<QByteArray> askPassphrase(const QString &prompt, bool confirm)
{
    Tty tty;
    if (tty.fd < 0)
        return std::nullopt;
    const std::optional<QByteArray> first = tty.line(prompt, false);
    if (!first || !confirm)
        return first;
    const std::optional<QByteArray> second = tty.line(QStringLiteral("Enter same pass phrase again: "), false);
    if (second != first) {
        tty.say(QStringLiteral("\nError: Pass phrases were different.\n"));
        return std::nullopt;
    }
    return first;
}

bool askYesNo(const QString &question)
{
    Tty tty;
    if (tty.fd < 0)
        return false;
    const std::optional<QByteArray> answer = tty.line(question, true);
    return answer && answer->trimmed().toLower().startsWith('y');
}

bool wipeFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite))
        return false;
    const QByteArray zeros(64 * 1024, '\0');
    for (qint64 left = f.size(); left > 0; left -= zeros.size()) {
        if (f.write(zeros.constData(), qMin<qint64>(left, zeros.size())) < 0)
            return false;
    }
    f.flush();
    fsync(f.handle());
    f.close();
    return QFile::remove(path);
}

void scrubPassphraseArguments(int argc, char **argv)
{
    bool optionsEnded = false;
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
        if (!z || std::strspn(a + 1, "escatwfkvxrg") != size_t(z - (a + 1)))
            continue;
        if (z[1] != '\0')
            std::memset(const_cast<char *>(z) + 1, 0, std::strlen(z + 1));
        else if (i + 1 < argc)
            std::memset(argv[i + 1], 0, std::strlen(argv[i + 1]));
    }
}

} // namespace morvel::pgp
