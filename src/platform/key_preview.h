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

    // Watches every key press that reaches a widget of window.
    KeyPreview(QWidget *window, Handler handler);
    ~KeyPreview() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *window_;
    Handler handler_;
};

// The control of window that receives typed keys: the focused one, or the
// window itself when none has the focus.
QWidget *focusTarget(QWidget *window);

} // namespace morvel
