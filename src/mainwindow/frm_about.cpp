// The About box (see frm_about.h). Controls stand at fixed places, in
// twips, as the other dialogs place theirs.
#include "frm_about.h"

#include "shared_state.h"
#include "sys_info.h"

#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QUrl>

namespace morvel {

QIcon programIcon()
{
    // The icon is read from the Qt resource path.
    return QIcon(QStringLiteral(":/morvel/morvel.png"));
}

QString homePageAddress()
{
    const QUrl update(DefaultUpdateURL);
    return update.scheme() + QStringLiteral("://") + update.host() + u'/';
}

namespace {
// All four values are in twips and are converted with toPixels.
void place(QWidget *w, int left, int top, int width, int height)
{
    w->setGeometry(toPixels(left), toPixels(top), toPixels(width), toPixels(height));
}
} // namespace

frmAbout::frmAbout()
{
    setWindowTitle(QStringLiteral("About Morvel"));
    // The size is fixed, so the user cannot resize the box.
    setFixedSize(toPixels(5730), toPixels(3900));

    picIcon = new QLabel(this);
    // A 32 by 32 pixmap sits in a label 540 twips square.
    picIcon->setPixmap(programIcon().pixmap(32, 32));
    place(picIcon, 240, 240, 540, 540);

    lblTitle = new QLabel(QStringLiteral("Morvel"), this);
    QFont title(QStringLiteral("Times New Roman"));
    title.setPointSize(16);
    title.setBold(true);
    lblTitle->setFont(title);
    place(lblTitle, 1050, 240, 4440, 480);

    // This text is shown until Form_Load replaces it with the shared AppVersion.
    lblVersion = new QLabel(QStringLiteral("Version 0.0.0"), this);
    place(lblVersion, 1050, 780, 4440, 300);

    lblDescription = new QLabel(
        QStringLiteral("Morvel is a utility for sending and retrieving messages via anonymous and pseudonymous "
                       "remailers.  It provides support for attachments, automatic encryption and decryption, and "
                       "a sophisticated nym account configuration editor."),
        this);
    lblDescription->setWordWrap(true);
    lblDescription->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    place(lblDescription, 1050, 1170, 4440, 1170);

    // Line1 holds one frame, drawn as a sunken horizontal rule 30 twips high.
    Line1[0] = new QFrame(this);
    Line1[0]->setFrameShape(QFrame::HLine);
    Line1[0]->setFrameShadow(QFrame::Sunken);
    place(Line1[0], 240, 2430, 5250, 30);

    Label2 = new QLabel(QStringLiteral("Visit The Corvix Software Homepage:"), this);
    place(Label2, 240, 2580, 3600, 255);
    Label3 = new QLabel(homePageAddress(), this);
    // Selectable, so the address can be copied; nothing is opened from here.
    Label3->setTextInteractionFlags(Qt::TextSelectableByMouse);
    place(Label3, 240, 2880, 3600, 255);

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    // As the default button, OK is pressed by the Enter key.
    cmdOK->setDefault(true);
    place(cmdOK, 4080, 2580, 1410, 375);
    cmdSysInfo = new QPushButton(QStringLiteral("&System Info..."), this);
    place(cmdSysInfo, 4080, 3060, 1410, 375);

    // The dialog is the context of each connection, so the lambdas are disconnected when it is
    // destroyed.
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdSysInfo, &QPushButton::clicked, this, [this] { cmdSysInfo_Click(); });
}

void frmAbout::Form_Load()
{
    lblVersion->setText(QStringLiteral("Version ") + shared().AppVersion);
}

void frmAbout::cmdOK_Click()
{
    unload();
}

void frmAbout::cmdSysInfo_Click()
{
    StartSysInfo();
}

} // namespace morvel
