// The nym accounts registry window: one entry per nym account (address,
// secret-key passphrase, UserID/KeyID, nym book, how the passphrase goes to
// PGP, current and prior passphrase sets), edited in place in the shared
// registry. txtAccount(0) receives the reload command; leaving the window
// tells the open book windows to reload their lists.
#pragma once

#include "form.h"
#include "nym_registry.h"
#include "window_links.h"

#include <QWidget>
#include <array>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;

namespace morvel {

class frmNyms : public Form<QWidget>, public LinkedWindow {
    Q_OBJECT
public:
    frmNyms();

    // LinkedWindow: txtAccount(0) is the command receiver.
    void showLinked() override { showRestored(); }
    bool unloadLinked(int mode) override { return unload(mode); }
    QString channelText() const override;
    void setChannelText(const QString &text) override;
    void moveTwipsIfNormal(int left, int top) override { placeTwipsIfNormal(left, top); }

    void Form_Load() override;
    void Form_Unload(int &cancel) override;
    // The entry controls work only while the window is the active one.
    void Form_GotFocus();
    void Form_LostFocus();

    void lstNyms_Click();
    void ClearNymEntries();
    void EnableNymEntries(bool enabled);
    void BroadcastListsChanged();
    void txtAccount_Change();
    void txtConvPass_Change(int index);
    void cmdClear_Click(int index);
    void cmdNew_Click();
    void cmdUpdate_click();
    void cmdDelete_Click();
    void cmdUpDown_Click(int index);
    void cmdFindKey_Click();
    void cmdMakeKey_Click();
    void cmdExport_Click();
    void cmdExit_Click();
    void chkShowPass_Click();

    QListWidget *lstNyms = nullptr;
    std::array<QLineEdit *, 4> txtAccount{};
    std::array<QRadioButton *, 3> optSend{};
    std::array<QPlainTextEdit *, 2> txtConvPass{};
    std::array<QStackedWidget *, 2> convPassCover{};
    QCheckBox *chkShowPass = nullptr;
    QPushButton *cmdNew = nullptr, *cmdUpdate = nullptr, *cmdDelete = nullptr;
    std::array<QPushButton *, 2> cmdUpDown{};
    std::array<QPushButton *, 2> cmdClear{};
    QPushButton *cmdFindKey = nullptr, *cmdMakeKey = nullptr, *cmdExport = nullptr, *cmdExit = nullptr;

private:
    void buildControls();
    void connectHandlers();
    void loadList();
    void storeEntry(int row);
    void savePosition();
    // Drops entries left with an empty address before other windows read
    // the registry, and lists it again with the same account selected.
    void handOn();
    void select(int index);
    NymRegistry registry() const;
};

using NymsWindow = DefaultInstance<frmNyms>;

// Tells the open book windows to reload their address and nym lists: the
// command "A" to each message book window and the nym book window whose
// book path is set. Windows that are not loaded are not made for it.
void broadcastBookListsChanged();

} // namespace morvel
