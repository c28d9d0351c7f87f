// What the main window offers the mail viewer: the new-mail status and icon,
// the check-mail timer, the status bar, the POP3 disconnect and the
// decryptor's diagnostic mode.
#include "frm_main.h"

#include "mail_retrieval.h"

#include <QIcon>
#include <QPushButton>
#include <QStatusBar>

namespace morvel {

void frmMain::clearNewMailStatus()
{
    barStat->showMessage(QString());
    setWindowIcon(cmdExit->icon()); // the normal icon
}

void frmMain::startCheckMailTimer()
{
    tmrCheckMail.start();
}

void frmMain::setMainStatusText(const QString &text)
{
    barStat->showMessage(text);
}

QString frmMain::disconnectMail()
{
    return retrieval().abort();
}

bool frmMain::decryptDiagnosticMode() const
{
    return mnuDecDiag && mnuDecDiag->isChecked();
}

void frmMain::setDecryptDiagnosticMode(bool on)
{
    if (mnuDecDiag)
        mnuDecDiag->setChecked(on);
}

} // namespace morvel
