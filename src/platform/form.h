// The window lifecycle of the program's forms: a form is loaded when it is
// created (Form_Load), activated when shown (Form_Activate; the first
// activation is when books load), asked before it closes (Form_QueryUnload,
// which may cancel) and destroyed on unload (Form_Unload). Each form class
// has one default instance, created the first time it is touched.
#pragma once

#include <QCloseEvent>
#include <QHideEvent>
#include <QList>
#include <QMargins>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QShowEvent>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

namespace morvel {

// Why a form is being unloaded.
enum UnloadMode : int {
    vbFormControlMenu = 0, // the window's close box
    vbFormCode = 1,        // the program unloads it
    vbAppWindows = 2,
    vbAppTaskManager = 3,
    vbFormOwner = 5, // the main window unloads it as the program ends
};

// 1 pixel = 15 twips.
constexpr int kTwipsPerPixel = 15;
constexpr int toTwips(int pixels) { return pixels * kTwipsPerPixel; }
constexpr int toPixels(int twips) { return twips / kTwipsPerPixel; }

class FormBase {
public:
    virtual ~FormBase() = default;

    // Free text that callers use to hand a value in or out.
    QString Tag;

    virtual void Form_Load() {}
    virtual void Form_Activate() {}
    virtual void Form_QueryUnload(int &cancel, int unloadMode) { Q_UNUSED(cancel) Q_UNUSED(unloadMode) }
    virtual void Form_Unload(int &cancel) { Q_UNUSED(cancel) }

    QWidget *widget() { return dynamic_cast<QWidget *>(this); }
    bool isUnloaded() const { return unloaded_; }
    bool wasActivated() const { return activated_; }

    // Runs the close guard and the unload handler, then destroys the form.
    // False when the guard or the handler cancelled.
    bool unload(int mode = vbFormCode);

    // Shows the form modally and returns when it is hidden or unloaded.
    void showModal();
    void showModeless();
    // Shown without a mode, restored first when minimised, brought forward.
    void showRestored();

    // Geometry in twips: Left, Top, Width and Height are the outer frame,
    // caption and borders included, on reading as on setting. A place or size
    // that is set is kept on a screen (moved back, shrunk to fit). A hidden
    // window reads as it was last on screen.
    QRect geometryTwips();
    // The same outer frame in pixels.
    QRect outerGeometry();
    // A zero width or height keeps the window's size.
    void setGeometryTwips(const QRect &twips);
    void moveTwips(int left, int top);
    void resizeTwips(int width, int height);
    // Place and size from stored twips, taken only while the window is
    // neither minimised nor maximised (a stored place is a normal one).
    void placeTwipsIfNormal(int left, int top);
    void sizeTwipsIfNormal(int width, int height);

protected:
    // For the Form template: call from the widget's event handlers.
    void noteShown();
    bool handleClose(); // true when the close may go ahead
    // The window manager's frame may become known only once the window is
    // on screen, and may come late, without a move of the window: a place
    // or size set before is then corrected to the outer frame asked.
    void noteFrameChange();
    // The window is about to leave the screen: its outer frame is kept.
    void noteHidden();
    // The window is about to be shown again after it was on screen: it is
    // given back the frame it had.
    void noteShowingAgain();

private:
    void applyOuter(const QRect &outerPixels, bool place, bool size);
    void setOuter(const QRect &outer, const QMargins &frame);
    void keepOnScreen();
    void watchFrame(int triesLeft);
    void remember(const QRect &outer, const QMargins &frame);

    bool unloaded_ = false;
    bool activated_ = false;
    bool closing_ = false;
    QSize pendingOuter_;     // outer size asked before the frame was known
    QMargins assumedFrame_;  // the frame the size was set with
    std::optional<QPoint> pendingPlace_; // frame position set before the frame was known
    bool placed_ = false;    // a place or size was set: kept on a screen once shown
    // The outer frame last seen on screen (or asked), the client rectangle
    // it held and the frame around it: what a hidden window reads as.
    QRect lastOuter_, lastClient_;
    QMargins lastFrame_;
    // Hidden after it was on screen: a window manager that lets the window
    // go may move it to where its frame was, which is no move of the user's.
    bool hiddenFromScreen_ = false;
};

// The window manager's frame around a window on screen, null while it is not
// known. By default the window system's own report; tests put in a frame
// that comes late or never.
using FrameSource = std::function<QMargins(const QWidget &window)>;
void setFrameSource(FrameSource source);

// A window's outer rectangle moved (and shrunk where larger) into the screen
// area that holds most of it, or the first when it lies off every screen;
// unchanged when it is wholly inside one. minimum is the least outer size.
QRect fitOnScreens(const QRect &outer, const QList<QRect> &screens, const QSize &minimum = {});

// Binds FormBase to a widget class (QMainWindow, QDialog, QWidget).
template <class Widget>
class Form : public Widget, public FormBase {
public:
    using Widget::Widget;

    void setVisible(bool visible) override
    {
        if (visible && !this->isVisible())
            noteShowingAgain();
        Widget::setVisible(visible);
    }

protected:
    void showEvent(QShowEvent *event) override
    {
        Widget::showEvent(event);
        noteShown();
        noteFrameChange();
    }
    void moveEvent(QMoveEvent *event) override
    {
        Widget::moveEvent(event);
        noteFrameChange();
    }
    void resizeEvent(QResizeEvent *event) override
    {
        Widget::resizeEvent(event);
        noteFrameChange();
    }
    void hideEvent(QHideEvent *event) override
    {
        noteHidden();
        Widget::hideEvent(event);
    }
    void closeEvent(QCloseEvent *event) override
    {
        if (handleClose())
            event->accept();
        else
            event->ignore();
    }
};

// Tests install a driver that takes the place of the user at a modal form:
// it sets controls and clicks buttons, and the form does not block.
using ModalDriver = std::function<void(FormBase &form)>;
void setModalDriver(ModalDriver driver);

// The default instance of a form class: created and loaded on first touch.
// A class with more than one window (the two book windows) has one default
// instance for each number.
template <class F, int Number = 0>
class DefaultInstance {
public:
    static F &get()
    {
        if (!isLoaded()) {
            instance() = new F;
            instance()->Form_Load();
        }
        return *instance();
    }
    static bool isLoaded() { return instance() && !instance()->isUnloaded(); }
    static F *peek() { return isLoaded() ? instance().data() : nullptr; }
    static bool unload(int mode = vbFormCode) { return !isLoaded() || instance()->unload(mode); }

private:
    static QPointer<F> &instance()
    {
        static QPointer<F> p;
        return p;
    }
};

} // namespace morvel
