// A retrieval's view with no window: it keeps the status text and the
// progress maximum and does nothing else.
#pragma once

#include "mail_retrieval.h"

namespace morvel::test {

struct QuietRetrievalView final : RetrievalView {
    QString status;
    qint64 max = 1;
    QString statusText() const override { return status; }
    void setStatusText(const QString &text) override { status = text; }
    void repaintStatus() override {}
    void setProgressVisible(bool) override {}
    void setProgressMax(qint64 m) override { max = m; }
    qint64 progressMax() const override { return max; }
    void setProgressValue(qint64) override {}
    void setBusyPointer(bool) override {}
    void setNewMailIcon(bool) override {}
    void startCheckTimer() override {}
    void setMinuteTimer(bool) override {}
    void startDecryptTimer() override {}
    void announceToViewer(const QString &) override {}
    void autoStatsCheck() override {}
    void startQueueSend() override {}
};

} // namespace morvel::test
