// The About box: the program's name, version and purpose, the maker's home
// page, and a button that starts the system-information program.
#pragma once

#include "form.h"

#include <QDialog>
#include <QIcon>
#include <array>

class QFrame;
class QLabel;
class QPushButton;

namespace morvel {

class frmAbout : public Form<QDialog> {
public:
    frmAbout();

    void Form_Load() override;
    void cmdOK_Click();
    void cmdSysInfo_Click();

    QLabel *picIcon = nullptr;
    QLabel *lblTitle = nullptr;
    QLabel *lblVersion = nullptr;
    QLabel *lblDescription = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label3 = nullptr;
    std::array<QFrame *, 1> Line1{};
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdSysInfo = nullptr;
};

using AboutBox = DefaultInstance<frmAbout>;

// The program's icon, as the About box and the main window show it.
QIcon programIcon();
// The maker's home page: the site that serves the update page.
QString homePageAddress();

} // namespace morvel
