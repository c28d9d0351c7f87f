// The user profile dialog (see frm_user_prof.h).
#include "frm_user_prof.h"

#include "dialog_parts.h"
#include "dialogs.h"
#include "text_boxes.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace morvel {

namespace {
// Makes a line box on the given page, in the Courier font when courier is set; the address,
// server, custom header, user name and password boxes use it, and the name and nickname boxes do
// not.
QLineEdit *lineBox(QWidget *parent, bool courier)
{
    auto *box = new QLineEdit(parent);
    if (courier)
        box->setFont(courierFont());
    return box;
}
} // namespace

frmUserProf::frmUserProf()
    : tabSMTP(new QTabWidget(this))
    , tabPOP3(new QTabWidget(this))
    , cmdUpdateProf(dialogButton(QStringLiteral("Update Profile"), this))
    , cmdCancel(dialogButton(QStringLiteral("Cancel"), this))
{
    setWindowTitle(QStringLiteral("Morvel - User Profile"));
    // Each pass builds profile p's SMTP page and POP3 page; the tabs are numbered from 1, so p = 0
    // gives "SMTP - 1" and "POP3 - 1".
    for (int p = 0; p < 5; ++p) {
        auto *smtp = new QWidget;
        auto *form = new QFormLayout(smtp);
        txtRealEmail[p] = lineBox(smtp, true);
        txtRealName[p] = lineBox(smtp, false);
        txtCustom[p] = lineBox(smtp, true);
        txtSMTPServer[p] = lineBox(smtp, true);
        txtSMTPUser[p] = lineBox(smtp, false);
        form->addRow(QStringLiteral("Real Email Address:"), txtRealEmail[p]);
        form->addRow(QStringLiteral("Name (Optional):"), txtRealName[p]);
        form->addRow(QStringLiteral("Custom Header:"), txtCustom[p]);
        form->addRow(QStringLiteral("SMTP Server:"), txtSMTPServer[p]);
        form->addRow(QStringLiteral("Server Nickname:"), txtSMTPUser[p]);
        tabSMTP->addTab(smtp, QStringLiteral("SMTP - %1").arg(p + 1));

        auto *pop = new QWidget;
        auto *popForm = new QFormLayout(pop);
        POP3Server[p] = lineBox(pop, true);
        POP3User[p] = lineBox(pop, true);
        POP3Pass[p] = lineBox(pop, true);
        // The password is shown masked; storeUserProfile keeps it as typed, without trimming.
        POP3Pass[p]->setEchoMode(QLineEdit::Password);
        chkPOPActive[p] = new QCheckBox(QStringLiteral("Active"), pop);
        QFont bold = chkPOPActive[p]->font();
        bold.setBold(true);
        chkPOPActive[p]->setFont(bold);
        chkPOPCheck[p] = new QCheckBox(QStringLiteral("Check for mail every"), pop);
        txtPOPmin[p] = new QLineEdit(pop);
        // At most three characters can be typed; the box is sized for five nines plus a 12-pixel
        // margin.
        setTypingLimit(txtPOPmin[p], 3);
        txtPOPmin[p]->setFixedWidth(txtPOPmin[p]->fontMetrics().horizontalAdvance(QStringLiteral("99999")) + 12);
        chkPOPDelete[p] = new QCheckBox(QStringLiteral("Delete retrieved messages from server"), pop);
        popForm->addRow(QStringLiteral("POP3 Server:"), POP3Server[p]);
        popForm->addRow(QStringLiteral("POP3 User name:"), POP3User[p]);
        popForm->addRow(QStringLiteral("POP3 Password:"), POP3Pass[p]);
        popForm->addRow(chkPOPActive[p]);
        auto *every = new QHBoxLayout;
        every->addWidget(chkPOPCheck[p]);
        every->addWidget(txtPOPmin[p]);
        every->addWidget(new QLabel(QStringLiteral("minutes"), pop));
        every->addStretch();
        popForm->addRow(every);
        popForm->addRow(chkPOPDelete[p]);
        tabPOP3->addTab(pop, QStringLiteral("POP3 - %1").arg(p + 1));
    }

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Please activate one SMTP server by selecting a tab:"), this));
    layout->addWidget(tabSMTP);
    layout->addWidget(new QLabel(
        QStringLiteral("Please activate zero or more POP3 servers by pressing \"Active\":"), this));
    layout->addWidget(tabPOP3);
    layout->addLayout(buttonRow(cmdUpdateProf, cmdCancel));
    // The width is fixed at 520 pixels, and the height comes from the layout's size hint.
    resize(520, sizeHint().height());

    connect(cmdUpdateProf, &QPushButton::clicked, this, [this] { cmdUpdateProf_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
}

// Replaces the constructor's title with the caption built from UserDataPath, then fills every box
// from the shared state.
void frmUserProf::Form_Load()
{
    const SharedState &s = shared();
    setWindowTitle(userProfileCaption(s.UserDataPath));
    setControls(userProfileControls(s));
}

// Gathers the controls into a UserProfileControls; the SMTP tab that is showing becomes smtpTab,
// which storeUserProfile stores as ActiveSMTP.
UserProfileControls frmUserProf::controls() const
{
    UserProfileControls c;
    c.smtpTab = tabSMTP->currentIndex();
    for (int p = 0; p < 5; ++p) {
        // The brace order follows SmtpControls (realEmail, realName, server, nickname, custom), so
        // the custom header box comes last although it is third on the page.
        c.smtp[p] = {txtRealEmail[p]->text(), txtRealName[p]->text(), txtSMTPServer[p]->text(),
                     txtSMTPUser[p]->text(), txtCustom[p]->text()};
        c.pop[p].server = POP3Server[p]->text();
        c.pop[p].user = POP3User[p]->text();
        c.pop[p].password = POP3Pass[p]->text();
        c.pop[p].active = checkValue(chkPOPActive[p]);
        c.pop[p].check = checkValue(chkPOPCheck[p]);
        c.pop[p].remove = checkValue(chkPOPDelete[p]);
        // The interval passes on as typed text; storeUserProfile bounds it, so "3" is stored as
        // "30".
        c.pop[p].minutes = txtPOPmin[p]->text();
    }
    return c;
}

void frmUserProf::setControls(const UserProfileControls &c)
{
    // The tab shown on load is the active SMTP profile, so opening the dialog and pressing Update
    // keeps it unless the user switches tabs.
    tabSMTP->setCurrentIndex(c.smtpTab);
    for (int p = 0; p < 5; ++p) {
        fillLineBox(txtRealEmail[p], c.smtp[p].realEmail);
        fillLineBox(txtRealName[p], c.smtp[p].realName);
        fillLineBox(txtSMTPServer[p], c.smtp[p].server);
        fillLineBox(txtSMTPUser[p], c.smtp[p].nickname);
        fillLineBox(txtCustom[p], c.smtp[p].custom);
        fillLineBox(POP3Server[p], c.pop[p].server);
        fillLineBox(POP3User[p], c.pop[p].user);
        fillLineBox(POP3Pass[p], c.pop[p].password);
        setCheckValue(chkPOPActive[p], c.pop[p].active);
        setCheckValue(chkPOPCheck[p], c.pop[p].check);
        setCheckValue(chkPOPDelete[p], c.pop[p].remove);
        fillLineBox(txtPOPmin[p], c.pop[p].minutes);
    }
}

// Apart from the running-retrieval check, nothing is validated here; the trims, the interval
// bounds and clearing Active for incomplete accounts happen in storeUserProfile.
void frmUserProf::cmdUpdateProf_Click()
{
    SharedState &s = shared();
    if (s.RetrievalRunning) {
        MsgBox(QStringLiteral("You cannot update this information while a mail retrieval is in progress."),
               vbExclamation | vbOKOnly, QStringLiteral("Unable to Update"));
        return;
    }
    storeUserProfile(controls(), s);
    unload();
}

// Discards the edits; Esc also comes here through reject.
void frmUserProf::cmdCancel_Click()
{
    unload();
}

} // namespace morvel
