// The window lifecycle of the program's forms: a form is loaded when it is
// created (Form_Load), activated when shown (Form_Activate; the first
// activation is when books load), asked before it closes (Form_QueryUnload,
// which may cancel) and destroyed on unload (Form_Unload). Each form class
// has one default instance, created the first time it is touched.
#pragma once

#include <QCloseEvent>
#include <QShowEvent>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>
#include <functional>

namespace morvel {

// Why a form is being unloaded.
enum UnloadMode : int {
    vbFormControlMenu = 0, // the window's close box
    vbFormCode = 1,        // the program unloads it
    vbAppWindows = 2,
    vbAppTaskManager = 3,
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

    // Geometry in twips.
    QRect geometryTwips();
    void setGeometryTwips(const QRect &twips);
    void moveTwips(int left, int top);
    // Place and size from stored twips, taken only while the window is
    // neither minimised nor maximised (a stored place is a normal one).
    void placeTwipsIfNormal(int left, int top);
    void sizeTwipsIfNormal(int width, int height);

protected:
    // For the Form template: call from the widget's event handlers.
    void noteShown();
    bool handleClose(); // true when the close may go ahead

private:
    bool unloaded_ = false;
    bool activated_ = false;
    bool closing_ = false;
};

// Binds FormBase to a widget class (QMainWindow, QDialog, QWidget).
template <class Widget>
class Form : public Widget, public FormBase {
public:
    using Widget::Widget;

protected:
    void showEvent(QShowEvent *event) override
    {
        Widget::showEvent(event);
        noteShown();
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
