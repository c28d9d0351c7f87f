// The modal wait box of a DOS session: "A DOS task is executing...", the
// task line and Abort. Its timer polls for the session's marker file.
#pragma once

#include "dos_session.h"
#include "form.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <optional>

namespace morvel {

class frmDOSSession : public Form<QDialog> {
public:
    frmDOSSession();

    QLabel *Label1;
    QLabel *lblTask;
    QPushButton *cmdAbort;
    QTimer DOSTimer;

    // The started program, which Abort stops.
    std::optional<qint64> processId;

    void Form_Load() override;
    void Form_QueryUnload(int &cancel, int unloadMode) override;
    void DOSTimer_Timer();
    void cmdAbort_Click();

    // Stops the poll and the started program; DialogOK False.
    void stopSession();
};

using DOSSessionBox = DefaultInstance<frmDOSSession>;

// The waiter that shows frmDOSSession; the program installs it at start.
class DOSSessionBoxWaiter final : public DOSSessionWaiter {
public:
    void wait(const DOSSessionWait &session) override;
};
void installDOSSessionBox();

} // namespace morvel
