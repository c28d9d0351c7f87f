// The main window's side of mail retrieval: its timers, menu commands and
// status-bar click, the status bar and progress bar, and what a pass tells
// the other windows.
#include "frm_main.h"

#include "auto_stats_check.h"
#include "clickable_status_bar.h"
#include "frm_viewer.h"
#include "hourglass.h"
#include "mail_retrieval.h"
#include "shared_state.h"
#include "window_links.h"

#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <algorithm>
#include <climits>
#include <functional>

namespace morvel {

namespace {

// The window as the retrieval sees it.
class MainWindowRetrievalView final : public RetrievalView {
public:
    explicit MainWindowRetrievalView(frmMain &window) : w_(window) {}

    QString statusText() const override { return w_.barStat->currentMessage(); }
    void setStatusText(const QString &text) override { w_.barStat->showMessage(text); }
    void repaintStatus() override { w_.barStat->repaint(); }

    void setProgressVisible(bool visible) override { w_.barProgress->setVisible(visible); }
    void setProgressMax(qint64 max) override
    {
        w_.barProgress->setMaximum(static_cast<int>(std::clamp<qint64>(max, 1, INT_MAX)));
    }
    qint64 progressMax() const override { return w_.barProgress->maximum(); }
    void setProgressValue(qint64 value) override
    {
        w_.barProgress->setValue(static_cast<int>(std::clamp<qint64>(value, 0, w_.barProgress->maximum())));
    }

    void setBusyPointer(bool busy) override
    {
        if (busy)
            hourglass_ = std::make_unique<Hourglass>();
        else
            hourglass_.reset();
    }
    void setNewMailIcon(bool newMail) override
    {
        w_.setWindowIcon(newMail ? w_.style()->standardIcon(QStyle::SP_MessageBoxInformation) : w_.cmdExit->icon());
    }

    void startCheckTimer() override { w_.tmrCheckMail.start(); }
    void setMinuteTimer(bool enabled) override
    {
        if (!enabled)
            w_.tmrMinute.stop();
        else if (!w_.tmrMinute.isActive())
            w_.tmrMinute.start();
    }
    void startDecryptTimer() override { w_.startDecryptTick(); }
    void announceToViewer(const QString &inboxFolder) override
    {
        frmViewer &viewer = Viewer::get();
        viewer.tmrUpdate.Tag = inboxFolder + u' ';
        viewer.tmrUpdate.setInterval(300);
        viewer.tmrUpdate.start();
    }
    void autoStatsCheck() override { AutoStatsCheck(); }
    // Arms the open queue window's send timer; the timer's tick decides
    // whether a send pass starts.
    void startQueueSend() override
    {
        if (LinkedWindow *queue = windowLinks().loaded(WindowKind::Queue))
            queue->armSendTimer();
    }

private:
    frmMain &w_;
    std::unique_ptr<Hourglass> hourglass_;
};

} // namespace

QStatusBar *frmMain::createStatusBar()
{
    // The layout docks it along the bottom edge of the client area.
    auto *bar = new ClickableStatusBar;
    bar->clicked = [this] { barStat_click(); };
    return bar;
}

QProgressBar *frmMain::createProgressBar()
{
    // The layout puts it over the right end of the status bar.
    auto *bar = new QProgressBar;
    bar->setTextVisible(false);
    bar->setVisible(false);
    return bar;
}

MailRetrieval &frmMain::retrieval()
{
    if (!retrieval_) {
        auto view = std::make_shared<MainWindowRetrievalView>(*this);
        auto engine = std::make_shared<MailRetrieval>(PopClient1, *view);
        // The engine keeps its view alive for as long as it lives.
        retrieval_ = std::shared_ptr<MailRetrieval>(engine.get(), [engine, view](MailRetrieval *) mutable {
            engine.reset();
            view.reset();
        });
    }
    return *retrieval_;
}

void frmMain::tmrMinute_Timer()
{
    retrieval().minuteTick();
}

void frmMain::tmrCheckMail_Timer()
{
    tmrCheckMail.stop();
    retrieval().checkTimerTick();
}

void frmMain::CheckMail()
{
    retrieval().CheckMail();
}

void frmMain::mnuCheckMail_Click()
{
    retrieval().checkRequest();
}

void frmMain::barStat_click()
{
    retrieval().statusBarClick();
}

void frmMain::mnuDisconnect_Click()
{
    retrieval().abort();
}

} // namespace morvel
