// A status bar that reports a click on it: the windows use a click on their
// status bar to abort what runs or to return a waiting job to idle.
#pragma once

#include <QStatusBar>
#include <functional>

namespace morvel {

class ClickableStatusBar : public QStatusBar {
public:
    std::function<void()> clicked;

protected:
    void mousePressEvent(QMouseEvent *event) override;
};

} // namespace morvel
