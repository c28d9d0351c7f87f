/*
 * Runs the configured PGP command as a filter: pgpFilterArgs turns a request into batch-mode
 * options, and PgpRunner::run starts the command with them, feeds the data on standard input and
 * reads the result from standard output. A passphrase travels only through an inherited pipe named
 * in PGPPASSFD, never in the arguments or the PGPPASS variable.
 */
#include "pgp_runner.h"

#include "pgp/pgp_front_end.h"
#include "tool_support.h"

#include <QProcess>
#include <fcntl.h>
#include <unistd.h>

namespace mrvbook {

namespace {

// A pipe whose read end holds the passphrase and is inherited by the next
// program started; the write end is closed.
int passphrasePipe(const QByteArray &passphrase)
{
    int fds[2];
    // O_CLOEXEC on both ends from the start keeps them out of any process started before the read
    // end's flag is cleared.
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return -1;
    // Written whole before the program starts; one that outgrows the pipe
    // fails here rather than waiting for a reader that is not there yet.
    const bool written = ::fcntl(fds[1], F_SETFL, O_NONBLOCK) == 0
                         && toolsupport::writeAll(fds[1], {passphrase.constData(), size_t(passphrase.size())});
    ::close(fds[1]);
    if (!written) {
        ::close(fds[0]);
        return -1;
    }
    // Only the read end passes to the child.
    ::fcntl(fds[0], F_SETFD, 0);
    return fds[0];
}

} // namespace

std::optional<QStringList> pgpFilterArgs(const PgpRequest &request, QString *problem)
{
    QString why;
    auto refuse = [&](const QString &reason) -> std::optional<QStringList> {
        if (problem)
            *problem = reason;
        return std::nullopt;
    };
    const bool sign = !request.signer.isEmpty();
    const bool encrypt = !request.recipients.isEmpty();
    // Armour-only and conventional runs take no signer or recipients, and not both together.
    // Conventional text gives just "-fcat", without "+batchmode"; armour-only text gives
    // "+batchmode", "-fat".
    if (request.armorOnly || request.conventional) {
        if (sign || encrypt || (request.armorOnly && request.conventional))
            return refuse(QStringLiteral("Nothing is to be signed or encrypted here."));
        const QString letters = QLatin1String(request.conventional ? "-fca" : "-fa")
                                + QLatin1String(request.text ? "t" : "");
        if (request.conventional)
            return QStringList{letters};
        return QStringList{QStringLiteral("+batchmode"), letters};
    }
    if (!sign && !encrypt)
        return refuse(QStringLiteral("Nothing is to be signed or encrypted here."));
    QStringList args{QStringLiteral("+batchmode")};
    // A clear signature only for signed, unencrypted text.
    if (sign && !encrypt && request.text)
        args << QStringLiteral("+clearsig=on");
    // Sign and encrypt with text gives "-fesat"; sign only, binary, gives "-fsa".
    args << QStringLiteral("-f%1%2a%3")
                .arg(encrypt ? QStringLiteral("e") : QString(), sign ? QStringLiteral("s") : QString(),
                     request.text ? QStringLiteral("t") : QString());
    if (sign) {
        if (why = morvel::keyNameProblem(request.signer); !why.isEmpty())
            return refuse(why);
        args << QStringLiteral("-u") << request.signer;
    }
    if (encrypt) {
        // Recipients follow "--", so a name starting with "-" cannot read as an option.
        args << QStringLiteral("--");
        for (const QString &r : request.recipients) {
            if (why = morvel::keyNameProblem(r); !why.isEmpty())
                return refuse(why);
            args << r; // one argument, blanks and all
        }
    }
    return args;
}

PgpResult PgpRunner::run(const PgpRequest &request, const QByteArray &data, const QByteArray &passphrase) const
{
    PgpResult result;
    QString problem;
    const std::optional<QStringList> args = pgpFilterArgs(request, &problem);
    if (!args || command_.isEmpty()) {
        result.error = args ? QStringLiteral("No PGP command is given.") : problem;
        return result;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Inherited PGPPASSFD and PGPPASS are dropped so only the pipe made here can supply a
    // passphrase.
    env.remove(QStringLiteral("PGPPASSFD"));
    env.remove(QStringLiteral("PGPPASS"));
    int passFd = -1;
    // A passphrase is handed over only for a signing run.
    if (!request.signer.isEmpty() && !passphrase.isEmpty()) {
        passFd = passphrasePipe(passphrase);
        if (passFd < 0) {
            result.error = QStringLiteral("Cannot hand the passphrase over.");
            return result;
        }
        env.insert(QStringLiteral("PGPPASSFD"), QString::number(passFd));
    }
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(command_[0], command_.mid(1) + *args);
    const bool started = p.waitForStarted();
    // The parent's copy of the read end closes once the start has succeeded or failed.
    if (passFd >= 0)
        ::close(passFd);
    if (!started) {
        result.error = QStringLiteral("Cannot start the PGP command \"%1\".").arg(command_[0]);
        return result;
    }
    p.write(data);
    p.closeWriteChannel();
    p.waitForFinished(-1);
    // A crash gives exit code -1.
    result.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    result.out = p.readAllStandardOutput();
    // What PGP told its user, without machine status lines.
    QStringList said;
    for (const QString &line : QString::fromUtf8(p.readAllStandardError()).split(u'\n'))
        if (!line.trimmed().isEmpty() && !line.startsWith(QStringLiteral("[GNUPG:]")))
            said << line.trimmed();
    const QString err = said.join(u'\n');
    // Exit 0 with empty output still fails.
    result.ok = result.exitCode == 0 && !result.out.isEmpty();
    if (!result.ok)
        result.error = err.isEmpty() ? QStringLiteral("PGP ended with code %1.").arg(result.exitCode) : err;
    return result;
}

} // namespace mrvbook
