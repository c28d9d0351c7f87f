// The mail viewer window: the folder tree of the Inbox, the messages of the
// listed folder and one message's text, with the menus that file, find,
// print and fetch mail. Member definitions are spread over files by topic
// (frm_viewer_*.cpp); the folder store itself lives in viewer_model.
#pragma once

#include "folder_load.h"
#include "form.h"
#include "message_display.h"
#include "rich_text_box.h"
#include "window_links.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QString>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <array>
#include <functional>

namespace morvel {

// A timer with the free Tag text that callers hand a request in with.
class TaggedTimer : public QTimer {
public:
    QString Tag;
};

// The message list: a drag of its rows is the viewer's own (the drop
// targets act on the selection), never the list's removal of dragged rows.
class MailListWidget : public QListWidget {
public:
    using QListWidget::QListWidget;
    std::function<void()> onStartDrag;

protected:
    void startDrag(Qt::DropActions) override
    {
        if (onStartDrag)
            onStartDrag();
    }
};

// The MIME type of dragged message rows.
inline const QString MailRowsMimeType = QStringLiteral("application/x-morvel-mail-rows");

class frmViewer : public Form<QMainWindow>, public LinkedWindow {
    Q_OBJECT
public:
    frmViewer();
    ~frmViewer() override;

    void showLinked() override { showRestored(); }
    bool unloadLinked(int mode) override { return unload(mode); }
    void restyleText() override;
    void refreshFolderSoon(const QString &tag, int intervalMs) override
    {
        tmrUpdate.Tag = tag;
        tmrUpdate.setInterval(intervalMs);
        tmrUpdate.start();
    }

    // Load and unload (frm_viewer.cpp).
    void Form_Load() override;
    void Form_Unload(int &cancel) override;

    // The folder store (frm_viewer_list.cpp).
    FolderStore store;
    QString CurrentFolder;
    QString InboxFolder;
    bool ViewerBusy = false;
    int ShownIndex = -1;
    bool SelectionGuard = false;
    int MessageCount() const { return store.MessageCount(); }
    const MessageRecord &message(int i) const { return store.MessageList.at(i); }
    void LoadFolder(int mode);
    void SaveIndex(const QString &folder);
    void RefreshFolder();
    void FormatListRow(int index);
    void lstDrik_Click();
    void mnuRebuild_Click();
    void showListStatus();
    // Showing a message and switching its views (frm_viewer_display.cpp).
    MessageDisplay Shown;
    QString HeaderText;
    bool DecryptViewGuard = false;
    void ShowMessage();
    void lstMail_Click();
    void chkDecrypt_click();
    void chkHeader_click();
    void mnuDecrypt_Click();
    void lblStat_Click();
    void txtMail_GotFocus();
    void txtMail_DblClick();
    void mnuFullText_Click();
    void applyDisplayFont();
    void clearNewMailWhenInbox();

    // Decryption requests and the PGP tools (frm_viewer_decrypt.cpp).
    void DecryptSelected(int target);
    void mnuDecSelect_Click(int index);
    void mnuDecMail_Click(int index);
    void mnuDecClip_Click(int index);
    void mnuDecInput_Click(int index);
    void mnuDecDiag_Click();
    void mnuViewRing_Click();
    void mnuCopyKey_Click(int index);

    // Saving the pane, the selected messages and the clipboard to files,
    // and loading text files (frm_viewer_save.cpp).
    QString SaveFolder; // folder of the last "Save As" file, with its "/"
    QString ClipFile;   // the last file the clipboard went to
    void mnuSave_Click(int index);
    void mnuSaveSel_Click(int index);
    void mnuWriteClip_Click(int index);
    void mnuReadFile_Click(int index);
    void mnuClipMsg_Click();
    // The pane's whole text with "\n" line ends, every character as typed.
    QString paneContent() const;

    // Importing mail files (frm_viewer_import.cpp).
    void mnuImport_Click();

    // Folders (frm_viewer_folders.cpp).
    void RefreshFolderList();
    // Redraws the folder list when the folders under the root are no longer
    // the ones it shows (a folder made by a move, or from outside).
    void refreshFolderListWhenChanged();
    void mnuFold_Click(int index);
    void mnuUpdate_Click();
    void mnuHome_Click();
    void mnuChangeDrik_Click();
    void mnuEmpty_Click();
    void updateTrashPicture();
    void switchInboxRoot(const QString &root);
    bool trashFull = false;
    // Tag: a folder and " " (merge new files) or " Refresh" (reload afresh).
    TaggedTimer tmrUpdate;
    QTimer tmrOLE;
    void tmrUpdate_Timer();

    // Moving, copying, deleting and wiping messages (frm_viewer_filing.cpp).
    void CopyMoveMessages(const QString &destination, int mode);
    void DeleteMessageFiles(int index, int part);
    void RemoveMessageAt(int index);
    void mnuMove_Click(int index);
    void mnuCopy_Click(int index);
    void mnuDeleteSel_Click(int index);
    void mnuWipe_Click(int index);
    void mnuDelete_Click(int index);
    void mnuSelAllMsg_Click();
    void imgTrash_click();
    void imgDelete_Click();
    int selectedCount() const;
    int firstSelectedRow() const;

    // Drag and drop of rows onto the pictures and folders (frm_viewer_drag.cpp).
    void startMailDrag();
    bool handleDragEvent(QObject *watched, QEvent *event);
    void tmrOLE_Timer();
    void dropOnFolderList(bool copy);

    // Attachments of the shown message (frm_viewer_attach.cpp).
    std::array<QString, 10> AttachNames;
    int AttachCount = 0;
    void mnuFile_click();
    void mnuAttach_Click();
    void mnuAtt_click(int index);
    void mnuDelAttach_Click(int index);

    // Reply through the first book window (frm_viewer_reply.cpp).
    void cboReply_Click();

    // Layout (frm_viewer_layout.cpp), in twips.
    void Form_Resize();
    bool FullTextView = false;

    // Keys, moving between messages, edit commands and find (frm_viewer_keys.cpp).
    void imgFlip_Click(int index);
    void txtMail_Click();
    void applyCaretFont();
    void mnuEditArray_Click(int index);
    void mnuFind_Click();
    void mnuFindNext_Click();
    // True when the key is swallowed.
    bool Form_KeyDown(int key, Qt::KeyboardModifiers modifiers);
    bool txtMail_KeyDown(int key, Qt::KeyboardModifiers modifiers);
    bool txtMail_KeyPress(const QString &text);
    bool inProtectedHead() const;
    QString FindText;
    double FindPosition = 0;
    QString ShortHeader;
    void selectFound(qsizetype at, qsizetype length);

    // Other commands (frm_viewer_commands.cpp).
    void mnuNew_Click();
    void mnuPrint_Click();
    void mnuSelAll_Click();
    void mnuLock_Click();
    void mnuView_Click();
    void mnuInfo_Click();
    void mnuViewLog_Click();
    void mnuCheckMail_Click();
    void mnuAbortRetrieve_Click();
    void mnuDisconnect_Click();
    void mnuWin_Click(int index);
    void mnuContents_Click(int index);
    void mnuExit_Click();
    void lblStat_DblClick();
    double ConvDecryptNumber = -1;
    QString ReplyBlockName;

    // Controls.
    QLabel *lblTop0 = nullptr;
    QListWidget *lstDrik = nullptr;
    QLabel *lblTop1 = nullptr;
    QListWidget *lstMail = nullptr;
    QLabel *lblTMode = nullptr;
    QCheckBox *chkHeader = nullptr;
    QCheckBox *chkDecrypt = nullptr;
    QLabel *imgTrash = nullptr;
    QLabel *imgDelete = nullptr;
    std::array<QToolButton *, 2> imgFlip{};
    QLabel *lblStat = nullptr;
    QLabel *lblReply = nullptr;
    QComboBox *cboReply = nullptr;
    RichTextBox *txtMail = nullptr;

    // Menus (frm_viewer_menus.cpp).
    QMenu *mnuFile = nullptr;
    QMenu *mnuEdit = nullptr;
    QMenu *mnuFolder = nullptr;
    QMenu *mnuViewMenu = nullptr;
    QMenu *mnuTools = nullptr;
    QMenu *mnuWindow = nullptr;
    QMenu *mnuHelp = nullptr;
    QMenu *mnuSelected = nullptr;
    QAction *mnuLock = nullptr;
    std::array<QAction *, 2> mnuDecrypt{};
    std::array<QAction *, 15> mnuMove{};
    std::array<QAction *, 15> mnuCopy{};
    std::array<QAction *, 3> mnuDeleteSel{};
    std::array<QAction *, 2> mnuWipe{};
    std::array<QAction *, 2> mnuDelete{};
    QAction *mnuSelAllMsg = nullptr;
    QMenu *mnuAttachments = nullptr;
    QAction *mnuAttach = nullptr;
    std::array<QAction *, 2> mnuDelAttach{};
    QAction *sepAtt = nullptr;
    std::array<QAction *, 10> mnuAtt{};
    std::array<QAction *, 6> mnuWin{};
    QAction *mnuDecDiag = nullptr;
    QAction *mnuFullText = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createControls();
    void createMenus();
    void createDecryptMenus();
    void createPgpMenus();
    QAction *addItem(QMenu *menu, const QString &caption, const QKeySequence &keys = {});
    QPixmap trashPixmap(bool full) const;
    QString folderCaption() const;
    void clearShownPane();
    void reshowAt(int remembered);
    QString menuTarget(const QAction *item, int index) const;
    void watchFolderClicks();
    bool loaded_ = false;
    int drikRowAtPress_ = -1; // lstDrik's current row when the mouse went down on it
};

using Viewer = DefaultInstance<frmViewer>;

} // namespace morvel
