// The environment of launcher starts (see launcher_environment.h).
#include "launcher_environment.h"

#include "autoexec_file.h"
#include "clock.h"
#include "clock_shift.h"
#include "shared_state.h"
#include "text_file.h"

#include <QFileInfo>

namespace morvel {

// Entries come from the program folder's Autoexec file only when it is a regular file; otherwise
// only the clock shift entries remain.
QStringList launcherEnvironment()
{
    QStringList env;
    const QString file = autoexecPath(shared().ProgramDir);
    if (QFileInfo(file).isFile()) {
        // An unreadable file reads as no lines, so none of its values are set.
        const AutoexecValues v = readAutoexecValues(readTextLines(file).value_or(QStringList()));
        if (!v.pgpPath.isEmpty())
            env << QStringLiteral("PGPPATH=") + v.pgpPath;
        if (!v.timeZone.isEmpty())
            env << QStringLiteral("TZ=") + v.timeZone;
        if (!v.mixPath.isEmpty())
            env << QStringLiteral("MIXPATH=") + v.mixPath;
        if (!v.pathFolders.isEmpty()) {
            // Autoexec folders not yet present are added after the inherited ones, in order:
            // "/usr/bin:/bin" plus "/opt/pgp" gives "/usr/bin:/bin:/opt/pgp".
            QStringList path = qEnvironmentVariable("PATH").split(u':', Qt::SkipEmptyParts);
            for (const QString &folder : v.pathFolders)
                if (!path.contains(folder))
                    path << folder;
            env << QStringLiteral("PATH=") + path.join(u':');
        }
    }
    // The clock shift entries always come last.
    env << clockShiftEnvironment(now());
    return env;
}

} // namespace morvel
