// Opening books from the main window: which book window gets a file (by its
// first line), bringing forward a window that already shows it, handing a
// book to a busy window, the Open button, the Open Book dialog, the default
// books and the Window-menu entries of the book windows.
#include "frm_main.h"

#include "book_files.h"
#include "dialogs.h"
#include "hourglass.h"
#include "shared_state.h"
#include "text_helpers.h"
#include "vb_number.h"
#include "window_links.h"

#include <QAction>
#include <QPointer>

namespace morvel {

namespace {

WindowKind messageBookKind(int slot)
{
    return slot == 0 ? WindowKind::MessageBook0 : WindowKind::MessageBook1;
}

// Hands a book to a window that holds another: the path goes into the
// hand-over slot and the window's receiver takes it at once on "R".
void handOver(WindowKind kind, QString &slot, const QString &path)
{
    LinkedWindow *w = windowLinks().get(kind);
    if (!w)
        return;
    slot = path;
    w->setChannelText(PartMarker + u'R' + w->channelText());
    // A window that could not read the book has unloaded itself: it is not
    // made again just to be shown.
    if (LinkedWindow *still = windowLinks().loaded(kind))
        still->showLinked();
}

} // namespace

void frmMain::showMainWindow()
{
    showRestored();
}

void frmMain::OpenBookFile(const QString &path, bool newWindow)
{
    SharedState &s = shared();
    const BookProbe probe = probeBookFile(path);
    switch (probe.kind) {
    case BookKind::Missing:
        MsgBox(QStringLiteral("Could not open ") + path, vbOKCancel | vbExclamation, QStringLiteral("File Not Found"));
        return;
    case BookKind::Unreadable:
        MsgBox(QStringLiteral("An error occurred opening this message book.\r\n") + probe.error, vbCritical,
               QStringLiteral("Read Error"));
        return;
    case BookKind::Other:
        MsgBox(QStringLiteral("The specified file is not a template or book file"), vbOKOnly,
               QStringLiteral("Format Not Compatible"));
        return;
    case BookKind::MessageBook: {
        // A window that shows this very file, under any path that leads to
        // it, is brought forward: two windows on one file would overwrite
        // each other's saves.
        for (int i = 0; i < 2; ++i) {
            if (sameBookFile(s.BookPaths[i], path)) {
                mnuMBooksArray_Click(i);
                return;
            }
        }
        int slot = 2;
        for (int i = 0; i < 2 && slot == 2; ++i)
            if (s.BookPaths[i].isEmpty())
                slot = i;
        if (!newWindow)
            slot = 0;
        if (slot == 2) {
            MsgBox(QStringLiteral("Cannot Open Additional Message Windows"), vbOKOnly,
                   QStringLiteral("Too Many Message Windows"));
            return;
        }
        const Hourglass busy;
        if (!s.BookPaths[slot].isEmpty()) {
            handOver(WindowKind::MessageBook0, s.BookPaths[5], path);
            return;
        }
        LinkedWindow *w = windowLinks().get(messageBookKind(slot));
        if (!w)
            return;
        const auto &pos = s.PosMBook[slot];
        w->moveTwipsIfNormal(pos[0], pos[1]);
        if (pos[2] != 0 && pos[3] != 0)
            w->resizeTwipsIfNormal(pos[2], pos[3]);
        s.BookPaths[slot] = path;
        w->setFormTag(vbStr(slot));
        w->showLinked();
        return;
    }
    case BookKind::NymBook: {
        if (sameBookFile(s.NymBookPaths[0], path)) {
            mnuNBooksArray_Click(0);
            return;
        }
        if (!s.NymBookPaths[0].isEmpty() && newWindow) {
            MsgBox(QStringLiteral("Cannot Open Additional Nym Book Windows"), vbOKOnly,
                   QStringLiteral("Too Many Nym Book Windows"));
            return;
        }
        const Hourglass busy;
        if (!s.NymBookPaths[0].isEmpty()) {
            handOver(WindowKind::NymBook0, s.NymBookPaths[2], path);
            return;
        }
        LinkedWindow *w = windowLinks().get(WindowKind::NymBook0);
        if (!w)
            return;
        s.NymBookPaths[0] = path;
        w->moveTwipsIfNormal(s.PosNBook[0], s.PosNBook[1]);
        w->setFormTag(QStringLiteral("0"));
        w->showLinked();
        return;
    }
    }
}

void frmMain::mnuMBooksArray_Click(int index)
{
    if ((index == 0 || index == 1) && !shared().BookPaths[index].isEmpty())
        windowLinks().show(messageBookKind(index));
}

void frmMain::mnuNBooksArray_Click(int index)
{
    if (index >= 0 && index < 2 && !shared().NymBookPaths[index].isEmpty())
        windowLinks().show(WindowKind::NymBook0);
}

void frmMain::setBookMenuEntry(bool nymBook, int index, const QString &caption, bool visible)
{
    QAction *entry = nullptr;
    if (nymBook && index >= 0 && index < static_cast<int>(mnuNBooksArray.size()))
        entry = mnuNBooksArray[index];
    else if (!nymBook && index >= 0 && index < static_cast<int>(mnuMBooksArray.size()))
        entry = mnuMBooksArray[index];
    if (!entry)
        return;
    entry->setText(caption);
    entry->setVisible(visible);
}

void frmMain::refreshBookLists()
{
    for (FileListBox *list : {filTemplates, filMessage, filNym, filNymMessage})
        list->Refresh();
}

void frmMain::cmdOpen_Click()
{
    const bool nymTab = tabMorvel->Tab() == 1;
    const DirListBox *folder = nymTab ? dirNym : dirMessage;
    // Only one book a click: the first list with a selection, its current file.
    for (FileListBox *list : nymTab ? std::array{filNym, filNymMessage} : std::array{filTemplates, filMessage}) {
        if (list->anySelected()) {
            OpenBookFile(listedPath(folder, list->FileName()), true);
            return;
        }
    }
    mnuOpenBook_Click();
}

void frmMain::mnuConOpen_Click()
{
    cmdOpen_Click();
}

void frmMain::mnuOpenBook_Click()
{
    FileDialogRequest request;
    request.title = QStringLiteral("Open Book");
    request.filter = tabMorvel->Tab() == 1
                         ? QStringLiteral("Nym Books (*.NBK)|*.NBK|Templates (*.TBK)|*.TBK|Message Books "
                                          "(*.BK)|*.BK;*.BK_|All Files (*.*)|*.*")
                         : QStringLiteral("Templates (*.TBK)|*.TBK|Message Books (*.BK)|*.BK;*.BK_|Nym Books "
                                          "(*.NBK)|*.NBK|All Files (*.*)|*.*");
    request.fileName = OpenBookFileName;
    if (OpenBookFileName.isEmpty())
        request.initDir = shared().Settings[SetBooksFolder];
    request.filterIndex = 1;
    request.flags = cdlOFNFileMustExist | cdlOFNHideReadOnly;
    const std::optional<QString> chosen = dialogs().openFile(request);
    if (!chosen)
        return;
    OpenBookFileName = *chosen;
    // The chosen name is opened as it is, whatever its extension.
    OpenBookFile(*chosen, true);
}

void frmMain::mnuDefault_Click()
{
    const SharedState &s = shared();
    DefaultBook book;
    const Result made =
        tabMorvel->Tab() == 1
            ? findOrMakeDefaultBook(s.Settings[SetNymBooksFolder], {QStringLiteral("Default.nbk")}, BookKind::NymBook, book)
            : findOrMakeDefaultBook(s.Settings[SetBooksFolder],
                                    {QStringLiteral("Default.tbk"), QStringLiteral("Default.bk")}, BookKind::MessageBook,
                                    book);
    if (!made) {
        MsgBox(QStringLiteral("An error occurred.\r\n") + made.errorString, vbCritical, QStringLiteral("Error"));
        return;
    }
    OpenBookFile(book.path, true);
}

void frmMain::cmdDefault_Click()
{
    mnuDefault_Click();
}

} // namespace morvel
