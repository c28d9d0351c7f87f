// Destroying one file with the configured wipe command (see wipe_file.h).
#include "wipe_file.h"

#include "dialogs.h"
#include "dos_session.h"
#include "shared_state.h"

#include <QFile>
#include <QFileInfo>

namespace morvel {

namespace {
void reportError(const QString &fileName)
{
    MsgBox(QStringLiteral("An error occurred wiping file ") + fileName, vbCritical, QStringLiteral("Wipe File Error"));
    shared().DOSTagFile.clear();
}
} // namespace

void WipeFile(const QString &fileName)
{
    const QString wipe = shared().Settings[SetWipeCommand];
    if (wipe.toLower() == QStringLiteral("del")) {
        if (QFileInfo(fileName).isFile() && !QFile::remove(fileName)) {
            reportError(fileName);
            return;
        }
    } else {
        DOSSessionRequest request;
        request.pif = MinimizedPif;
        request.mode = u'D';
        // Quoted, so that a name with blanks reaches the wipe program whole.
        request.command = wipe + u' ' + quoteDosArgument(fileName);
        request.task = QStringLiteral("Wiping File ") + fileName;
        request.busyTitle = QStringLiteral("DOS Session Error");
        request.busyText = QStringLiteral("Another DOS session is running.");
        switch (RunDOSSession(request)) {
        case DOSSessionOutcome::Cancelled:
            return;
        case DOSSessionOutcome::StartFailed:
            reportError(fileName);
            return;
        case DOSSessionOutcome::Finished:
        case DOSSessionOutcome::Aborted:
            break;
        }
    }
    if (QFileInfo::exists(fileName)) {
        MsgBox(QStringLiteral("Warning-  File ") + fileName + QStringLiteral(" not successfully wiped.\r\n") + fileName +
                   QStringLiteral(" remains"),
               vbCritical, QStringLiteral("File Wipe Error"));
    }
}

void removeOrWipeFiles(const std::function<QStringList()> &matches, bool plainDelete)
{
    if (plainDelete) {
        for (const QString &f : matches())
            QFile::remove(f);
        return;
    }
    for (QStringList left = matches(); !left.isEmpty(); left = matches()) {
        WipeFile(left.first());
        if (QFileInfo::exists(left.first()))
            break;
    }
}

} // namespace morvel
