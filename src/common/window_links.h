// How the program's windows reach each other without linking each other's
// targets. Each window kind registers how to reach its instance (the program
// does it at start, tests register doubles); callers ask by kind. A kind
// that is not registered is absent: asking it for something does nothing.
#pragma once

#include <QString>
#include <functional>
#include <optional>

namespace morvel {

// The windows that others show, unload or send commands to.
enum class WindowKind {
    MessageBook0, // frmMBook0
    MessageBook1, // frmMBook1
    NymBook0,     // frmNBook0
    Queue,        // frmQueue
    Addresses,    // frmAdds
    NymRegistry,  // frmNyms
    BookOptions,  // frmMsgOpts
    Viewer,       // frmViewer
    Stats,        // frmStats
};

// What every linked window offers the others.
class LinkedWindow {
public:
    virtual ~LinkedWindow() = default;
    // Shown and brought forward; restored first when minimised.
    virtual void showLinked() = 0;
    // Unloaded through its own guards; false when it stayed. mode is why
    // (the forms runtime's unload modes: 1 by the program, 5 at its end).
    virtual bool unloadLinked(int mode) = 0;
    // The command channel: the text of the control that receives commands
    // from other windows (a book window's remailer or sender combo, the
    // queue window's about box). Setting it runs its change handler, which
    // acts on a text that begins with the part marker and a letter.
    virtual QString channelText() const { return {}; }
    virtual void setChannelText(const QString &text) { (void)text; }
    // The form's Tag (a book window's slot number, "Auto" for the
    // statistics window) and its place in twips, taken only while the
    // window state is normal; both before the window is shown.
    virtual void setFormTag(const QString &tag) { (void)tag; }
    virtual void moveTwipsIfNormal(int left, int top) { (void)left, (void)top; }
    // Its size in twips, likewise only while the window state is normal.
    virtual void resizeTwipsIfNormal(int width, int height) { (void)width, (void)height; }
    // The viewer's update request: its update timer gets the tag (a folder
    // and a blank, or a folder and " Refresh") and fires after intervalMs.
    virtual void refreshFolderSoon(const QString &tag, int intervalMs) { (void)tag, (void)intervalMs; }
    // A window with tabs shown on one of them (the book options, tab 1 the
    // first); windows without tabs are just shown.
    virtual void showOnTab(int tab) { (void)tab, showLinked(); }
    // The queue window's one-shot send timer is armed; its tick decides
    // whether a send pass starts. Other windows have no such timer.
    virtual void armSendTimer() {}
    // The whole text of the window's text box restyled at once with the
    // book options' font (the book windows and the viewer).
    virtual void restyleText() {}
};

// What the main window offers the other windows.
class MainWindowLink {
public:
    virtual ~MainWindowLink() = default;
    // Shown and brought forward, restored first when minimised.
    virtual void showMainWindow() = 0;
    // Opens a book file in a book window chosen by the file's first line;
    // newWindow asks for a window of its own, else a busy one is reused.
    virtual void OpenBookFile(const QString &path, bool newWindow) = 0;
    // A book window's entry in the Window menu (mnuMBooksArray(index), or
    // mnuNBooksArray(index) for the nym book window): caption and visibility.
    virtual void setBookMenuEntry(bool nymBook, int index, const QString &caption, bool visible) = 0;
    // Lists the four book file lists again (templates, message books, nym
    // books, nym messages, in that order), so new or removed books show.
    virtual void refreshBookLists() = 0;
    // Asks for a decryption session from source to target (0 clipboard,
    // 1 Inbox, 2 output file); the main window's decrypt timer starts it.
    virtual void requestDecryptSession(quint8 source, quint8 target) = 0;

    // What the mail viewer asks of the main window's retrieval and status.
    // The status bar text is emptied and the icon set back to the normal one
    // (the viewer lists the Inbox, so the new mail has been seen).
    virtual void clearNewMailStatus() {}
    // Starts the check-mail timer, whose tick starts a retrieval pass.
    virtual void startCheckMailTimer() {}
    // The text of the main window's status bar.
    virtual void setMainStatusText(const QString &text) { (void)text; }
    // The POP3 control cancels what it does and disconnects; empty on
    // success, else the error's text.
    virtual QString disconnectMail() { return {}; }
    // The check mark of the main window's "Diagnostic Mode" entry.
    virtual bool decryptDiagnosticMode() const { return false; }
    virtual void setDecryptDiagnosticMode(bool on) { (void)on; }
    // The main window's own Decrypt entries (index as in its menu): new
    // mail, the clipboard, the input files of the retrieval options.
    virtual void decryptNewMail(int index) { (void)index; }
    virtual void decryptClipboard(int index) { (void)index; }
    virtual void decryptInputFiles(int index) { (void)index; }
};

class WindowLinks {
public:
    // The instance; made on first touch when create is true, else null
    // while the window is not loaded.
    using Access = std::function<LinkedWindow *(bool create)>;

    void registerWindow(WindowKind kind, Access access);
    void unregisterWindow(WindowKind kind);
    bool isRegistered(WindowKind kind) const;

    // The loaded window, or null; never makes one.
    LinkedWindow *loaded(WindowKind kind) const;
    // The window, made on first touch; null only when the kind is absent.
    LinkedWindow *get(WindowKind kind);

    // Shows a window (made on first touch).
    void show(WindowKind kind);
    // Unloads a loaded window; true when it is gone or was never there.
    bool unload(WindowKind kind, int mode = 1);
    // Sends a command letter to a loaded window's channel: the part marker,
    // the letter, then the channel's current text, as the receivers expect.
    // A window that is not loaded is not made for it.
    void sendCommand(WindowKind kind, QChar letter);

    void setMainWindow(MainWindowLink *main) { main_ = main; }
    MainWindowLink *mainWindow() const { return main_; }

    // Forgets every registration (tests).
    void clear();

private:
    Access access_[9];
    MainWindowLink *main_ = nullptr;
};

WindowLinks &windowLinks();

// The entries of every window's Window menu, by index: 0 the main window,
// 1 the viewer, 2 the address list, 3 the nym registry, 4 the statistics
// window, 5 the queue. Each is shown without a mode, restored when minimised.
void showWindowMenuTarget(int index);

// A command on a window's channel: the part marker, a letter, the text.
struct ChannelCommand {
    QChar letter; // null when the marker ends the text
    QString rest;
};
// Only a text that begins with the marker carries a command.
std::optional<ChannelCommand> parseChannelCommand(const QString &text);

// The access of a default-instance window class (get() and peek()).
template <class Instance>
WindowLinks::Access defaultInstanceAccess()
{
    return [](bool create) -> LinkedWindow * {
        if (create)
            return &Instance::get();
        return Instance::peek();
    };
}

} // namespace morvel
