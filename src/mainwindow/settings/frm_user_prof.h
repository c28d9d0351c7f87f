// The user profile dialog: five SMTP profiles (the tab shown on Update is
// the one sent through) and five POP3 accounts. Modal; either button
// unloads it.
#pragma once

#include "form.h"
#include "user_profile_values.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <array>

namespace morvel {

class frmUserProf : public Form<QDialog> {
public:
    frmUserProf();

    QTabWidget *tabSMTP;
    QTabWidget *tabPOP3;
    std::array<QLineEdit *, 5> txtRealEmail{}, txtRealName{}, txtCustom{}, txtSMTPServer{}, txtSMTPUser{};
    std::array<QLineEdit *, 5> POP3Server{}, POP3User{}, POP3Pass{}, txtPOPmin{};
    std::array<QCheckBox *, 5> chkPOPActive{}, chkPOPCheck{}, chkPOPDelete{};
    QPushButton *cmdUpdateProf;
    QPushButton *cmdCancel;

    void Form_Load() override;
    void cmdUpdateProf_Click();
    void cmdCancel_Click();

    UserProfileControls controls() const;
    void setControls(const UserProfileControls &c);

protected:
    void reject() override { cmdCancel_Click(); } // Esc
};

using UserProfWindow = DefaultInstance<frmUserProf>;

} // namespace morvel
