// The secure-mode login window (see frm_login.h).
#include "frm_login.h"

#include "fixed_font.h"
#include "shared_state.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>

namespace morvel {

// Lays out the heading across both columns, the passphrase label and box on the second row, and
// the three buttons side by side on the third; every widget is a child of the window, so it goes
// with it.
frmLogin::frmLogin()
    : Label1(new QLabel(QStringLiteral("User Data Is Secured"), this))
    , Label2(new QLabel(QStringLiteral("Passphrase:"), this))
    , txtPass(new QLineEdit(this))
    , cmdOK(new QPushButton(QStringLiteral("&OK"), this))
    , cmdCancel(new QPushButton(QStringLiteral("&Cancel"), this))
    , cmdSettings(new QPushButton(QStringLiteral("&Settings..."), this))
{
    txtPass->setFont(fixedPitchFont());
    txtPass->setEchoMode(QLineEdit::Password);
    auto *layout = new QGridLayout(this);
    layout->addWidget(Label1, 0, 0, 1, 2);
    layout->addWidget(Label2, 1, 0);
    layout->addWidget(txtPass, 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmdSettings);
    layout->addLayout(buttons, 2, 0, 1, 2);
    // None of the buttons becomes the default button when focused, so Return never presses one by
    // itself; in the passphrase box Return reaches keyPressEvent and takes the OK path.
    cmdOK->setAutoDefault(false);
    cmdCancel->setAutoDefault(false);
    cmdSettings->setAutoDefault(false);
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    connect(cmdSettings, &QPushButton::clicked, this, [this] { cmdSettings_Click(); });
}

void frmLogin::cmdOK_Click()
{
    // An empty passphrase hides the window just as Cancel does and leaves DialogOK as it was.
    if (!txtPass->text().isEmpty())
        shared().DialogOK = true;
    hide();
}

void frmLogin::txtPass_KeyPress(int &keyAscii)
{
    // Carriage return submits the passphrase; zeroing keyAscii tells the caller the key was
    // consumed.
    if (keyAscii == 13) {
        keyAscii = 0;
        cmdOK_Click();
    }
}

void frmLogin::cmdCancel_Click()
{
    hide();
}

void frmLogin::cmdSettings_Click()
{
    Tag = QStringLiteral("Settings");
    // Cleared so the caller does not take the settings button for a login; the Tag alone says what
    // happened.
    shared().DialogOK = false;
    hide();
}

// The passphrase does not outlive the window.
void frmLogin::Form_Unload(int &cancel)
{
    Q_UNUSED(cancel)
    txtPass->clear();
}

void frmLogin::keyPressEvent(QKeyEvent *event)
{
    // Return and keypad Enter in the passphrase box are turned into a carriage return, so typing
    // and clicking OK end the same way; Escape hides the window through Cancel; every other key
    // gets the dialog's usual handling.
    if (txtPass->hasFocus() && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        int key = 13;
        txtPass_KeyPress(key);
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        cmdCancel_Click();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace morvel
