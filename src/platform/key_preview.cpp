#include "key_preview.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace morvel {

QWidget *focusTarget(QWidget *window)
{
    QWidget *focus = QApplication::focusWidget();
    if (!focus || focus->window() != window)
        focus = window->focusWidget();
    return focus ? focus : window;
}

KeyPreview::KeyPreview(QWidget *window, Handler handler, KeyDownHandler keyDown)
    : QObject(window), window_(window), handler_(std::move(handler)), keyDown_(std::move(keyDown))
{
    qApp->installEventFilter(this);
}

KeyPreview::~KeyPreview()
{
    qApp->removeEventFilter(this);
}

bool KeyPreview::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    if (widget->window() != window_)
        return false;
    // An unhandled key travels up to the parents; only its first receiver,
    // the control that has the focus (or the window itself), previews it.
    if (widget != focusTarget(window_))
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    if (keyDown_) {
        const Qt::KeyboardModifiers m = key->modifiers();
        const int shift = (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) |
                          (m & (Qt::AltModifier | Qt::MetaModifier) ? 4 : 0);
        int keyCode = key->key();
        keyDown_(keyCode, shift);
        if (keyCode == 0)
            return true;
    }
    const QString text = key->text();
    if (!handler_ || text.isEmpty())
        return false;
    int keyAscii = text.at(0).unicode();
    // Ctrl with a letter is the control character (Ctrl+C is 3), whatever
    // text the platform attached to the event.
    if ((key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) == Qt::ControlModifier &&
        key->key() >= Qt::Key_A && key->key() <= Qt::Key_Z)
        keyAscii = key->key() - Qt::Key_A + 1;
    handler_(keyAscii);
    return keyAscii == 0;
}

} // namespace morvel
