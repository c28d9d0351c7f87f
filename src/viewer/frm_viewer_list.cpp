// The window's side of the folder store: loading a folder into the message
// list, writing its index, the folder list's click, and showing a message.
#include "frm_viewer.h"

#include "dialogs.h"
#include "folder_tree.h"
#include "hourglass.h"
#include "list_row.h"
#include "shared_state.h"
#include "text_codec.h"
#include "text_helpers.h"
#include "vb_number.h"

#include <QFile>
#include <QFileInfo>

namespace morvel {

namespace {
const QChar CR(13);
}

QString frmViewer::folderCaption() const
{
    return QStringLiteral("View Mail  [") + folderShortName(CurrentFolder) + u']';
}

void frmViewer::LoadFolder(int mode)
{
    SharedState &s = shared();
    const QString retrievalInbox = StripSlash(s.RetText[1]);
    clearNewMailWhenInbox();
    Hourglass busy;
    FolderLoadContext ctx;
    ctx.currentFolder = CurrentFolder;
    ctx.inboxFolder = InboxFolder;
    ctx.retrievalInbox = retrievalInbox;
    ctx.retrievalRunning = s.RetrievalRunning;
    ctx.retrievalFile = s.RetrievalFile;
    ctx.decryptSessionTag = s.DecryptSessionTag;
    ctx.decryptOutput = s.DecryptOutput;
    ctx.decryptOutputCount = s.DecryptOutputCount;
    ctx.aliases = &s.Aliases;
    const FolderLoadOutcome outcome = store.LoadFolder(mode, ctx);
    for (const LoadNotice &n : outcome.notices)
        MsgBox(n.text, n.style, n.title);
    if (!outcome.changed) {
        for (int row : outcome.redrawn)
            FormatListRow(row);
        return;
    }
    ShownIndex = -1;
    SelectionGuard = true;
    lstMail->clear();
    SelectionGuard = false;
    txtMail->clear();
    for (int i = 0; i < MessageCount(); ++i)
        FormatListRow(i);
    chkDecrypt->setText(QStringLiteral("&Decrypt"));
    showListStatus();
    lblTMode->clear();
    setWindowTitle(folderCaption());
}

// Listing or reading the Inbox means its new mail has been seen.
void frmViewer::clearNewMailWhenInbox()
{
    SharedState &s = shared();
    if (CurrentFolder.compare(StripSlash(s.RetText[1]), Qt::CaseInsensitive) == 0 && !s.RetrievalRunning) {
        s.NewMailCount = 0;
        if (MainWindowLink *main = windowLinks().mainWindow())
            main->clearNewMailStatus();
    }
}

void frmViewer::showListStatus()
{
    int unread = 0;
    for (const MessageRecord &r : store.MessageList)
        if (r.Flags.startsWith(u'*'))
            ++unread;
    lblStat->setText(folderShortName(CurrentFolder) + u':' + vbStr(MessageCount()) + QStringLiteral(" messages.  ")
                     + vbStr(unread) + QStringLiteral(" unread."));
}

void frmViewer::FormatListRow(int index)
{
    if (index < 0 || index >= MessageCount())
        return;
    const QString row = morvel::FormatListRow(store.MessageList[index]);
    const bool guard = SelectionGuard;
    SelectionGuard = true;
    if (index >= lstMail->count())
        lstMail->addItem(row);
    else
        lstMail->item(index)->setText(row);
    SelectionGuard = guard;
}

void frmViewer::SaveIndex(const QString &folder)
{
    const Result saved = store.SaveIndex(folder, shared().AppVersion);
    if (!saved)
        MsgBox(QStringLiteral("An error occurred writing mail index file.") + CR + saved.errorString, vbCritical,
               QStringLiteral("Write Index Error"));
}

void frmViewer::RefreshFolder()
{
    SaveIndex(CurrentFolder);
    LoadFolder(1);
}

void frmViewer::lstDrik_Click()
{
    if (SelectionGuard || lstDrik->currentRow() < 0)
        return;
    ViewerBusy = true;
    SaveIndex(CurrentFolder);
    const QString row = lstDrik->currentItem()->text();
    CurrentFolder = row == u"Inbox" ? InboxFolder : InboxFolder + u'/' + row;
    LoadFolder(1);
    ViewerBusy = false;
}

// A click on the folder that is listed already lists it again (a change of
// row lists the new one by itself), so the files there now are shown; the
// click also brings the folder list up to date.
// The row at the press is noted by eventFilter: the row changes on the
// press, before the click arrives.
void frmViewer::watchFolderClicks()
{
    connect(lstDrik, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        const bool same = lstDrik->row(item) == drikRowAtPress_;
        drikRowAtPress_ = -1;
        if (same)
            lstDrik_Click();
        refreshFolderListWhenChanged();
    });
}

void frmViewer::refreshFolderListWhenChanged()
{
    const QStringList now = store.rootFolders && CurrentFolder == InboxFolder ? *store.rootFolders
                                                                                : listSubfolders(InboxFolder);
    QStringList shown;
    for (int i = 1; i < lstDrik->count(); ++i)
        shown.append(lstDrik->item(i)->text());
    if (shown != now)
        RefreshFolderList();
}

void frmViewer::mnuRebuild_Click()
{
    ViewerBusy = true;
    store.MessageList.clear();
    RefreshFolder();
    showListStatus();
    RefreshFolderList();
    ViewerBusy = false;
}

} // namespace morvel
