// The secure-mode settings window (see frm_secure.h).
#include "frm_secure.h"

#include "dialogs.h"
#include "fixed_font.h"
#include "shared_state.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace morvel {

namespace {
// A line edit that shows placeholders instead of what is typed, for both passphrase boxes.
QLineEdit *passwordBox(QWidget *parent)
{
    auto *box = new QLineEdit(parent);
    box->setEchoMode(QLineEdit::Password);
    return box;
}
} // namespace

// txtSecure is created as three plain boxes, whose indices stand for work path, wipe command and
// PGP command; the passphrase boxes come from passwordBox.
frmSecure::frmSecure()
    : Frame1(new QGroupBox(QStringLiteral("Secure Mode"), this))
    , txtSecure{new QLineEdit(Frame1), new QLineEdit(Frame1), new QLineEdit(Frame1)}
    , chkMin(new QCheckBox(QStringLiteral("Run Minimized"), Frame1))
    , txtSecurePass(passwordBox(Frame1))
    , txtSecurePass2(passwordBox(Frame1))
    , lblSettings(new QLabel(QStringLiteral("secure.dat"), Frame1))
    , cmdSave(new QPushButton(QStringLiteral("&Save"), this))
    , cmdCancel(new QPushButton(QStringLiteral("&Cancel"), this))
{
    setWindowTitle(QStringLiteral("Secure Mode Settings"));
    txtSecure[2]->setFont(fixedPitchFont());
    txtSecure[2]->setToolTip(QStringLiteral("The command used to run PGP in DOS"));
    txtSecure[0]->setToolTip(QStringLiteral("Where should temporary files be written?"));
    txtSecurePass->setToolTip(QStringLiteral(
        "To secure your user data, enter a passphrase.  To deactivate Secure Mode, remove the passphrases"));
    txtSecurePass2->setToolTip(
        QStringLiteral("Reenter the same passphrase to verify you have typed it correctly"));

    // row++ moves on after a widget is placed, so each setting gets its own row: the label in
    // column 0 and the box in column 1, with the PGP command first although it is index 2.
    auto *grid = new QGridLayout(Frame1);
    int row = 0;
    grid->addWidget(new QLabel(QStringLiteral("PGP Command:"), Frame1), row, 0);
    grid->addWidget(txtSecure[2], row++, 1);
    grid->addWidget(new QLabel(QStringLiteral("Work Path:"), Frame1), row, 0);
    grid->addWidget(txtSecure[0], row++, 1);
    grid->addWidget(new QLabel(QStringLiteral("Wipe sensitive files in DOS with"), Frame1), row, 0);
    grid->addWidget(txtSecure[1], row++, 1);
    grid->addWidget(chkMin, row++, 1);
    // The passphrase notes and boxes span both columns so the long texts have the full width.
    grid->addWidget(new QLabel(QStringLiteral("Passphrase:    (Remove to deactivate Secure Mode)"), Frame1), row++,
                    0, 1, 2);
    grid->addWidget(txtSecurePass, row++, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Please reenter passphrase to verify:"), Frame1), row++, 0, 1, 2);
    grid->addWidget(txtSecurePass2, row++, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("File:"), Frame1), row, 0);
    grid->addWidget(lblSettings, row++, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Frame1);
    layout->addLayout(buttons);
    connect(cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
}

void frmSecure::Form_Load()
{
    // When IntSettings[0] is 0, the tooltips of the passphrase, work path and PGP command boxes
    // are removed; any other value keeps them.
    if (shared().IntSettings[0] == 0) {
        txtSecurePass->setToolTip({});
        txtSecurePass2->setToolTip({});
        txtSecure[0]->setToolTip({});
        txtSecure[2]->setToolTip({});
    }
}

// The passphrases do not outlive the window.
void frmSecure::Form_Unload(int &cancel)
{
    // The request is never refused; the window always unloads.
    Q_UNUSED(cancel)
    txtSecurePass->clear();
    txtSecurePass2->clear();
}

void frmSecure::cmdSave_Click()
{
    // On a mismatch both boxes are cleared and the first one takes the focus, so both must be
    // typed again; the window stays open and DialogOK is untouched. Two empty boxes match, and are
    // saved.
    if (txtSecurePass->text() != txtSecurePass2->text()) {
        MsgBox(QStringLiteral("Passphrases do not match.  Please reenter."), vbExclamation | vbOKOnly,
               QStringLiteral("Passphrase Error"));
        txtSecurePass->clear();
        txtSecurePass2->clear();
        txtSecurePass->setFocus();
        return;
    }
    // Set only here, after the passphrases have matched; Cancel hides the window without touching
    // it.
    shared().DialogOK = true;
    hide();
}

void frmSecure::cmdCancel_Click()
{
    hide();
}

} // namespace morvel
