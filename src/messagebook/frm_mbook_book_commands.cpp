// The book file commands: Save, Save As, Reload, Name As, Autoname and the
// three loads, which decide which file the window's book is read from or
// written to, ask the user and report on the status line.
#include "frm_mbook.h"

#include "beep.h"
#include "book_file_commands.h"
#include "book_names.h"
#include "dialogs.h"
#include "file_lookup.h"
#include "folder_helpers.h"
#include "shared_state.h"
#include "text_helpers.h"

#include <QFileInfo>
#include <QBoxLayout>
#include <QMenuBar>
#include <functional>

namespace morvel {

namespace {
// Compares paths without regard to letter case, so "C:\B.tbk" matches "c:\b.TBK". An empty first
// path never matches, so unused BookPaths slots never count as holding a file.
bool samePath(const QString &a, const QString &b)
{
    return !a.isEmpty() && a.compare(b, Qt::CaseInsensitive) == 0;
}

// Asks for a name until it suits a command line or the user lets the
// warning pass; empty when the asking ends or the user aborts. Retry asks again.
QString askDosName(const std::function<QString()> &ask)
{
    for (;;) {
        const QString name = ask();
        if (name.isEmpty())
            return name;
        // CheckDOSPath's answer picks the outcome: Abort gives an empty name, Retry asks again,
        // and any other answer keeps the name.
        const int check = CheckDOSPath(name, vbAbortRetryIgnore | vbExclamation | vbDefaultButton2);
        if (check == vbAbort)
            return QString();
        if (check != vbRetry)
            return name;
    }
}
} // namespace

bool frmMBook::textChangedSinceSave() const
{
    // Only the lengths are compared, so an edit that keeps the length (one letter replaced by
    // another) counts as no change.
    return txtMessage->Text().size() != SavedTextLength;
}

// Save As asks for a file name through the save dialog. It refuses a name that another of the five
// BookPaths slots (0 to 4) holds, and renames the window only after a successful write.
void frmMBook::cmdSaveAsBook_Click()
{
    SharedState &s = shared();
    const int me = slot();
    FileDialogRequest request = saveBookRequest(s.BookPaths[me], s.Options[3] == u"1");
    QString name = askDosName([&request] {
        const std::optional<QString> chosen = dialogs().saveFile(request);
        const QString name = chosen ? applyExtensionRule(*chosen) : QString();
        // Asked again, the dialog offers the name last chosen.
        request.initDir = ParsePath(name, 0);
        request.fileName = bookFileName(name);
        return name;
    });
    if (name.isEmpty())
        return;
    // The window's own slot is skipped, so saving again under its own name is allowed.
    for (int j = 0; j <= 4; ++j)
        if (j != me && samePath(s.BookPaths[j], name)) {
            MsgBox(QStringLiteral("Cannot save book with the same name as another open message book"), vbCritical,
                   QStringLiteral("Save Error"));
            return;
        }
    barStat->showMessage(QStringLiteral("Writing ") + name + QStringLiteral("..."));
    if (!WriteBook(name)) {
        // Nothing was saved: the window keeps its old name.
        barStat->clearMessage();
        return;
    }
    if (isTemplateName(name)) {
        barStat->showMessage(QStringLiteral("Template ") + name + QStringLiteral(" saved."));
        // The window goes on with a book made from the template, not the template itself.
        name = AutoBookName(name, mnuBookOpt[3]->isChecked());
    } else {
        barStat->showMessage(QStringLiteral("Message book ") + name + QStringLiteral(" saved."));
    }
    s.BookPaths[me] = name;
    UpdateCaption();
}

// Index 0 rereads the book from its file, 1 (Name As) and 2 (Autoname) only change the name in
// BookPaths and the caption, and no file is written.
void frmMBook::mnuReload_Click(int index)
{
    SharedState &s = shared();
    const int me = slot();
    const QString path = s.BookPaths[me];
    if (index == 0) {
        if (!QFileInfo::exists(path)) {
            MsgBox(QStringLiteral("Message Book ") + path + QStringLiteral(" was not found."), vbCritical,
                   QStringLiteral("File Not Found"));
            return;
        }
        // Option 5 set to "1" turns on the discard question, which comes only when the text length
        // changed since the last read or write.
        if (s.Options[5] == u"1" && textChangedSinceSave() &&
            MsgBox(QStringLiteral("Changes have been made to the text in this book since it was last saved.\r\n"
                                  "Discard changes?"),
                   vbOKCancel | vbQuestion, QStringLiteral("Confirm Reload ") + bookFileName(path)) == vbCancel)
            return;
        barStat->showMessage(QStringLiteral("Loading ") + path + QStringLiteral("..."));
        if (ReadBook(path) == 0)
            barStat->showMessage(QStringLiteral("Message Book ") + path + QStringLiteral(" loaded."));
        else
            barStat->clearMessage();
    } else if (index == 1) {
        const QString name = askDosName([&path] {
            const std::optional<QString> answer =
                InputBox(QStringLiteral("Enter new name for this book:"),
                         QStringLiteral("Name Book ") + path + QStringLiteral(" As"), fileBaseName(bookFileName(path)));
            // A cancelled input box gives an empty answer to nameAsTarget; an empty result ends
            // the loop without renaming.
            return nameAsTarget(answer.value_or(QString()), path);
        });
        if (name.isEmpty())
            return;
        s.BookPaths[me] = name;
        UpdateCaption();
        barStat->showMessage(QStringLiteral("Message Book named ") + name);
    } else if (index == 2) {
        const QString name = AutoBookName(path, true);
        // When Autoname would give the name the book already has, a beep is the only result.
        if (samePath(name, path)) {
            Beep();
            return;
        }
        s.BookPaths[me] = name;
        UpdateCaption();
        barStat->showMessage(QStringLiteral("Message Book ") + path + QStringLiteral(" autonamed ") + name);
    }
}

// Index 0 and 1 ask for a file through the open dialog (openBookRequest gets the index); 2 loads
// Default.tbk from the books folder, found regardless of letter case. Unsaved text may first be
// saved or the command cancelled.
void frmMBook::OpenBook(int index)
{
    SharedState &s = shared();
    const int me = slot();
    if (s.Options[5] == u"1" && textChangedSinceSave()) {
        const int answer = MsgBox(
            QStringLiteral("Changes have been made to the text in this book since it was last saved.\r\nSave book?"),
            vbYesNoCancel | vbExclamation,
            QStringLiteral("Save Changes to ") + bookFileName(s.BookPaths[me]) + QStringLiteral(" ?"));
        if (answer == vbCancel)
            return;
        // A save that failed keeps the book in the window: loading over it
        // would lose the changes the user meant to keep.
        if (answer == vbYes && !SaveOwnBook())
            return;
    }
    QString path;
    // The Default load skips both the dialog and the check against other windows' books.
    if (index == 2) {
        path = findNoCase(s.Settings[SetBooksFolder], QStringLiteral("Default.tbk"));
    } else {
        const std::optional<QString> chosen = dialogs().openFile(openBookRequest(s.BookPaths[me], index));
        if (!chosen)
            return;
        path = applyExtensionRule(*chosen);
        if (path.isEmpty())
            return;
        // A file another book window holds is brought forward there, not
        // loaded a second time.
        for (int j = 0; j <= 4; ++j)
            if (j != me && samePath(s.BookPaths[j], path)) {
                // Only slots 0 and 1 have a book window to bring forward; a path held by slots 2
                // to 4 just ends the command without loading.
                if (j <= 1)
                    windowLinks().show(j == 0 ? WindowKind::MessageBook0 : WindowKind::MessageBook1);
                return;
            }
    }
    // A file that no longer exists, or a Default.tbk that was not found, ends here before ReadBook
    // runs.
    if (!QFileInfo::exists(path)) {
        MsgBox(QStringLiteral("The specified book file was not found."), vbCritical, QStringLiteral("File Not Found"));
        return;
    }
    barStat->showMessage(QStringLiteral("Loading '") + path + QStringLiteral("'..."));
    if (ReadBook(path) != 0) {
        barStat->clearMessage();
        return;
    }
    // The name actually read is kept for the status line, because a template's path is then
    // replaced by its automatic name.
    const QString chosen = path;
    const bool isTemplate = isTemplateName(path);
    if (isTemplate)
        path = AutoBookName(path, mnuBookOpt[3]->isChecked());
    s.BookPaths[me] = path;
    UpdateCaption();
    barStat->showMessage(isTemplate ? QStringLiteral("Template ") + chosen + QStringLiteral(" loaded as ") + path
                                    : QStringLiteral("Message Book ") + path + QStringLiteral(" loaded."));
}

// Inserts the book file entries before the File menu's first existing entry, so the menu opens
// with the three loads, a separator, Save, Save As, Reload, Name As, Autoname and a separator.
// mnuFile and the bottom row's buttons must already exist.
void frmMBook::buildBookCommands()
{
    QAction *first = mnuFile->actions().value(0);
    auto entry = [this, first](const QString &caption, auto handler) {
        auto *a = new QAction(caption, mnuFile);
        mnuFile->insertAction(first, a);
        connect(a, &QAction::triggered, this, handler);
        return a;
    };
    const char *loads[] = {"L&oad Book", "Load &Template", "Load &Default"};
    for (int i = 0; i < 3; ++i)
        mnuLoad[i] = entry(QLatin1String(loads[i]), [this, i] { mnuLoad_Click(i); });
    mnuFile->insertSeparator(first);
    mnuSave = entry(QStringLiteral("&Save"), [this] { mnuSave_Click(); });
    mnuSaveAs = entry(QStringLiteral("Save &As..."), [this] { mnuSaveAs_Click(); });
    const char *reloads[] = {"&Reload", "Na&me As...", "A&utoname"};
    for (int i = 0; i < 3; ++i)
        mnuReload[i] = entry(QLatin1String(reloads[i]), [this, i] { mnuReload_Click(i); });
    mnuFile->insertSeparator(first);

    // The buttons sit after the save button of the bottom row.
    cmdSaveAsBook->setText(QStringLiteral("&Save"));
    cmdLoadBook[0]->setText(QStringLiteral("Load"));
    cmdLoadBook[1]->setText(QStringLiteral("T"));
    // The row is the last item of the save button's parent layout, taken as a box layout. When
    // that item is not one, the three buttons are shown but not placed in a layout.
    auto *row = qobject_cast<QBoxLayout *>(cmdSaveBook->parentWidget()->layout()->itemAt(
        cmdSaveBook->parentWidget()->layout()->count() - 1)->layout());
    // The buttons go straight after the save button: with the save button at position 4, Save As
    // lands at 5, Load at 6 and T at 7.
    int at = row ? row->indexOf(cmdSaveBook) + 1 : -1;
    for (QPushButton *b : {cmdSaveAsBook, cmdLoadBook[0], cmdLoadBook[1]}) {
        if (row)
            row->insertWidget(at++, b);
        b->show();
    }
    connect(cmdSaveAsBook, &QPushButton::clicked, this, [this] { cmdSaveAsBook_Click(); });
    for (int i = 0; i < 2; ++i)
        connect(cmdLoadBook[i], &QPushButton::clicked, this, [this, i] { cmdLoadBook_Click(i); });
}

} // namespace morvel
