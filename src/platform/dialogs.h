// Message boxes, input boxes and the common file and font dialogs. Every box
// goes through one Dialogs object: the real one shows Qt dialogs, tests
// install a scripted double. Style numbers and results are the classic ones.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace morvel {

// Buttons, icon and default button of a message box, summed.
enum MsgBoxStyle : int {
    vbOKOnly = 0,
    vbOKCancel = 1,
    vbAbortRetryIgnore = 2,
    vbYesNoCancel = 3,
    vbYesNo = 4,
    vbRetryCancel = 5,
    vbCritical = 16,
    vbQuestion = 32,
    vbExclamation = 48,
    vbInformation = 64,
    vbDefaultButton2 = 256,
    vbDefaultButton3 = 512,
};

enum MsgBoxResult : int {
    vbOK = 1,
    vbCancel = 2,
    vbAbort = 3,
    vbRetry = 4,
    vbIgnore = 5,
    vbYes = 6,
    vbNo = 7,
};

// The flags that callers pass to the file dialogs; the rest are ignored.
enum FileDialogFlag : int {
    cdlOFNReadOnly = 0x1,
    cdlOFNOverwritePrompt = 0x2,
    cdlOFNHideReadOnly = 0x4,
    cdlOFNPathMustExist = 0x800,
    cdlOFNFileMustExist = 0x1000,
};

struct FileDialogRequest {
    QString title;
    QString filter; // pairs of display text and pattern joined by "|"
    int filterIndex = 1;
    QString initDir;
    QString fileName;
    int flags = 0;
};

struct FontChoice {
    QString name;
    double size = 10;
    bool bold = false;
    bool italic = false;
    long color = 0;
};

class Dialogs {
public:
    virtual ~Dialogs() = default;
    virtual int msgBox(const QString &text, int style, const QString &title) = 0;
    // nullopt on Cancel.
    virtual std::optional<QString> inputBox(const QString &prompt, const QString &title,
                                            const QString &defaultText, bool password) = 0;
    virtual std::optional<QString> openFile(const FileDialogRequest &request) = 0;
    // As openFile; filterIndex receives the filter entry (from 1) that was
    // chosen when the dialog closed.
    virtual std::optional<QString> openFileWithFilter(const FileDialogRequest &request, int &filterIndex)
    {
        filterIndex = request.filterIndex;
        return openFile(request);
    }
    virtual std::optional<QString> saveFile(const FileDialogRequest &request) = 0;
    // A save dialog with the read-only box: shown unless the flags hide it,
    // checked when they hold cdlOFNReadOnly; readOnly receives its state.
    virtual std::optional<QString> saveFileReadOnly(const FileDialogRequest &request, bool &readOnly)
    {
        readOnly = request.flags & cdlOFNReadOnly;
        return saveFile(request);
    }
    virtual std::optional<FontChoice> chooseFont(const FontChoice &initial) = 0;
};

// The Dialogs in use; null until the application or a test installs one.
Dialogs &dialogs();
void setDialogs(Dialogs *dialogs);

int MsgBox(const QString &text, int style = vbOKOnly, const QString &title = QStringLiteral("Morvel"));
std::optional<QString> InputBox(const QString &prompt, const QString &title = QStringLiteral("Morvel"),
                                const QString &defaultText = {});
// An input box whose typed characters are hidden.
std::optional<QString> PasswordBox(const QString &prompt, const QString &title = QStringLiteral("Morvel"));

// The buttons that a style number shows, as result codes in order.
QList<int> msgBoxButtons(int style);
int msgBoxDefaultButton(int style);

// The filter text split into (display, patterns) pairs.
QList<std::pair<QString, QString>> parseDialogFilter(const QString &filter);

// The extension that a save dialog adds to a name typed without one: that of
// the first pattern of the filter entry (from 1), "bk" for "*.bk;*.bk_";
// empty for an entry that matches any name ("*.*", "*").
QString filterExtension(const QString &filter, int filterIndex);
// A path chosen in a save dialog: a file name without an extension gets the
// filter entry's one. A file that exists under that name in another letter
// case is the one named, as the program finds its files without regard to case.
QString withFilterExtension(const QString &path, const QString &filter, int filterIndex);

} // namespace morvel
