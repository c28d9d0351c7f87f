// The secure-mode login: asks for the passphrase of an encrypted profile.
// Its Tag carries "Settings" back when the settings button was used.
#pragma once

#include "form.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace morvel {

class frmLogin : public Form<QDialog> {
public:
    frmLogin();

    QLabel *Label1;
    QLabel *Label2;
    QLineEdit *txtPass;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;
    QPushButton *cmdSettings;

    void cmdOK_Click();
    void txtPass_KeyPress(int &keyAscii);
    void cmdCancel_Click();
    void cmdSettings_Click();
    void Form_Unload(int &cancel) override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

using LoginWindow = DefaultInstance<frmLogin>;

} // namespace morvel
