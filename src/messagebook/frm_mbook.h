// The message book window. One class serves both book windows, frmMBook0
// and frmMBook1; they differ only in the slot number held in Tag. The
// window's controls hold the book; the member definitions are spread over
// files by topic (frm_mbook_*.cpp).
#pragma once

#include "auto_hops.h"
#include "book_mail_sender.h"
#include "chain_entry.h"
#include "clickable_status_bar.h"
#include "form.h"
#include "message_book.h"
#include "rich_text_box.h"
#include "window_links.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QListWidget>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <array>
#include <memory>
#include <optional>

namespace morvel {

class frmMBook : public Form<QMainWindow>, public LinkedWindow, public BookTarget {
    Q_OBJECT
public:
    frmMBook();
    ~frmMBook() override;

    // Life of the window (frm_mbook_life.cpp).
    void Form_Load() override;
    void setToolTips();
    void Form_Activate() override;
    void Form_QueryUnload(int &cancel, int unloadMode) override;
    void Form_Unload(int &cancel) override;
    void Form_Resize();
    void UpdateCaption();
    void mnuClose_Click();
    void mnuSaveandClose_Click();
    void txtMessage_Click();
    void txtMessage_KeyDown(int &keyCode, int shift);
    void txtMessage_DblClick();
    void ReplyToMessage(const QString &source);
    // The window's slot in BookPaths: the number in its Tag.
    int slot() const;

    // The book file (frm_mbook_file.cpp). ReadBook gives 0 when the book was
    // read into the window; WriteBook false when the file was not written.
    int ReadBook(const QString &fileName);
    bool WriteBook(const QString &fileName);
    // Saves the window's own book with the status lines; false on failure.
    bool SaveOwnBook();
    MessageBook currentBook() const;

    // The command receiver and the list fills (frm_mbook_receiver.cpp).
    void cboRemailer_Change();
    void FillArchiveFolders();
    void FillAddressLists();
    void ResetRemailerFields();

    // Book fields and switches (frm_mbook_fields.cpp). ClearBook leaves each
    // list with its one selected empty entry, the line for a new entry.
    void ClearBook();
    // Ends each list with one empty entry (adds it when the list has none
    // there) and selects it.
    void endListsWithEmptyEntry();
    void cmdWorkDefault_Click();
    void FocusTextBox();
    void UpdateTabMarkers();
    void optArchive_Click(int index);
    void mnuBookOpt_Click(int index);
    void cmdArchiveBrowse_Click();
    void tabMB_Click();
    QString AutoBookName(const QString &path, bool checkFiles) const;
    bool mixModeOn() const { return chkMix->font().bold(); }

    // The remailer chain editor (frm_mbook_chain.cpp) and its choices
    // (frm_mbook_chain_lists.cpp).
    void cmdRemailerAdd_Click(int index);
    void cmdRemailerRemove_Click();
    void cmdRemailerClear_Click();
    void lstRemailers_Click();
    void cboRemailer_Click();
    void chkMix_Click();
    // 255 when the Mixmaster folder or its type2.lis is missing, else 0.
    int LoadRemailerList();
    void FillChainOptions();

    // The book run (frm_mbook_run*.cpp).
    void cmdRunBook_Click();
    void mnuMakeOut_Click() { cmdRunBook_Click(); }
    void cmdAndSend_Click();
    void tmrWait_Timer();
    void barStat_click();
    void SetBookBusy(bool enabled);
    void StartBookRun();
    void FinishBookRun();
    // True when the book must go through the worker before it can be sent.
    bool bookNeedsRun() const;
    // The AUTO hops and the remailer test's chain (frm_mbook_auto.cpp). The
    // draws come from autoRandom(), the system's random source unless a
    // test puts a repeatable one there.
    void FillTestChain();
    void ResolveAutoRemailers();
    void mnuShowAUTO_Click();
    static UnitRandom &autoRandom();
    // Split Lines (frm_mbook_text.cpp) and the replay book
    // (frm_mbook_replay.cpp).
    void mnuSplitLines_Click();
    void PrepareReplayBook();
    // The wait timer's intervals while waiting for a session and while the
    // worker runs; tests make them shorter.
    static void setRunPollIntervals(int waitingMs, int runningMs);

    // Queueing book mail and the queue mode (frm_mbook_queue.cpp).
    void mnuQueueMail_Click();
    void chkQue_Click();

    // Sending book mail (frm_mbook_send.cpp).
    void SendBookMail(int serverIndex);
    void cmdSend_Click();
    void mnuSend_Click();
    void mnuSMTP_click(int index);
    void mnuRun_click();
    void SendPlainMail(int serverIndex);
    // No remailer, attachment, nym sender, encryption or signing.
    bool needsNoRun() const;
    // The status bar's abort of a running send; false when none runs.
    bool abortBookSend();
    BookMailSender &mailSender() { return *mailSender_; }

    // The book file commands (frm_mbook_book_commands.cpp).
    void cmdSaveBook_Click() { SaveOwnBook(); }
    void mnuSave_Click() { cmdSaveBook_Click(); }
    void cmdSaveAsBook_Click();
    void mnuSaveAs_Click() { cmdSaveAsBook_Click(); }
    void mnuReload_Click(int index);
    void mnuLoad_Click(int index) { OpenBook(index); }
    void cmdLoadBook_Click(int index) { OpenBook(index); }
    void OpenBook(int index);
    // True when the message text's length differs from the one last read or written.
    bool textChangedSinceSave() const;

    // The window's smaller controls (frm_mbook_controls.cpp) and Find
    // (frm_mbook_find.cpp).
    void BFrame_DblClick(int index);
    void lblPlus_Click(int index);
    void lblWork_Click();
    void cboWorkWork_Change();
    void chkDiag_Click();
    void chkMin_Click();
    void chkReplay_Click();
    void mnuRunOption_Click(int index);
    void cmdView_Click();
    void cmdAddress_Click();
    void cmdStats_Click();
    void mnuWin_Click(int index);
    void mnuBookOpts_Click();
    void mnuContents_Click(int index);
    void mnuCertKey_Click();
    void mnuDecClip_Click(int index);
    void mnuPrint_Click();
    void cmdABrowse_Click();
    void mnuFind_Click();
    void mnuFindNext_Click();
    // Replies, quoting and the text tools (frm_mbook_reply.cpp,
    // frm_mbook_text*.cpp).
    void mnuReply_Click();
    void mnuReplyPost_Click();
    void mnuPasteQuote_Click();
    void mnuDefaultSet_Click();
    void cmdClearBook_Click();
    void mnuClear_Click();
    void mnuWriteClip_Click(int index);
    void mnuEditArray_Click(int index);
    void mnuPasteSig_Click();
    void mnuSelectAll_Click();
    void mnuClearText_Click();
    void mnuSaveText_Click();
    void mnuLoadText_Click();
    void mnuInsert_Click();
    void cmdHeaderInsert_Click();
    void cmdSearch_Click(int index);
    void cmdAddTo_Click(int index);
    // Asks for a file under the title and writes text to it (mode 0),
    // appends it (1) or saves the message text (2); false when nothing was
    // written.
    bool SaveTextToFile(const QString &text, int mode, const QString &title);
    // The PGP commands and key buttons (frm_mbook_pgp.cpp). The PGP menus'
    // entries run in the order of pgpMenuEntries().
    void mnuPgp_Click(int entry);
    void mnuViewRing_Click();
    void mnuPasteKey_Click(int index);
    void cmdEncrypt_Click(int index);
    void cmdSign_Click(int index);
    // The attachment list and the extra-headers clear (frm_mbook_attach.cpp).
    // Index may be turned from Set (1) into Add (0).
    void cmdAttachAdd_Click(int &index);
    void lstAttach_Click();
    void cmdAttachRemove_Click();
    void cmdAttachClear_Click();
    void mnuClearAttach_Click() { cmdAttachClear_Click(); }
    void cmdHeaderClear_Click();
    void mnuClearHeaders_Click() { cmdHeaderClear_Click(); }
    std::array<QPushButton *, 2> cmdAttachAdd{};
    QPushButton *cmdAttachRemove = nullptr, *cmdAttachClear = nullptr, *cmdHeaderClear = nullptr;
    QAction *mnuClearAttach = nullptr, *mnuClearHeaders = nullptr;

    // LinkedWindow
    void showLinked() override { showRestored(); }
    bool unloadLinked(int mode) override { return unload(mode); }
    QString channelText() const override;
    void setChannelText(const QString &text) override;
    void setFormTag(const QString &tag) override { Tag = tag; }
    void moveTwipsIfNormal(int left, int top) override { placeTwipsIfNormal(left, top); }
    void resizeTwipsIfNormal(int width, int height) override { sizeTwipsIfNormal(width, height); }
    void restyleText() override;

    // BookTarget: how a read book reaches the controls (frm_mbook_file.cpp).
    QString field(BookField f) const override;
    void setField(BookField f, const QString &value) override;
    bool switchOn(BookSwitch s) const override;
    void setSwitch(BookSwitch s, bool on) override;
    void clickQueueOnSend() override { mnuBookOpt_Click(1); }
    bool mixMode() const override { return mixModeOn(); }
    void flipMix() override { chkMix->setChecked(!chkMix->isChecked()); }
    void clearList(BookList list) override;
    void addListEntry(BookList list, const QString &entry) override;
    bool selectEncoding(const QString &text) override;
    void setDelMail(int value) override;
    void selectArchive(int index) override;
    // The reader fills the lists itself and ends them with the empty entry.
    void clearBook() override { clearFields(); }
    void noteTextRead() override;
    void finishRead() override;
    void clearFields();

    // Window variables.
    bool FirstActivation = false;
    bool LayoutReady = false;
    int SavedTextLength = 0;
    bool RunSinceOpen = false;
    bool RunPending = false;
    bool RunActive = false;
    bool SendActive = false;
    bool SendAfterRun = false;
    QString SendingCaption;
    QString RunFile;
    std::optional<qint64> RunProcess; // the started launcher, stopped by an abort
    qsizetype RunJobLines = 0;        // the lines this run wrote into its job file
    bool SettingMix = false;
    QStringList MixNames;
    int MixNameCount = 0;
    QStringList MixChoices;
    int MixChoiceCount = 0;
    QStringList RemailerNames;
    int RemailerNameCount = 0;
    QString StatsUpdated;
    QString SavePathname;
    QStringList SavedRemailers;
    int SavedRemailerCount = 0;
    int ConcatRow = 0;
    QString ConcatText;
    int SearchPos = 0, SearchRow = 0;
    QString SearchText, SearchFound;
    QString FindText;
    int FindPos = 0;

    // Controls: the message panel.
    QTabBar *tabMB = nullptr;               // tabs 1 "Messa&ge", 2 "E&xtra", 3 "Fu&ll Text"
    QStackedWidget *panels = nullptr;
    std::array<QWidget *, 2> BFrame{};
    QWidget *messageTop = nullptr;          // everything above the text on the message panel
    QWidget *messageKeys = nullptr;         // the key row below it
    std::array<QComboBox *, 3> cboTo{};
    QComboBox *cboFrom = nullptr;
    QComboBox *cboNymCommand = nullptr;
    QLineEdit *txtSubject = nullptr;
    std::array<QComboBox *, 2> cboHeader{}, cboHeaderValue{};
    QListWidget *lstRemailers = nullptr;
    std::array<QPushButton *, 2> cmdRemailerAdd{}; // "Add", "Set"
    QPushButton *cmdRemailerRemove = nullptr, *cmdRemailerClear = nullptr;
    QComboBox *cboRemailer = nullptr;
    std::array<QComboBox *, 2> cboRemHead{}, cboRemHeadVal{};
    QComboBox *cboGarbage = nullptr;
    QLineEdit *txtChains = nullptr;
    QLabel *lblGarbage1 = nullptr, *lblGarbage2 = nullptr;
    QCheckBox *chkMix = nullptr;
    std::array<QComboBox *, 2> cboEncrypt{}, cboSign{};
    QLabel *lblEncryptText = nullptr, *lblSignText = nullptr;
    RichTextBox *txtMessage = nullptr;
    std::array<QLabel *, 3> lblPlus{};
    // The extra panel.
    QPlainTextEdit *txtHeaders = nullptr;
    QLineEdit *txtAttach = nullptr;
    QComboBox *cboEncode = nullptr;
    QListWidget *lstAttach = nullptr;
    QComboBox *cboMailpath = nullptr, *cboWorkWork = nullptr;
    QLabel *lblWork = nullptr;
    QPushButton *cmdWorkDefault = nullptr;
    QCheckBox *chkDelMail = nullptr, *chkWipeBook = nullptr, *chkWipeTemp = nullptr, *chk8Bit = nullptr;
    std::array<QRadioButton *, 3> optArchive{};
    QComboBox *cboArchiveFolder = nullptr, *cboArchiveFile = nullptr, *cboArchiveEncrypt = nullptr;
    QPushButton *cmdArchiveBrowse = nullptr;
    // Below the tabs.
    QCheckBox *chkQue = nullptr, *chkReplay = nullptr, *chkMin = nullptr, *chkDiag = nullptr;
    ClickableStatusBar *barStat = nullptr;
    QTimer tmrWait;
    QPushButton *cmdRunBook = nullptr, *cmdAndSend = nullptr, *cmdSend = nullptr;
    QPushButton *cmdView = nullptr; // "V&iew", "Ma&il" in queue mode
    QPushButton *cmdSaveBook = nullptr, *cmdSaveAsBook = nullptr, *cmdClearBook = nullptr;
    std::array<QPushButton *, 2> cmdLoadBook{};
    // The text tools' and key buttons.
    std::array<QPushButton *, 3> cmdSearch{}, cmdAddTo{}, cmdEncrypt{};
    std::array<QPushButton *, 2> cmdSign{};
    QPushButton *cmdHeaderInsert = nullptr;
    // Menus.
    QMenu *mnuFile = nullptr, *mnuEdit = nullptr, *mnuRun = nullptr, *mnuTools = nullptr;
    QAction *mnuMakeOut = nullptr;
    QAction *mnuShowAUTO = nullptr;
    QAction *mnuClose = nullptr;
    QAction *mnuSaveandClose = nullptr;
    std::array<QAction *, 4> mnuBookOpt{};
    QAction *mnuSend = nullptr;
    QAction *mnuQueueMail = nullptr;
    std::array<QAction *, 5> mnuSMTP{};
    std::array<QAction *, 3> mnuReload{};
    std::array<QAction *, 3> mnuLoad{};
    QAction *mnuSave = nullptr, *mnuSaveAs = nullptr;
    std::array<QAction *, 4> mnuRunOption{}; // 1 to 3
    std::array<QAction *, 3> mnuDecClip{};
    std::array<QAction *, 6> mnuWin{};
    std::array<QAction *, 4> mnuContents{};
    QAction *mnuBookOpts = nullptr, *mnuCertKey = nullptr, *mnuPrint = nullptr;
    QAction *mnuFind = nullptr, *mnuFindNext = nullptr;
    QMenu *mnuWindow = nullptr, *mnuHelp = nullptr;
    QPushButton *cmdAddress = nullptr, *cmdStats = nullptr, *cmdABrowse = nullptr;
    QList<QAction *> mnuPgp; // the PGP menus' entries, in table order

    // The selected tab, 1 to 3.
    int selectedTab() const { return tabMB->currentIndex() + 1; }
    void selectTab(int tab) { tabMB->setCurrentIndex(tab - 1); }

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *e) override;

private:
    void buildMessagePanel();
    void buildExtraPanel();
    void buildMenus();
    // The book file commands' menu entries and buttons, and the smaller
    // controls' menus, buttons and events.
    void buildBookCommands();
    void buildWindowControls();
    // Full Text takes the text box out of the panel's layout and runs it
    // over the whole frame, 24 twips past its right edge; leaving it puts the
    // box back.
    void fitFullText(bool full);
    // Selects a match of the Find commands in the message text.
    void selectFound(int position, int length);
    void buildAttachButtons(QGridLayout *grid, int row);
    void buildAttachMenu();
    // The chain editor's buttons beside the chain list, and its helpers.
    QLayout *buildChainButtons(QWidget *parent);
    void selectChainLine(int row);
    HopFields hopFields() const;
    void setHopFields(const HopFields &fields);
    void resetHopFields();
    void setMixLook(bool mix);
    void showModeFields(bool mix);
    void buildBottomRow(QWidget *central);
    void setCombo(QComboBox *combo, const QStringList &entries);
    void applyMessageFont(bool wholeBox);
    void setDefaultPaths();
    // The handover of a book through the hand-over slot ("R" and "Y").
    void reloadHandedOver(bool reply);
    // Stops a running worker and frees the session it held (frm_mbook_run.cpp).
    void abortRunningWorker();
    void refreshMainLists();
    // An empty work path becomes the default one, an empty mail path the
    // book's folder, without its trailing "/".
    void completeWorkPath();
    void completeMailPath();
    void removeTemporaryFiles();
    void afterSuccessfulRun();
    // The Book menu's send entries and the sender (frm_mbook_send.cpp). The
    // sender goes before its host when the window goes.
    class SendHost;
    void buildSendMenu(QMenu *book);
    void buildQueueCommands(QMenu *book);
    std::unique_ptr<BookSendHost> sendHost_;
    std::unique_ptr<BookMailSender> mailSender_;
    // The text tools' menus and buttons (frm_mbook_text_layout.cpp).
    void buildTextTools();
    void buildTextMenus();
    // Text put in at the caret of the shown text box, replacing its
    // selection; the message text gets the message font. The clipboard is
    // not touched.
    void insertAtCaret(const QString &text);
    // Paste As Quote's work on a text.
    void pasteAsQuote(const QString &text);
    // The text box an edit command acts on: the focused one of this window,
    // else the shown one.
    QWidget *editTarget() const;
};

// The two book windows.
using frmMBook0 = DefaultInstance<frmMBook, 0>;
using frmMBook1 = DefaultInstance<frmMBook, 1>;

} // namespace morvel
