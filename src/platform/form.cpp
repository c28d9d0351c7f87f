#include "form.h"

#include <QEventLoop>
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
    QWidget *w = widget();
    if (!w->isMinimized() && !w->isMaximized())
        w->resize(toPixels(width), toPixels(height));
}

QRect FormBase::geometryTwips()
{
    const QRect g = widget()->frameGeometry();
    return {toTwips(g.x()), toTwips(g.y()), toTwips(g.width()), toTwips(g.height())};
}

void FormBase::setGeometryTwips(const QRect &t)
{
    QWidget *w = widget();
    w->move(toPixels(t.x()), toPixels(t.y()));
    if (t.width() > 0 && t.height() > 0)
        w->resize(toPixels(t.width()), toPixels(t.height()));
}

void FormBase::moveTwips(int left, int top)
{
    widget()->move(toPixels(left), toPixels(top));
}

} // namespace morvel
