// DOS sessions: how the program runs an outside program through a launcher
// in the program folder and waits for its end. The runner takes the one
// session lock (DOSTagFile), starts the launcher with the argument string
// (mode letter, tag, command) on standard input, shows the wait box until
// the worker's <tag>.TAG marker appears or the user aborts, and releases the
// lock. The wait box itself is a window; this layer reaches it through
// DOSSessionWaiter so that it needs no widgets.
#pragma once

#include "desktop.h"
#include "dos_argument.h"

#include <QChar>
#include <QString>
#include <optional>

namespace morvel {

inline const QString MinimizedPif = QStringLiteral("MRVMin.pif");
inline const QString WindowedPif = QStringLiteral("MRVWin.pif");
inline const QString DOSSessionBusyText = QStringLiteral("Another DOS Session is running.");
// Said once, at the first windowed session that cannot open a terminal window.
inline const QString NoTerminalText =
    QStringLiteral("No terminal window can be opened (there is no display, or neither x-terminal-emulator nor "
                   "xterm is installed).\r\nWindowed DOS sessions run without a window, and what they show is "
                   "not seen.");

struct DOSSessionRequest {
    QString pif = MinimizedPif; // MRVMin.pif starts minimised, any other normal
    QChar mode = u'D';
    QString command;   // the rest of the argument string, after the tag
    QString task;      // the wait box's task line
    QString busyTitle; // title of the Retry/Cancel box while another session runs
    QString busyText = DOSSessionBusyText;
};

enum class DOSSessionOutcome {
    Cancelled,   // another session was running and the user cancelled
    StartFailed, // the launcher could not be started; the lock is free again
    Finished,    // the marker appeared (DialogOK is True)
    Aborted,     // the user aborted; the program was stopped (DialogOK is False)
};

// What the wait box needs: its task line and the started program, which
// Abort stops before the lock is released.
struct DOSSessionWait {
    QString task;
    std::optional<qint64> processId;
};

class DOSSessionWaiter {
public:
    virtual ~DOSSessionWaiter() = default;
    // Returns when the box has closed; DialogOK tells how.
    virtual void wait(const DOSSessionWait &session) = 0;
};
void setDOSSessionWaiter(DOSSessionWaiter *waiter);
DOSSessionWaiter *dosSessionWaiter();

// The poll interval every runner sets before it waits: 1000 ms; tests make
// it shorter.
int dosPollInterval();
void setDOSPollInterval(int milliseconds);

// The window style that goes with a launcher name.
int pifWindowStyle(const QString &pif);

// A windowed launcher start that can have no terminal window runs without
// one, its output dropped: the first such start of the session says so
// (NoTerminalText). Every windowed start goes through here.
void noteWindowlessRun(const StartRequest &start);

// Lock check of every runner: asks with Retry/Cancel while another session
// holds the lock. False when the user cancelled.
bool waitForDOSLock(const QString &text, const QString &title);

// Starts the launcher with the argument string: program folder current,
// window style from the launcher's name. No lock, no waiting.
std::optional<qint64> startDOSProgram(const QString &pif, QChar mode, const QString &tag, const QString &command);

// The whole runner protocol: lock check, tag and lock, start, wait, release.
DOSSessionOutcome RunDOSSession(const DOSSessionRequest &request);

// One tick of the wait box's timer.
enum class DOSPoll {
    NoSession, // DOSTagFile is empty: the box closes
    Finished,  // the marker was there: deleted, DialogOK True
    Waiting,
};
DOSPoll pollDOSSession();
// The path of the running session's marker in the program folder.
QString dosMarkerPath();

} // namespace morvel
