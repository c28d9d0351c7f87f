// The book options dialog: option switches, quoting, the text font, the
// quote character and signature, the nym book options, the AUTO criteria
// and the lists of the book windows. Not modal; Update stores everything,
// tells the open book windows, restyles the open texts and unloads it.
#pragma once

#include "book_option_values.h"
#include "form.h"
#include "text_boxes.h"
#include "window_links.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <array>

namespace morvel {

class frmMsgOpts : public Form<QDialog>, public LinkedWindow {
public:
    frmMsgOpts();

    QTabWidget *tabMsgOpts;
    std::array<QCheckBox *, 13> chkMsg{}; // no member 7
    std::array<QRadioButton *, 3> optQuote{};
    QLabel *lblFont;
    std::array<QPushButton *, 2> cmdFont{}; // 0 Change Font, 1 Default Font
    QLineEdit *txtQuote;
    MultiLineBox *txtSig;
    std::array<QLineEdit *, 3> txtNymOpts{}; // member 1 is hidden
    std::array<QLineEdit *, 3> txtAuto{};
    QCheckBox *chkAuto;
    std::array<MultiLineBox *, 2> txtRemList{};
    QComboBox *cboAuto;
    std::array<MultiLineBox *, 11> txtMsgList{};
    std::array<MultiLineBox *, 7> txtWorkList{}; // members 2, 3 and 6 are hidden
    QPushButton *cmdUpdate;
    QPushButton *cmdCancel;

    // The working copy of the font options.
    FontTexts FontChoice;
    // Set while the check boxes are filled, so the warning stays quiet.
    bool LoadingOptions = false;

    void Form_Load() override;
    void chkMsg_Click(int index);
    void cmdFont_Click(int index);
    void txtQuote_Change();
    void cmdUpdate_click();
    void cmdCancel_Click();

    BookOptionControls controls() const;
    void setControls(const BookOptionControls &c);

    // Linked window: shown, unloaded, shown on a tab.
    void showLinked() override { showRestored(); }
    bool unloadLinked(int mode) override { return unload(mode); }
    void showOnTab(int tab) override;

protected:
    void reject() override { cmdCancel_Click(); } // Esc

private:
    void createOptionsTab(QWidget *page);
    void createAutoTab(QWidget *page);
    void createListTabs(QWidget *aLists, QWidget *bLists);
};

using MsgOptsWindow = DefaultInstance<frmMsgOpts>;

} // namespace morvel
