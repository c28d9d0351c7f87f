// Runs an outside program to its end from an argument vector, feeding it
// its standard input, and keeps its exit code and both outputs.
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace morvel::test {

struct ProgramRun {
    int exitCode = -1; // -1 when it never started, crashed or was still running
    QByteArray out, err;
};

// timeoutMs -1 waits as long as the program runs.
inline ProgramRun runProgram(const QString &program, const QStringList &args, const QByteArray &input = {},
                             const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment(),
                             const QString &workingDirectory = {}, int timeoutMs = -1)
{
    QProcess p;
    p.setProcessEnvironment(env);
    if (!workingDirectory.isEmpty())
        p.setWorkingDirectory(workingDirectory);
    p.start(program, args);
    p.waitForStarted();
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(timeoutMs);
    const bool ended = p.state() == QProcess::NotRunning && p.error() != QProcess::FailedToStart &&
                       p.exitStatus() == QProcess::NormalExit;
    return {ended ? p.exitCode() : -1, p.readAllStandardOutput(), p.readAllStandardError()};
}

} // namespace morvel::test
