// Least stand-ins for the windows that "Load User Data" unloads or tells
// about the new profile: the nym registry (frmNyms), the address window
// (frmAdds), the book options dialog (frmMsgOpts), and the book windows'
// cboRemailer (frmMBook0, frmMBook1) and cboFrom (frmNBook) through which
// the notification channel speaks. They only record what was asked of
// them; each goes when its window exists.
#pragma once

#include <QString>
#include <QStringList>

namespace morvel::standin {

// Unloads a window by name; the names are kept in order.
void unloadWindow(const QString &name);
const QStringList &unloadedWindows();

// A book window's combo that receives channel commands: its current text,
// and every text set into it, in order.
struct ChannelCombo {
    QString text;
    QStringList texts;
    void setText(const QString &value)
    {
        text = value;
        texts.append(value);
    }
};
ChannelCombo &messageBookRemailer(int window); // frmMBook0 / frmMBook1 .cboRemailer
ChannelCombo &nymBookFrom();                   // frmNBook.cboFrom

// Back to nothing recorded (tests).
void resetNeighbourStandIns();

} // namespace morvel::standin
