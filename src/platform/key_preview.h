// A window's look at each typed character before the control that has the
// focus sees it. The handler gets the character's code and may set it to 0
// to swallow the key. Only keys that produce a character count: bare
// modifier, function and arrow keys pass unseen. Keys sent to a control of
// the window by the program itself (sendEvent) are seen as typed ones.
#pragma once

#include <QObject>
#include <functional>

class QWidget;

namespace morvel {

class KeyPreview : public QObject {
public:
    using Handler = std::function<void(int &keyAscii)>;

    // The key itself, also one without a character (Delete): Qt's key code
    // and the modifiers as the bits 1 Shift, 2 Ctrl, 4 Alt. The handler may
    // set the code to 0 to swallow the key. It runs before the character's.
    using KeyDownHandler = std::function<void(int &keyCode, int shift)>;

    // Watches every key press that reaches a widget of window; either
    // handler may be empty.
    KeyPreview(QWidget *window, Handler handler, KeyDownHandler keyDown = {});
    ~KeyPreview() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *window_;
    Handler handler_;
    KeyDownHandler keyDown_;
};

// The control of window that receives typed keys: the focused one, or the
// window itself when none has the focus.
QWidget *focusTarget(QWidget *window);

} // namespace morvel
