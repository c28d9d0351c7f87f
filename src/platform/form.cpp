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
    // Without a window manager no frame is ever reported: a place that was
    // set is checked against the screens shortly after the show all the same.
    // A frame that came without a move of the window is taken up then too.
    if (placed_ || pendingPlace_ || pendingOuter_.isValid()) {
        QPointer<QWidget> self = widget();
        QTimer::singleShot(250, self, [this, self] {
            if (!self || unloaded_)
                return;
            noteFrameChange();
            if (placed_)
                keepOnScreen();
        });
    }
    if (!activated_) {
        activated_ = true;
        // Activate runs once the show has finished, as with the original runtime.
        QPointer<QWidget> self = widget();
        QTimer::singleShot(0, self, [this, self] {
            if (self && !unloaded_)
                Form_Activate();
        });
    }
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
    const QRect g = widget()->frameGeometry();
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

// The frame of a window on screen, when the window system reports one.
QMargins frameOf(const QWidget *w)
{
    if (!w->isVisible() || !w->windowHandle())
        return {};
    const QMargins m = w->windowHandle()->frameMargins();
    if (!m.isNull())
        knownFrame() = m;
    return m;
}

QSize clientFor(const QSize &outer, const QMargins &frame)
{
    return {std::max(1, outer.width() - frame.left() - frame.right()),
            std::max(1, outer.height() - frame.top() - frame.bottom())};
}
} // namespace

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

void FormBase::applyOuter(const QRect &outer, bool place, bool size)
{
    QWidget *w = widget();
    QMargins frame = frameOf(w);
    const bool frameKnown = !frame.isNull();
    if (!frameKnown)
        frame = knownFrame();
    if (size) {
        w->resize(clientFor(outer.size(), frame));
        // Set again once the real frame is known, when it differs.
        pendingOuter_ = frameKnown ? QSize() : outer.size();
        assumedFrame_ = frame;
    }
    if (place) {
        // A window's position is its frame's. A window whose native window
        // exists before its frame is known may take the place for its
        // client area: it is placed again once the frame is known.
        w->move(outer.topLeft());
        pendingPlace_ = frameKnown ? std::nullopt : std::optional<QPoint>(outer.topLeft());
    }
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
    if (pendingOuter_.isValid()) {
        const QSize outer = pendingOuter_;
        pendingOuter_ = QSize();
        if (frame != assumedFrame_)
            w->resize(clientFor(outer, frame));
    }
    if (pendingPlace_) {
        const QPoint place = *pendingPlace_;
        pendingPlace_.reset();
        if (w->frameGeometry().topLeft() != place)
            w->move(place);
    }
    if (placed_)
        keepOnScreen();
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
    const QRect outer = w->frameGeometry();
    const QSize frameExtra = outer.size() - w->size();
    const QRect fitted = fitOnScreens(outer, screens, w->minimumSize() + frameExtra);
    if (fitted == outer)
        return;
    if (fitted.size() != outer.size())
        w->resize(fitted.size() - frameExtra);
    w->move(fitted.topLeft());
}

} // namespace morvel
