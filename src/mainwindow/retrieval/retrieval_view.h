// What the retrieval needs of the window that runs it: the status bar, the
// progress bar, the pointer, the icon, its timers and the windows it tells.
#pragma once

#include <QString>

namespace morvel {

class RetrievalView {
public:
    virtual ~RetrievalView() = default;

    virtual QString statusText() const = 0;
    virtual void setStatusText(const QString &text) = 0;
    virtual void repaintStatus() = 0;

    virtual void setProgressVisible(bool visible) = 0;
    virtual void setProgressMax(qint64 max) = 0;
    virtual qint64 progressMax() const = 0;
    virtual void setProgressValue(qint64 value) = 0;

    virtual void setBusyPointer(bool busy) = 0;
    virtual void setNewMailIcon(bool newMail) = 0;

    virtual void startCheckTimer() = 0;          // the one-shot trigger of a pass
    virtual void setMinuteTimer(bool enabled) = 0;
    virtual void startDecryptTimer() = 0;        // at 50 ms
    virtual void announceToViewer(const QString &inboxFolder) = 0;
    virtual void autoStatsCheck() = 0;
    virtual void startQueueSend() = 0;
};

} // namespace morvel
