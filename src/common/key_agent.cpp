// Stopping the gpg-agent of the program's own key folder at the end.
#include "key_agent.h"

#include <QFileInfo>
#include <QProcess>

namespace morvel {

QString ownKeyFolder(const QString &programDir)
{
    // As pgp names it: from the program folder's real path.
    const QString real = QFileInfo(programDir).canonicalFilePath();
    return (real.isEmpty() ? programDir : real) + QStringLiteral("/gnupg");
}

void stopOwnKeyAgent(const QString &programDir)
{
    if (programDir.isEmpty())
        return;
    const QString folder = ownKeyFolder(programDir);
    if (!QFileInfo(folder).isDir())
        return;
    // gpgconf asks a running agent to end and starts none.
    QProcess p;
    p.setProgram(QStringLiteral("gpgconf"));
    p.setArguments({QStringLiteral("--homedir"), folder, QStringLiteral("--kill"), QStringLiteral("gpg-agent")});
    p.setStandardInputFile(QProcess::nullDevice());
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start();
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished(1000);
    }
}

} // namespace morvel
