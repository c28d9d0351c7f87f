// The account part of the nym book window: resetting it, the list fills
// from the shared tables and the remailer list file, the key id of a chosen
// account, the two frames, the run options and their menu mirrors, and
// Create PGP Key.
#include "frm_nbook0.h"

#include "dialogs.h"
#include "make_pgp_key.h"
#include "shared_state.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>

namespace morvel {

namespace {
// Refills a combo's list and keeps its text, without running its handlers.
void refill(QComboBox *combo, const QStringList &items, bool keepText)
{
    const QSignalBlocker block(combo);
    const QString text = combo->currentText();
    combo->clear();
    combo->addItems(items);
    combo->setEditText(keepText ? text : QString());
}
} // namespace

void frmNBook0::ResetAccountFields()
{
    setFromText(QString());
    txtUserID->clear();
    txtName->clear();
    txtNymComm->clear();
    chkSendKey->setChecked(false);
    optCreate->setChecked(true);
    for (QCheckBox *box : chkNymComm)
        box->setCheckState(Qt::Unchecked);
    resetAccountFields(doc_);
    CurrentBlock = 1;
}

void frmNBook0::FillNymBookLists()
{
    SharedState &s = shared();
    refill(cboTo, addressBookEntries(s), true);
    refill(cboFrom, nymAddresses(s), true);
    refill(cboLatent, choiceList(s.MsgLists[6]), false);
}

void frmNBook0::LoadRemailerList()
{
    const QString path = shared().ProgramDir + QStringLiteral("/remailer.txt");
    // A missing list is no error: the lines read before stay.
    if (QFileInfo::exists(path)) {
        QString why;
        const std::optional<RemailerListFile> read = readRemailerList(path, &why);
        if (!read) {
            MsgBox(QStringLiteral("An error occurred updating remailer list.\r\n") + why, vbCritical,
                   QStringLiteral("Remailer List Error"));
            return;
        }
        remailers = *read;
    }
    QStringList items;
    for (const QString &line : remailers.lines)
        items.append(remailerItem(line));
    refill(cboRemailer, items, true);
}

void frmNBook0::cboFrom_Click()
{
    if (const std::optional<QString> key = nymKeyId(shared().NymTable, cboFrom->currentText()))
        txtUserID->setText(*key);
}

void frmNBook0::chkNymCommands_Click()
{
    frameNC->setVisible(chkNymCommands->checkState() == Qt::Checked);
}

void frmNBook0::chkReplyBlock_Click()
{
    frameRB->setVisible(chkReplyBlock->checkState() == Qt::Checked);
}

void frmNBook0::chkReplay_click()
{
    focusSink();
}

void frmNBook0::chkMin_Click()
{
    if (chkDiag->isChecked() && chkMin->isChecked())
        chkDiag->setChecked(false);
    focusSink();
}

void frmNBook0::chkDiag_Click()
{
    if (chkDiag->isChecked())
        chkMin->setChecked(false);
    focusSink();
}

void frmNBook0::mnuRun_click()
{
    mnuRep->setChecked(chkReplay->isChecked());
    mnuMin->setChecked(chkMin->isChecked());
    mnuDiag->setChecked(chkDiag->isChecked());
}

void frmNBook0::mnuRep_Click()
{
    chkReplay->setChecked(!chkReplay->isChecked());
}

void frmNBook0::mnuMin_Click()
{
    chkMin->setChecked(!chkMin->isChecked());
}

void frmNBook0::mnuDiag_Click()
{
    chkDiag->setChecked(!chkDiag->isChecked());
}

void frmNBook0::mnuMakeKey_Click()
{
    (void)MakePGPKey();
}

} // namespace morvel
