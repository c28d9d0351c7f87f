// Process starts of the decryptor.
#include "commands.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace morvel::mrvdec {

// An empty or blank setting gives a Command with an empty program, which callers treat as not
// found. Words are split after runs of whitespace are collapsed, so "zapfile   /3" gives the name
// "zapfile" and the args ["/3"]. A name with a slash is used as given, but only when it is
// executable.
Command resolveCommand(const QString &setting, const QString &programDir)
{
    QStringList words = setting.simplified().split(u' ', Qt::SkipEmptyParts);
    Command c;
    if (words.isEmpty())
        return c;
    const QString name = words.takeFirst();
    c.args = words;
    if (name.contains(u'/')) {
        c.program = QFileInfo(name).isExecutable() ? name : QString();
        return c;
    }
    const QString local = QDir(programDir).filePath(name);
    // The isFile check keeps a folder of that name from being taken, since a folder also reports
    // as executable; failing that, the search path decides.
    if (QFileInfo(local).isExecutable() && QFileInfo(local).isFile())
        c.program = local;
    else
        c.program = QStandardPaths::findExecutable(name);
    return c;
}

// One PGP run per call; a failure at any stage returns ok false with a message and no plaintext.
PgpOutcome runPgpDecrypt(const Command &pgp, const QByteArray &armoured, const QByteArray &passphrase)
{
    PgpOutcome out;
    if (pgp.program.isEmpty()) {
        out.message = QStringLiteral("The PGP program was not found.");
        return out;
    }
    // O_CLOEXEC keeps both ends out of every child by default; only the child's modifier below
    // makes the read end inheritable, and only on descriptor 3.
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        out.message = QStringLiteral("No pipe for the passphrase.");
        return out;
    }
    // Written whole before PGP starts, so it must fit in the pipe: a longer
    // one would wait for a reader that is not there yet.
    QByteArray line = passphrase + '\n';
    // Non-blocking, so a full pipe returns at once instead of hanging. A partial write (n at least
    // 0 but short) or EAGAIN both count as too long.
    const ssize_t n = fcntl(fds[1], F_SETFL, O_NONBLOCK) == 0 ? write(fds[1], line.constData(), size_t(line.size()))
                                                                 : -1;
    const bool written = n == line.size();
    const bool tooLong = !written && (n >= 0 || errno == EAGAIN); // the pipe is full
    // The local copy of the passphrase is overwritten before the buffer is released.
    line.fill('@');
    // With the write end closed, PGP reads the passphrase line and then end of file from
    // descriptor 3.
    close(fds[1]);
    if (!written) {
        close(fds[0]);
        out.message = tooLong ? QStringLiteral("The passphrase is too long to hand over (64 KiB or more).")
                              : QStringLiteral("The passphrase could not be handed over.");
        return out;
    }

    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("PGPPASS"));
    env.insert(QStringLiteral("PGPPASSFD"), QStringLiteral("3"));
    p.setProcessEnvironment(env);
    const int readFd = fds[0];
    // This runs in the child between fork and exec. When the pipe already sits on 3, only its
    // close-on-exec flag needs clearing, because dup2 of a descriptor onto itself would leave the
    // flag set.
    p.setChildProcessModifier([readFd] {
        if (readFd == 3)
            fcntl(3, F_SETFD, 0);
        else
            dup2(readFd, 3); // the copy does not close on exec
    });
    p.setProgram(pgp.program);
    p.setArguments(pgp.args + QStringList{QStringLiteral("-f"), QStringLiteral("+batchmode"), QStringLiteral("+force")});
    p.start();
    const bool started = p.waitForStarted();
    // The parent's read end is closed whether or not the start worked, so no descriptor is left
    // open on either path.
    close(readFd);
    if (!started) {
        out.message = QStringLiteral("The PGP program could not be started.");
        return out;
    }
    // Closing the write channel gives PGP end of input. No timeout is set, so a PGP run that never
    // ends blocks here.
    p.write(armoured);
    p.closeWriteChannel();
    p.waitForFinished(-1);
    out.plain = p.readAllStandardOutput();
    const QStringList words = QString::fromUtf8(p.readAllStandardError()).split(u'\n', Qt::SkipEmptyParts);
    // A crash counts as failure even when the exit code reads 0.
    out.ok = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (out.ok && !words.isEmpty())
        out.message = words.first().trimmed(); // "Good signature from user ..." for a signed text
    if (!out.ok) {
        out.message = words.isEmpty() ? QStringLiteral("PGP ended with status %1.").arg(p.exitCode())
                                      : words.last().trimmed();
        // The plaintext of a failed run is zeroed before it is cleared, so none of it is handed
        // back.
        out.plain.fill('\0');
        out.plain.clear();
    }
    return out;
}

// A file that is already missing counts as removed. For a command setting, all three standard
// streams go to the null device, so the command can neither prompt nor print. A program that
// cannot be found runs nothing, and the result then rests on whether the file still exists.
bool removeWith(const QString &setting, const QString &file, const QString &programDir)
{
    if (!QFileInfo::exists(file))
        return true;
    if (setting.trimmed().compare(QLatin1String("del"), Qt::CaseInsensitive) == 0 || setting.trimmed().isEmpty()) {
        QFile::remove(file);
        return !QFileInfo::exists(file);
    }
    const Command c = resolveCommand(setting, programDir);
    if (!c.program.isEmpty()) {
        QProcess p;
        p.setProgram(c.program);
        p.setArguments(c.args + QStringList{file});
        p.setStandardInputFile(QProcess::nullDevice());
        p.setStandardOutputFile(QProcess::nullDevice());
        p.setStandardErrorFile(QProcess::nullDevice());
        p.start();
        p.waitForFinished(-1);
    }
    return !QFileInfo::exists(file);
}

} // namespace morvel::mrvdec
