// DOS sessions: the runner's side of the protocol (see dos_session.h).
#include "dos_session.h"

#include "desktop.h"
#include "dialogs.h"
#include "file_lookup.h"
#include "launcher_environment.h"
#include "shared_state.h"
#include "text_helpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace morvel {

namespace {
// The one waiter the window layer sets; while it is null, sessions get no wait box.
DOSSessionWaiter *g_waiter = nullptr;
int g_pollInterval = 1000;
} // namespace

// SaidNoTerminal stays set, so the notice is shown at most once, and minimised starts never cause
// it.
void noteWindowlessRun(const StartRequest &start)
{
    if (shared().SaidNoTerminal || start.windowStyle == vbMinimizedFocus || desktop().canOpenTerminal(start))
        return;
    shared().SaidNoTerminal = true;
    MsgBox(NoTerminalText, vbInformation, QStringLiteral("DOS Session"));
}

void setDOSSessionWaiter(DOSSessionWaiter *waiter)
{
    g_waiter = waiter;
}

DOSSessionWaiter *dosSessionWaiter()
{
    return g_waiter;
}

int dosPollInterval()
{
    return g_pollInterval;
}

void setDOSPollInterval(int milliseconds)
{
    // Zero or a negative value falls back to 1000 ms.
    g_pollInterval = milliseconds > 0 ? milliseconds : 1000;
}

int pifWindowStyle(const QString &pif)
{
    return pif.compare(MinimizedPif, Qt::CaseInsensitive) == 0 ? vbMinimizedFocus : vbNormalFocus;
}

// Each Retry checks the lock again; only the running session's end frees it.
bool waitForDOSLock(const QString &text, const QString &title)
{
    while (!shared().DOSTagFile.isEmpty()) {
        if (MsgBox(text, vbRetryCancel, title) != vbRetry)
            return false;
    }
    return true;
}

std::optional<qint64> startDOSProgram(const QString &pif, QChar mode, const QString &tag, const QString &command)
{
    const QString folder = shared().ProgramDir;
    // This changes the whole process's current folder.
    QDir::setCurrent(folder);
    StartRequest start;
    start.program = findNoCase(folder, pif);
    start.workingDirectory = folder;
    start.windowStyle = pifWindowStyle(pif);
    // The string may carry a passphrase: standard input, never the argument vector.
    start.standardInput = dosArgumentString(mode, tag, command).toUtf8();
    start.environment = launcherEnvironment();
    noteWindowlessRun(start);
    return desktop().startProgram(start);
}

DOSSessionOutcome RunDOSSession(const DOSSessionRequest &request)
{
    SharedState &s = shared();
    if (!waitForDOSLock(request.busyText, request.busyTitle))
        return DOSSessionOutcome::Cancelled;
    const QString tag = RandomTag();
    // The lock is taken before the start, so a second runner waits in waitForDOSLock.
    s.DOSTagFile = tag + QStringLiteral(".TAG");
    const std::optional<qint64> id = startDOSProgram(request.pif, request.mode, tag, request.command);
    // DialogOK is reset before the wait, so only a marker seen in this session can report
    // Finished.
    s.DialogOK = false;
    s.DOSTimerInterval = dosPollInterval();
    if (!id) {
        // Nothing will write the marker: waiting would never end.
        s.DOSTagFile.clear();
        return DOSSessionOutcome::StartFailed;
    }
    // With no waiter the program is stopped at once, and the outcome is Aborted since DialogOK
    // stays false.
    if (DOSSessionWaiter *waiter = dosSessionWaiter())
        waiter->wait({request.task, id});
    else
        desktop().stopProgram(*id);
    // The lock is released whichever way the box closed.
    s.DOSTagFile.clear();
    return s.DialogOK ? DOSSessionOutcome::Finished : DOSSessionOutcome::Aborted;
}

QString dosMarkerPath()
{
    return shared().ProgramDir + u'/' + shared().DOSTagFile;
}

DOSPoll pollDOSSession()
{
    SharedState &s = shared();
    if (s.DOSTagFile.isEmpty())
        return DOSPoll::NoSession;
    const QString marker = dosMarkerPath();
    if (!QFileInfo::exists(marker))
        return DOSPoll::Waiting;
    // The result of the remove is not checked.
    QFile::remove(marker); // a marker that cannot be deleted still ends the session
    s.DialogOK = true;
    return DOSPoll::Finished;
}

} // namespace morvel
