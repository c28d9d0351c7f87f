#include "form.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <QTimer>

namespace morvel {

namespace {
ModalDriver &modalDriver()
{
    static ModalDriver driver;
    return driver;
}
} // namespace

void setModalDriver(ModalDriver driver)
{
    modalDriver() = std::move(driver);
}

bool FormBase::unload(int mode)
{
    if (unloaded_)
        return true;
    if (closing_)
        return false;
    closing_ = true;
    int cancel = 0;
    Form_QueryUnload(cancel, mode);
    if (cancel == 0)
        Form_Unload(cancel);
    closing_ = false;
    if (cancel != 0)
        return false;
    unloaded_ = true;
    if (QWidget *w = widget()) {
        w->hide();
        w->deleteLater();
    }
    return true;
}

bool FormBase::handleClose()
{
    if (unloaded_ || closing_)
        return true;
    return unload(vbFormControlMenu);
}

void FormBase::noteShown()
{
    hiddenFromScreen_ = false;
    // The frame may be reported late, without a move of the window (the
    // window manager reparents it after the show, or is slow under load):
    // it is watched for a while after the show. Without a window manager no
    // frame is ever reported: a place that was set is checked against the
    // screens all the same.
    if (placed_ || pendingPlace_ || pendingOuter_.isValid())
        watchFrame(50);
    if (!activated_) {
        activated_ = true;
        // Activate runs once the show has finished, as a Windows form's does.
        QPointer<QWidget> self = widget();
        QTimer::singleShot(0, self, [this, self] {
            if (self && !unloaded_)
                Form_Activate();
        });
    }
}

void FormBase::watchFrame(int triesLeft)
{
    QPointer<QWidget> self = widget();
    QTimer::singleShot(100, self, [this, self, triesLeft] {
        if (!self || unloaded_ || !self->isVisible())
            return;
        noteFrameChange();
        const bool waiting = pendingPlace_ || pendingOuter_.isValid();
        // No frame yet after a quarter of a second: the place is checked
        // as it is, and again once a frame comes.
        if (placed_ && (!waiting || triesLeft == 48))
            keepOnScreen();
        if (waiting && triesLeft > 1)
            watchFrame(triesLeft - 1);
    });
}

void FormBase::showModal()
{
    QWidget *w = widget();
    QPointer<QWidget> guard = w;
    if (modalDriver()) {
        if (!activated_) {
            activated_ = true;
            Form_Activate();
        }
        modalDriver()(*this);
        // The driver may have unloaded the form and let its deletion run.
        if (guard && !unloaded_)
            guard->hide();
        return;
    }
    w->setWindowModality(Qt::ApplicationModal);
    w->show();
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (!guard || !guard->isVisible() || unloaded_)
            loop.quit();
    });
    poll.start(50);
    loop.exec();
    if (guard)
        guard->setWindowModality(Qt::NonModal);
}

void FormBase::showModeless()
{
    QWidget *w = widget();
    w->show();
    w->raise();
    w->activateWindow();
}

void FormBase::showRestored()
{
    QWidget *w = widget();
    if (w->isMinimized())
        w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
    showModeless();
}

void FormBase::placeTwipsIfNormal(int left, int top)
{
    const QWidget *w = widget();
    if (!w->isMinimized() && !w->isMaximized())
        moveTwips(left, top);
}

void FormBase::sizeTwipsIfNormal(int width, int height)
{
    const QWidget *w = widget();
    if (!w->isMinimized() && !w->isMaximized())
        resizeTwips(width, height);
}

QRect FormBase::geometryTwips()
{
    const QRect g = outerGeometry();
    return {toTwips(g.x()), toTwips(g.y()), toTwips(g.width()), toTwips(g.height())};
}

void FormBase::setGeometryTwips(const QRect &t)
{
    const bool size = t.width() > 0 && t.height() > 0;
    applyOuter(QRect(toPixels(t.x()), toPixels(t.y()), toPixels(t.width()), toPixels(t.height())), true, size);
}

void FormBase::moveTwips(int left, int top)
{
    applyOuter(QRect(toPixels(left), toPixels(top), 0, 0), true, false);
}

void FormBase::resizeTwips(int width, int height)
{
    applyOuter(QRect(0, 0, toPixels(width), toPixels(height)), false, true);
}

namespace {
QMargins &knownFrame()
{
    static QMargins frame;
    return frame;
}

FrameSource &frameSource()
{
    static FrameSource source;
    return source;
}

// The frame the window system reports for a window, shown or just hidden.
QMargins reportedFrame(const QWidget *w)
{
    if (frameSource())
        return frameSource()(*w);
    if (!w->windowHandle())
        return {};
    return w->windowHandle()->frameMargins();
}

// The frame of a window on screen, when the window system reports one.
QMargins frameOf(const QWidget *w)
{
    if (!w->isVisible())
        return {};
    const QMargins m = reportedFrame(w);
    if (!m.isNull())
        knownFrame() = m;
    return m;
}

QRect clientFor(const QRect &outer, const QMargins &frame)
{
    return {outer.x() + frame.left(), outer.y() + frame.top(),
            std::max(1, outer.width() - frame.left() - frame.right()),
            std::max(1, outer.height() - frame.top() - frame.bottom())};
}
} // namespace

void setFrameSource(FrameSource source)
{
    frameSource() = std::move(source);
    knownFrame() = {};
}

void FormBase::remember(const QRect &outer, const QMargins &frame)
{
    lastOuter_ = outer;
    lastClient_ = widget()->geometry();
    lastFrame_ = frame;
}

QRect FormBase::outerGeometry()
{
    QWidget *w = widget();
    // The window's own geometry is its client area; the frame is added from
    // the window system's report, which QWidget's frame geometry may not
    // have taken up yet (a frame that came without a move).
    const QMargins frame = frameOf(w);
    if (!frame.isNull()) {
        const QRect outer = w->geometry().marginsAdded(frame);
        remember(outer, frame);
        return outer;
    }
    // Hidden, or no frame yet: as last seen or asked, while the client area
    // is where it was then (hidden from the screen: while it has the size it
    // had); else the client area in the frame last known.
    if (lastOuter_.isValid() && (w->geometry() == lastClient_ ||
                                 (hiddenFromScreen_ && !w->isVisible() && w->size() == lastClient_.size())))
        return lastOuter_;
    return w->geometry().marginsAdded(lastFrame_.isNull() ? knownFrame() : lastFrame_);
}

QRect fitOnScreens(const QRect &outer, const QList<QRect> &screens, const QSize &minimum)
{
    if (screens.isEmpty())
        return outer;
    const QRect *best = &screens.first();
    qint64 bestArea = 0;
    for (const QRect &screen : screens) {
        if (screen.contains(outer))
            return outer;
        const QRect common = screen.intersected(outer);
        const qint64 area = common.isEmpty() ? 0 : qint64(common.width()) * common.height();
        if (area > bestArea) {
            bestArea = area;
            best = &screen;
        }
    }
    const QRect &a = *best;
    const int w = std::max(std::min(outer.width(), a.width()), minimum.width());
    const int h = std::max(std::min(outer.height(), a.height()), minimum.height());
    // A window larger than the screen keeps its top-left corner (caption,
    // menu bar) on the screen.
    const int x = std::max(a.left(), std::min(outer.x(), a.left() + a.width() - w));
    const int y = std::max(a.top(), std::min(outer.y(), a.top() + a.height() - h));
    return {x, y, w, h};
}

void FormBase::setOuter(const QRect &outer, const QMargins &frame)
{
    // The client area is placed, so the frame lands where asked whether or
    // not the window system counts a position with its frame.
    QWidget *w = widget();
    w->setGeometry(clientFor(outer, frame));
    remember(outer, frame);
}

void FormBase::applyOuter(const QRect &asked, bool place, bool size)
{
    QWidget *w = widget();
    QMargins frame = frameOf(w);
    const bool frameKnown = !frame.isNull();
    // Until it is known, the frame is taken as it was last seen.
    if (!frameKnown)
        frame = lastFrame_.isNull() ? knownFrame() : lastFrame_;
    QRect outer = outerGeometry();
    if (size)
        outer.setSize(asked.size());
    if (place)
        outer.moveTopLeft(asked.topLeft());
    if (place && !frameKnown && !w->testAttribute(Qt::WA_WState_Created)) {
        // A window not yet created is placed by its frame by the window
        // system itself once it knows the frame.
        w->resize(clientFor(outer, frame).size());
        w->move(outer.topLeft());
        remember(outer, frame);
    } else {
        setOuter(outer, frame);
    }
    // Set again once the real frame is known, when it differs.
    if (size) {
        pendingOuter_ = frameKnown ? QSize() : outer.size();
        assumedFrame_ = frame;
    }
    if (place)
        pendingPlace_ = frameKnown ? std::nullopt : std::optional<QPoint>(outer.topLeft());
    placed_ = true;
    if (frameKnown)
        keepOnScreen();
}

void FormBase::noteFrameChange()
{
    QWidget *w = widget();
    if (!w || !w->isWindow())
        return;
    const QMargins frame = frameOf(w);
    if (frame.isNull())
        return;
    QRect outer = w->geometry().marginsAdded(frame);
    bool again = false;
    if (pendingOuter_.isValid()) {
        again = frame != assumedFrame_ && outer.size() != pendingOuter_;
        outer.setSize(pendingOuter_);
        pendingOuter_ = QSize();
    }
    if (pendingPlace_) {
        again = again || outer.topLeft() != *pendingPlace_;
        outer.moveTopLeft(*pendingPlace_);
        pendingPlace_.reset();
    }
    if (again) {
        setOuter(outer, frame);
        placed_ = true;
    } else {
        remember(w->geometry().marginsAdded(frame), frame);
    }
    if (placed_)
        keepOnScreen();
}

void FormBase::noteHidden()
{
    QWidget *w = widget();
    if (!w || !w->isWindow())
        return;
    hiddenFromScreen_ = true;
    // Just hidden: the frame reported while it was on screen still holds.
    const QMargins frame = reportedFrame(w);
    if (!frame.isNull())
        remember(w->geometry().marginsAdded(frame), frame);
}

void FormBase::noteShowingAgain()
{
    QWidget *w = widget();
    if (!w || !w->isWindow() || !hiddenFromScreen_ || !w->windowHandle())
        return;
    if (w->isMinimized() || w->isMaximized() || w->isFullScreen())
        return;
    // A window that the user dragged or sized knows its place only from the
    // window manager's reports, and a window shown without a place of its
    // own is placed anew by the window manager, as on its first show. The
    // frame it was left at is set as its own place before it is shown.
    const QMargins frame = lastFrame_.isNull() ? knownFrame() : lastFrame_;
    const QRect client = clientFor(outerGeometry(), frame);
    w->setGeometry(client);
    w->windowHandle()->setGeometry(client); // a place of its own even where nothing moved
    remember(client.marginsAdded(frame), frame);
}

void FormBase::keepOnScreen()
{
    QWidget *w = widget();
    if (!w->isVisible())
        return;
    placed_ = false;
    if (w->isMinimized() || w->isMaximized() || w->isFullScreen())
        return;
    QList<QRect> screens;
    for (const QScreen *screen : QGuiApplication::screens())
        screens << screen->availableGeometry();
    const QRect outer = outerGeometry();
    const QMargins frame(w->geometry().left() - outer.left(), w->geometry().top() - outer.top(),
                         outer.right() - w->geometry().right(), outer.bottom() - w->geometry().bottom());
    const QSize frameExtra = outer.size() - w->size();
    const QRect fitted = fitOnScreens(outer, screens, w->minimumSize() + frameExtra);
    if (fitted != outer)
        setOuter(fitted, frame);
}

} // namespace morvel
