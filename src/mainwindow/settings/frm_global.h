// The global settings dialog: folders, commands, sources and the font size
// and tool-tip switches. The main window's menu handler fills it, shows it
// modally and stores it when Update (which checks the three book and work
// folders) has hidden it; Cancel unloads it.
#pragma once

#include "form.h"
#include "global_values.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <array>

namespace morvel {

class frmGlobal : public Form<QDialog> {
public:
    frmGlobal();

    QTabWidget *SSTab1;
    std::array<QLineEdit *, 19> txtSet{}; // members 0 to 6, 17 and 18
    std::array<QComboBox *, 9> cboURL{};  // cboURL(k) edits Settings(k + 7)
    QComboBox *cboFontSize;
    QCheckBox *chkTool;
    QPushButton *cmdUpdate;
    QPushButton *cmdCancel;

    void Form_Load() override;
    void cmdUpdate_click();
    void cmdCancel_Click();

    GlobalControls controls() const;
    void setControls(const GlobalControls &c);

protected:
    void reject() override { cmdCancel_Click(); } // Esc
};

using GlobalWindow = DefaultInstance<frmGlobal>;

} // namespace morvel
