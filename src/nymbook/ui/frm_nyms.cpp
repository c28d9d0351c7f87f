// The registry window's controls and layout, and how other windows reach it.
#include "frm_nyms.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QWindow>

namespace morvel {

// The controls are built before the handlers are connected, because connectHandlers uses the
// pointers that buildControls sets.
frmNyms::frmNyms()
{
    setWindowTitle(QStringLiteral("Nym Accounts Registry"));
    buildControls();
    connectHandlers();
}

// Two columns: the account list with its buttons on the left, and the entry fields, passphrase
// sets and bottom buttons on the right. The outer layout is given this window, so it becomes the
// window's layout.
void frmNyms::buildControls()
{
    auto *outer = new QHBoxLayout(this);

    auto *left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("Nym Account:"), this));
    lstNyms = new QListWidget(this);
    lstNyms->setMinimumWidth(220);
    // A stretch of 1 gives the list the spare height of the left column.
    left->addWidget(lstNyms, 1);
    auto *listButtons = new QGridLayout;
    cmdNew = new QPushButton(QStringLiteral("&New"), this);
    cmdUpdate = new QPushButton(QStringLiteral("U&pdate"), this);
    cmdDelete = new QPushButton(QStringLiteral("D&elete"), this);
    cmdUpDown[0] = new QPushButton(QStringLiteral("&Up"), this);
    cmdUpDown[1] = new QPushButton(QStringLiteral("&Down"), this);
    cmdExport = new QPushButton(QStringLiteral("Exp&ort"), this);
    listButtons->addWidget(cmdNew, 0, 0);
    listButtons->addWidget(cmdUpdate, 0, 1);
    listButtons->addWidget(cmdDelete, 0, 2);
    listButtons->addWidget(cmdUpDown[0], 1, 0);
    listButtons->addWidget(cmdUpDown[1], 1, 1);
    listButtons->addWidget(cmdExport, 1, 2);
    left->addLayout(listButtons);
    outer->addLayout(left);

    auto *right = new QVBoxLayout;
    auto *fields = new QGridLayout;
    const char *captions[4] = {"Account Address:", "Secret Key Passphrase:", "UserID/KeyID: (Optional)",
                               "Nym Book:"};
    // Each caption goes in column 0 and its box in column 1. Every box except the UserID/KeyID box
    // spans two columns; that box spans one so the "*" button fits in column 2 of row 2.
    for (int i = 0; i < 4; ++i) {
        txtAccount[i] = new QLineEdit(this);
        fields->addWidget(new QLabel(QString::fromLatin1(captions[i]), this), i, 0);
        fields->addWidget(txtAccount[i], i, 1, 1, i == 2 ? 1 : 2);
    }
    // The secret-key passphrase starts masked; chkShowPass_Click switches the echo mode.
    txtAccount[1]->setEchoMode(QLineEdit::Password);
    cmdFindKey = new QPushButton(QStringLiteral("*"), this);
    // The button is just wide enough for "*" plus 24 pixels of padding.
    cmdFindKey->setFixedWidth(cmdFindKey->fontMetrics().horizontalAdvance(QStringLiteral("*")) + 24);
    fields->addWidget(cmdFindKey, 2, 2);
    txtAccount[0]->setMinimumWidth(260);
    // Only column 1 stretches, so the boxes take any extra width.
    fields->setColumnStretch(1, 1);
    right->addLayout(fields);

    auto *sendRow = new QHBoxLayout;
    auto *send = new QGroupBox(QStringLiteral("Send Passphrase to PGP As:"), this);
    auto *sendLayout = new QHBoxLayout(send);
    const char *options[3] = {"Short", "Long", "Environment"};
    for (int i = 0; i < 3; ++i) {
        // The radio buttons are children of the group box, so their auto-exclusion works only
        // among these three.
        optSend[i] = new QRadioButton(QString::fromLatin1(options[i]), send);
        sendLayout->addWidget(optSend[i]);
    }
    sendRow->addWidget(send);
    chkShowPass = new QCheckBox(QStringLiteral("Show Passphrases"), this);
    sendRow->addWidget(chkShowPass);
    sendRow->addStretch(1);
    right->addLayout(sendRow);

    const char *passCaptions[2] = {"Conventional Passphrases:", "Prior Conventional Passphrases:"};
    for (int i = 0; i < 2; ++i) {
        auto *head = new QHBoxLayout;
        head->addWidget(new QLabel(QString::fromLatin1(passCaptions[i]), this), 1);
        cmdClear[i] = new QPushButton(QStringLiteral("Clear"), this);
        head->addWidget(cmdClear[i]);
        right->addLayout(head);
        // The sets stay covered until the user asks to see passphrases.
        convPassCover[i] = new QStackedWidget(this);
        auto *hidden = new QLabel(QStringLiteral("(hidden: tick Show Passphrases to see them)"), convPassCover[i]);
        hidden->setAlignment(Qt::AlignCenter);
        hidden->setFrameShape(QFrame::StyledPanel);
        txtConvPass[i] = new QPlainTextEdit(convPassCover[i]);
        // Lines are not wrapped, so a long line stays one line and scrolls sideways.
        txtConvPass[i]->setLineWrapMode(QPlainTextEdit::NoWrap);
        convPassCover[i]->addWidget(hidden);
        convPassCover[i]->addWidget(txtConvPass[i]);
        convPassCover[i]->setMinimumHeight(110);
        right->addWidget(convPassCover[i], 1);
    }

    auto *bottom = new QHBoxLayout;
    cmdMakeKey = new QPushButton(QStringLiteral("Create Key"), this);
    cmdExit = new QPushButton(QStringLiteral("E&xit"), this);
    bottom->addWidget(cmdMakeKey);
    bottom->addStretch(1);
    bottom->addWidget(cmdExit);
    right->addLayout(bottom);
    outer->addLayout(right, 1);
    resize(760, 480);
}

void frmNyms::connectHandlers()
{
    // A box this window opens takes the focus while the window still counts
    // as active, so the focus window itself is followed.
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow *focus) {
        // Focus changes are ignored while the window is hidden.
        if (!isVisible())
            return;
        // A null focus window (the application left) or any other window, including a box this
        // window opened, counts as lost focus and disables the entries.
        if (focus && focus == windowHandle())
            Form_GotFocus();
        else
            Form_LostFocus();
    });
    // Both signals lead to lstNyms_Click, so a mouse click on the current row and a keyboard move
    // each reload the boxes. Code that changes the row itself blocks these signals and calls
    // lstNyms_Click once.
    connect(lstNyms, &QListWidget::itemClicked, this, [this] { lstNyms_Click(); });
    connect(lstNyms, &QListWidget::currentRowChanged, this, [this] { lstNyms_Click(); });
    for (int i = 0; i < 4; ++i)
        connect(txtAccount[i], &QLineEdit::textChanged, this, [this] { txtAccount_Change(); });
    for (int i = 0; i < 2; ++i) {
        // i is captured by value, so each lambda keeps its own index, 0 or 1.
        connect(txtConvPass[i], &QPlainTextEdit::textChanged, this, [this, i] { txtConvPass_Change(i); });
        connect(cmdClear[i], &QPushButton::clicked, this, [this, i] { cmdClear_Click(i); });
        connect(cmdUpDown[i], &QPushButton::clicked, this, [this, i] { cmdUpDown_Click(i); });
    }
    connect(cmdNew, &QPushButton::clicked, this, [this] { cmdNew_Click(); });
    connect(cmdUpdate, &QPushButton::clicked, this, [this] { cmdUpdate_click(); });
    connect(cmdDelete, &QPushButton::clicked, this, [this] { cmdDelete_Click(); });
    connect(cmdFindKey, &QPushButton::clicked, this, [this] { cmdFindKey_Click(); });
    connect(cmdMakeKey, &QPushButton::clicked, this, [this] { cmdMakeKey_Click(); });
    connect(cmdExport, &QPushButton::clicked, this, [this] { cmdExport_Click(); });
    connect(cmdExit, &QPushButton::clicked, this, [this] { cmdExit_Click(); });
    // toggled also fires when the box is set from code, so the masking always follows the check
    // state.
    connect(chkShowPass, &QCheckBox::toggled, this, [this] { chkShowPass_Click(); });
}

// The address box doubles as the command channel: setting it fires textChanged, and
// txtAccount_Change acts only on text that begins with PartMarker.
QString frmNyms::channelText() const
{
    return txtAccount[0]->text();
}

void frmNyms::setChannelText(const QString &text)
{
    txtAccount[0]->setText(text);
}

void frmNyms::chkShowPass_Click()
{
    const bool show = chkShowPass->isChecked();
    // Checked shows the passphrase and page 1 of each cover, the editors; unchecked masks it and
    // shows page 0, the cover label.
    txtAccount[1]->setEchoMode(show ? QLineEdit::Normal : QLineEdit::Password);
    for (QStackedWidget *cover : convPassCover)
        cover->setCurrentIndex(show ? 1 : 0);
}

} // namespace morvel
