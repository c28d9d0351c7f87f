// The secure-mode settings window: work path, wipe command, PGP command,
// minimised DOS sessions and the passphrase (empty switches secure mode off).
#pragma once

#include "form.h"

#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <array>

namespace morvel {

class frmSecure : public Form<QDialog> {
public:
    frmSecure();

    QGroupBox *Frame1;
    std::array<QLineEdit *, 3> txtSecure; // 0 work path, 1 wipe command, 2 PGP command
    QCheckBox *chkMin;
    QLineEdit *txtSecurePass;
    QLineEdit *txtSecurePass2;
    QLabel *lblSettings;
    QPushButton *cmdSave;
    QPushButton *cmdCancel;

    void Form_Load() override;
    void Form_Unload(int &cancel) override;
    void cmdSave_Click();
    void cmdCancel_Click();
};

using SecureWindow = DefaultInstance<frmSecure>;

} // namespace morvel
