// The nym book window: one nym account's configuration request with its
// reply blocks. The book's account part and settings live in the controls,
// the blocks in BlockFields/BlockChains; the file format and the editor's
// rules are the plain layer's (nym_book.h, reply_block_editor.h). Members
// are spread over files by topic (frm_nbook0_*.cpp).
#pragma once

#include "form.h"
#include "nym_book.h"
#include "nym_book_lists.h"
#include "passphrase_collector.h"
#include "reply_block_editor.h"
#include "window_links.h"

#include <QMainWindow>
#include <array>
#include <optional>

class QAction;
class QCheckBox;
class QComboBox;
class QEventLoop;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QTimer;

namespace morvel {

class ClickableStatusBar;

class frmNBook0 : public Form<QMainWindow>, public LinkedWindow {
    Q_OBJECT
public:
    frmNBook0();
    ~frmNBook0() override;

    // LinkedWindow: cboFrom is the command receiver.
    void showLinked() override { showRestored(); }
    bool unloadLinked(int mode) override { return unload(mode); }
    QString channelText() const override;
    void setChannelText(const QString &text) override;
    void setFormTag(const QString &tag) override { Tag = tag; }
    void moveTwipsIfNormal(int left, int top) override { placeTwipsIfNormal(left, top); }

    // Lifecycle and saving.
    void Form_Load() override;
    void Form_Activate() override;
    void Form_QueryUnload(int &cancel, int unloadMode) override;
    void Form_Unload(int &cancel) override;
    void cmdSaveBook_Click();
    void cmdSaveAsBook_Click();
    void mnuReload_Click();
    void cmdClose_Click();
    void cmdSaveCloseBook_Click();
    void cmdStats_Click();
    void mnuBookOpts_Click();
    void mnuViewRing_Click();
    void mnuWin_Click(int index);
    void mnuContents_Click(int index);

    // The book file.
    int ReadNymBook(const QString &fileName);
    bool WriteNymBook(const QString &fileName);
    void OpenNymBook();
    void cboFrom_Change();

    // Account part, options and lists.
    void ResetAccountFields();
    void FillNymBookLists();
    void LoadRemailerList();
    void cboFrom_Click();
    void chkNymCommands_Click();
    void chkReplyBlock_Click();
    void chkReplay_click();
    void chkMin_Click();
    void chkDiag_Click();
    void mnuRun_click();
    void mnuRep_Click();
    void mnuMin_Click();
    void mnuDiag_Click();
    void mnuMakeKey_Click();

    // The registry: update, passphrase sets, DEC.INI (frm_nbook0_registry.cpp).
    void mnuUpdateNyms_Click();
    void cmdUpdate_click() { mnuUpdateNyms_Click(); }
    QString BuildPassphraseSet(bool withHeader);
    void mnuCopyPass_Click();
    void mnuCopyCPass_Click();
    void mnuDECINI_Click();

    // The run (frm_nbook0_run*.cpp) and the books it hands over.
    void cmdRun_Click();
    void cmdAndOpen_Click();
    void mnuRunBook_Click() { cmdRun_Click(); }
    void mnuMixmaster_Click();
    void mnuQueue_Click();
    void mnuRemix_Click();
    void mnuEnum_Click();
    void StartNymBookRun();
    void tmrWait_Timer();
    void FinishNymBookRun();
    // Steps of a status bar click that belong to a waiting or running run;
    // false when no run waits or runs.
    bool barStatRunClick();
    void LockRunControls(bool enabled);
    void mnuTestBlock_Click();
    void mnuOpenBook_Click();
    // Stops a running worker and frees the session (abort, closing).
    void abortNymRun();
    // Tests make the waits short.
    static void setRunPollIntervals(int waitingMs, int runningMs);
    // Random passphrases and the key id button (frm_nbook0_collector.cpp).
    void Form_KeyPress(int &KeyAscii);
    void cmdRandom_Click();
    void mnuRefresh_Click();
    void cmdFindKey_Click();
    void barStat_click();

    // The Edit menu's text commands and reply-block clipboard
    // (frm_nbook0_edit.cpp).
    void mnuUndo_Click();
    void mnuCopy_Click();
    void mnuCut_Click();
    void mnuPaste_Click();
    void mnuCopyBlock_Click();
    void mnuPasteBlock_Click();

    // Reply-block editor.
    void StoreReplyBlock();
    void ShowReplyBlock();
    void cboBlock_Click();
    void chkActive_Click();
    void lstRemailers_Click();
    void cmdAdd_Click();
    void cmdSet_Click();
    void cmdRemove_Click();
    void cmdClear_Click();
    void FlipBar_Change();
    void mnuClearAllBlocks_Click();
    void mnuClearBlock_Click();
    void mnuClearBook_Click();

    // The window's slot of NymBookPaths (its Tag) and the book it holds.
    int slot() const;
    QString bookPath() const;
    // The whole book as the window holds it (the shown block as last stored).
    NymBook document() const;

    // Account part.
    QComboBox *cboFrom = nullptr;
    QLineEdit *txtUserID = nullptr;
    QPushButton *cmdFindKey = nullptr;
    QCheckBox *chkSendKey = nullptr;
    QCheckBox *chkNymCommands = nullptr;
    QGroupBox *frameNC = nullptr;
    QRadioButton *optCreate = nullptr;
    QRadioButton *optDelete = nullptr;
    QLineEdit *txtName = nullptr;
    QLineEdit *txtNymComm = nullptr;
    std::array<QCheckBox *, NymSwitchCount> chkNymComm{};
    QCheckBox *chkReplyBlock = nullptr;
    QCheckBox *chkReplay = nullptr;
    QCheckBox *chkMin = nullptr;
    QCheckBox *chkDiag = nullptr;
    QCheckBox *chkNull = nullptr;

    // Reply-block editor.
    QGroupBox *frameRB = nullptr;
    QComboBox *cboBlock = nullptr;
    QScrollBar *FlipBar = nullptr;
    QCheckBox *chkActive = nullptr;
    QLineEdit *txtProb = nullptr;
    QLineEdit *txtComment = nullptr;
    QComboBox *cboToHead = nullptr;
    QComboBox *cboTo = nullptr;
    std::array<QComboBox *, 2> cboXHead{};
    std::array<QLineEdit *, 2> txtXHead{};
    std::array<QLineEdit *, 2> txtXXHead{};
    QListWidget *lstRemailers = nullptr;
    QComboBox *cboRemailer = nullptr;
    QComboBox *cboLatent = nullptr;
    QComboBox *cboHd = nullptr;
    QLineEdit *txtPass = nullptr;
    QPushButton *cmdRandom = nullptr;
    QPushButton *cmdAdd = nullptr;
    QPushButton *cmdSet = nullptr;
    QPushButton *cmdRemove = nullptr;
    QPushButton *cmdClear = nullptr;

    // Buttons of the frame.
    QPushButton *cmdLoadBook = nullptr;
    QPushButton *cmdSaveBook = nullptr;
    QPushButton *cmdSaveAsBook = nullptr;
    QPushButton *cmdSaveCloseBook = nullptr;
    QPushButton *cmdClose = nullptr;
    QPushButton *cmdStats = nullptr;
    QPushButton *cmdUpdate = nullptr;
    QPushButton *cmdRun = nullptr;
    QPushButton *cmdAndOpen = nullptr;
    ClickableStatusBar *barStat = nullptr;
    QLabel *barText = nullptr;

    // Menus.
    QMenu *mnuFile = nullptr;
    QMenu *mnuEdit = nullptr;
    QMenu *mnuRun = nullptr;
    QMenu *mnuTools = nullptr;
    QAction *mnuLoad = nullptr, *mnuReload = nullptr, *mnuSave = nullptr, *mnuSaveAs = nullptr;
    QAction *mnuClose = nullptr, *mnuSaveandClose = nullptr;
    QAction *mnuUndo = nullptr, *mnuCopy = nullptr, *mnuCut = nullptr, *mnuPaste = nullptr;
    QAction *mnuCopyBlock = nullptr, *mnuPasteBlock = nullptr, *mnuRefresh = nullptr;
    QAction *mnuClearBlock = nullptr, *mnuClearAllBlocks = nullptr, *mnuClearBook = nullptr;
    QAction *mnuBookOpts = nullptr;
    QAction *mnuRep = nullptr, *mnuMin = nullptr, *mnuDiag = nullptr;
    QAction *mnuMixmaster = nullptr, *mnuQueue = nullptr, *mnuRemix = nullptr, *mnuEnum = nullptr;
    QAction *mnuViewRing = nullptr, *mnuMakeKey = nullptr;
    QAction *mnuUpdateNyms = nullptr, *mnuDECINI = nullptr, *mnuCopyPass = nullptr, *mnuCopyCPass = nullptr;
    QAction *mnuRunBook = nullptr, *mnuOpenBook = nullptr, *mnuTestBlock = nullptr;
    std::array<QAction *, 6> mnuWin{};
    std::array<QAction *, 4> mnuContents{};

    // Window-level state.
    BlockFieldTable &BlockFields = doc_.BlockFields;
    BlockChainTable &BlockChains = doc_.BlockChains;
    int CurrentBlock = 1;
    bool FirstActivation = false;
    bool ChainBusy = false;
    bool FlipBusy = false;
    RemailerListFile remailers; // RemailerLines, RemailerCount, RemailerListDate
    // Run state, set by the nym book run.
    bool WaitingForSession = false;
    bool RunInProgress = false;
    bool OpenAfterRun = false;
    QTimer *tmrWait = nullptr;
    QString RunFileName;
    qsizetype RunJobLines = 0;          // the lines this run wrote into its job file
    std::optional<qint64> RunProcess;   // the started launcher, stopped on abort
    // The keystroke collector of the random passphrases; tests hand in a
    // pinned clock and source.
    PassphraseCollector collector;

    QString statusText() const;
    void setStatusText(const QString &text);

protected:
    bool event(QEvent *e) override;

private:
    void buildControls();
    void buildMenus();
    void buildRunControls();
    bool runChecks();
    bool remixChecks(int block);
    bool registryCheck();
    void removeRunTemporaries(const QString &tag);
    void connectHandlers();
    void SetToolTips();
    // The account part and settings from the controls, and back.
    void readAccount(NymBook &book) const;
    void showAccount(const NymBook &book);
    void setFromText(const QString &text);
    // The block selector's entries and choice, set without running its click.
    void relabelBlocks();
    void selectBlockEntry(int index);
    void setChainList(const ChainList &list);
    ChainList chainList() const;
    ChainFields chainFields() const;
    void showChainFields(const ChainFields &fields);
    // Runs one of the chain list's buttons on the list and the entry fields.
    void editChain(void (ChainList::*operation)(ChainFields &));
    void selectFirstHeaders();
    void setCaptionFor(const QString &path);
    void setMenuEntry(const QString &caption, bool visible);
    void savePosition();
    void focusSink();
    // Sends a keystroke to the focused control as if typed.
    void sendKeyToFocus(int key);
    // The wait of Replace All Phrases for enough keystrokes; false when the
    // window went away during it.
    bool waitForKeystrokes();
    void wakeCollectWait();
    QEventLoop *collectWait_ = nullptr;

    NymBook doc_;
};

using NymBookWindow = DefaultInstance<frmNBook0>;

} // namespace morvel
