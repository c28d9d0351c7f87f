// Starting gpg and collecting what it says.
#include "gpg_runner.h"

#include <QProcess>

#include <fcntl.h>
#include <unistd.h>

namespace morvel::pgp {

bool GpgResult::hasStatus(const QString &keyword) const
{
    for (const QString &s : status)
        if (s == keyword || s.startsWith(keyword + u' '))
            return true;
    return false;
}

QString GpgResult::statusArgs(const QString &keyword) const
{
    for (const QString &s : status)
        if (s.startsWith(keyword + u' '))
            return s.mid(keyword.size() + 1);
    return {};
}

QProcessEnvironment gpgEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("PGPPASS"));
    env.remove(QStringLiteral("PGPPASSFD"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    return env;
}

GpgResult runGpg(const GpgRun &run)
{
    GpgResult result;
    int pipeFds[2] = {-1, -1};
    if (run.passphrase) {
        if (pipe2(pipeFds, O_CLOEXEC) != 0)
            return result;
        // A passphrase is far below the pipe's buffer, so it is written whole
        // before gpg starts and the write end closed: gpg reads it to EOF.
        const QByteArray line = *run.passphrase + '\n';
        const bool written = write(pipeFds[1], line.constData(), size_t(line.size())) == line.size();
        close(pipeFds[1]);
        if (!written) {
            close(pipeFds[0]);
            return result;
        }
    }

    QStringList args = run.args;
    if (pipeFds[0] >= 0)
        args.prepend(QStringLiteral("--passphrase-fd=%1").arg(pipeFds[0]));
    QProcess p;
    p.setProgram(QStringLiteral("gpg"));
    p.setArguments(args);
    p.setProcessEnvironment(gpgEnvironment());
    if (run.interactive) {
        p.setProcessChannelMode(QProcess::ForwardedOutputChannel);
        p.setInputChannelMode(QProcess::ForwardedInputChannel);
    } else if (run.forwardStdin) {
        p.setInputChannelMode(QProcess::ForwardedInputChannel);
    } else {
        p.setStandardInputFile(QProcess::nullDevice());
    }
    const int readFd = pipeFds[0];
    if (readFd >= 0) {
        // Only gpg inherits the read end: it is close-on-exec everywhere else.
        p.setChildProcessModifier([readFd] { fcntl(readFd, F_SETFD, 0); });
    }

    p.start();
    if (readFd >= 0)
        close(readFd);
    if (!p.waitForStarted(-1))
        return result;
    result.started = true;

    QByteArray err;
    bool sinkOk = true;
    auto drain = [&] {
        const QByteArray data = p.readAllStandardOutput();
        if (!data.isEmpty()) {
            if (run.sink) {
                if (sinkOk && !run.sink(data))
                    sinkOk = false;
            } else {
                result.output += data;
            }
        }
        err += p.readAllStandardError();
    };
    while (!p.waitForFinished(100))
        drain();
    drain();

    for (const QByteArray &raw : err.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(QStringLiteral("[GNUPG:] ")))
            result.status << line.mid(9);
        else if (!line.isEmpty())
            result.messages << line;
    }
    result.exitCode = (p.exitStatus() == QProcess::NormalExit && sinkOk) ? p.exitCode() : -1;
    return result;
}

void forgetPassphrases(const QString &home)
{
    // What "gpgconf --reload gpg-agent" does, without the program between:
    // the agent of this key folder drops its cache; none is started for it.
    QProcess p;
    p.setProgram(QStringLiteral("gpg-connect-agent"));
    p.setArguments({QStringLiteral("--homedir"), home, QStringLiteral("--no-autostart"), QStringLiteral("RELOADAGENT"),
                    QStringLiteral("/bye")});
    p.setProcessEnvironment(gpgEnvironment());
    p.setStandardInputFile(QProcess::nullDevice());
    p.start();
    p.waitForFinished(-1);
}

} // namespace morvel::pgp
