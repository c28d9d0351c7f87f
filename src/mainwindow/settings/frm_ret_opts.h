// The retrieval options dialog: what to fetch, the size limit, the inbox,
// the decryptor's folders, files and switches, and the aliases. Modal;
// loaded afresh on each opening, either button unloads it.
#pragma once

#include "form.h"
#include "retrieval_values.h"
#include "text_boxes.h"

#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <array>

namespace morvel {

class frmRetOpts : public Form<QDialog> {
public:
    frmRetOpts();

    QTabWidget *SSTab1;
    std::array<QRadioButton *, 5> optRet{};
    MultiLineBox *txtSearch;              // txtRet(0), the search texts
    std::array<QLineEdit *, 8> txtRet{};  // members 1 to 7
    MultiLineBox *txtAlias;
    QGroupBox *Frame1;
    std::array<QCheckBox *, 16> chkRet{};
    QPushButton *cmdUpdate;
    QPushButton *cmdCancel;

    void Form_Load() override;
    void cmdUpdate_click();
    void cmdCancel_Click();

    RetrievalControls controls() const;
    void setControls(const RetrievalControls &c);

protected:
    void reject() override { cmdCancel_Click(); } // Esc
};

using RetOptsWindow = DefaultInstance<frmRetOpts>;

} // namespace morvel
