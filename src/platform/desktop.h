// What the program asks of the desktop: starting an outside program with a
// window style, stopping it, opening a document (help pages), and the
// clipboard. Tests install a recording double.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <optional>
#include <utility>

namespace morvel {

// Window styles of program start.
enum WindowStyle : int {
    vbHide = 0,
    vbNormalFocus = 1,
    vbMinimizedFocus = 2,
    vbMaximizedFocus = 3,
    vbNormalNoFocus = 4,
    vbMinimizedNoFocus = 6,
};

struct StartRequest {
    QString program;          // a path, never run through a shell
    QStringList arguments;
    QString workingDirectory;
    int windowStyle = vbNormalFocus;
    QByteArray standardInput; // written to the program, then its input is closed
    // Variables set on top of the program's own environment, each
    // "NAME=value" (never a secret: a process's environment can be read).
    QStringList environment;
};

// Everything the clipboard holds, format by format: a MIME type and its bytes.
using ClipboardContents = QList<std::pair<QString, QByteArray>>;

class Desktop {
public:
    virtual ~Desktop() = default;
    // An id for stopProgram, or nullopt when the program could not be started.
    virtual std::optional<qint64> startProgram(const StartRequest &request) = 0;
    // Stops the program and everything it started (its process group).
    virtual void stopProgram(qint64 id) = 0;
    // Whether a program started this way can open a terminal window: a
    // display in its environment and a terminal program (x-terminal-emulator
    // or xterm) in its working folder or on its search path. Doubles say yes.
    virtual bool canOpenTerminal(const StartRequest &request);
    virtual bool openUrl(const QUrl &url) = 0;
    // As openUrl, for a document the user asked to see: when the opener
    // reports only after openUrl returned that it could not show it,
    // failedLater runs (on this thread).
    virtual bool openDocument(const QUrl &url, const std::function<void()> &failedLater);
    virtual QString clipboardText() = 0;
    virtual void setClipboardText(const QString &text) = 0;
    virtual void clearClipboard() = 0;
    // The clipboard in all its formats, to be put back after a command that
    // needs the clipboard for a while. A desktop whose clipboard holds only
    // text keeps its text.
    virtual ClipboardContents saveClipboard();
    virtual void restoreClipboard(const ClipboardContents &contents);
};

Desktop &desktop();
void setDesktop(Desktop *desktop);

// The real desktop: processes in their own process group, QDesktopServices,
// the application clipboard.
Desktop &systemDesktop();

// Lets pending events run, as a long operation does between its steps.
void DoEvents();

} // namespace morvel
