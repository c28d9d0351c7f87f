// The modal wait box of a DOS session (see frm_dos_session.h).
#include "frm_dos_session.h"

#include "desktop.h"
#include "shared_state.h"

#include <QFile>
#include <QVBoxLayout>

namespace morvel {

frmDOSSession::frmDOSSession()
    : Label1(new QLabel(QStringLiteral("A DOS task is executing..."), this))
    , lblTask(new QLabel(this))
    , cmdAbort(new QPushButton(QStringLiteral("Abort"), this))
{
    setWindowTitle(QStringLiteral("Morvel - DOS Session"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(lblTask);
    layout->addWidget(cmdAbort, 0, Qt::AlignHCenter);
    QObject::connect(&DOSTimer, &QTimer::timeout, this, [this] { DOSTimer_Timer(); });
    QObject::connect(cmdAbort, &QPushButton::clicked, this, [this] { cmdAbort_Click(); });
}

void frmDOSSession::Form_Load()
{
    if (shared().DOSTagFile.isEmpty()) {
        unload();
        return;
    }
    DOSTimer.setInterval(shared().DOSTimerInterval);
    DOSTimer.start();
}

void frmDOSSession::DOSTimer_Timer()
{
    switch (pollDOSSession()) {
    case DOSPoll::Waiting:
        return;
    case DOSPoll::Finished:
        DOSTimer.stop();
        processId.reset();
        break;
    case DOSPoll::NoSession:
        break;
    }
    unload();
}

// Stops the worker and all it started, so that it cannot write into the
// next session's files once the lock is free.
void frmDOSSession::stopSession()
{
    DOSTimer.stop();
    shared().DialogOK = false;
    if (processId) {
        desktop().stopProgram(*processId);
        processId.reset();
    }
}

void frmDOSSession::cmdAbort_Click()
{
    stopSession();
    if (!shared().DOSTagFile.isEmpty() && QFile::exists(dosMarkerPath()))
        QFile::remove(dosMarkerPath());
    unload();
}

// Closing the box by its frame acts as Abort, leaving any marker in place.
void frmDOSSession::Form_QueryUnload(int &cancel, int unloadMode)
{
    Q_UNUSED(cancel)
    if (unloadMode == vbFormControlMenu)
        stopSession();
}

void DOSSessionBoxWaiter::wait(const DOSSessionWait &session)
{
    frmDOSSession &box = DOSSessionBox::get();
    if (box.isUnloaded())
        return;
    box.processId = session.processId;
    box.lblTask->setText(session.task);
    box.showModal();
    // A box that is still there was left some other way: it ends as Abort.
    if (frmDOSSession *left = DOSSessionBox::peek()) {
        left->stopSession();
        left->unload();
    }
}

void installDOSSessionBox()
{
    static DOSSessionBoxWaiter waiter;
    setDOSSessionWaiter(&waiter);
}

} // namespace morvel
