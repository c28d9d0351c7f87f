// The main window's layout on resizing, the switch between its two tabs,
// its tool tips and its Delete key.
#include "frm_main.h"

#include "key_preview.h"
#include "main_layout.h"

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>

namespace morvel {

namespace {

// A control's size in twips is always whole pixels.
int wholePixels(int twips)
{
    return toTwips(toPixels(twips));
}

void setLeft(QWidget *w, int twips)
{
    w->move(toPixels(twips), w->y());
}

void setWidth(QWidget *w, int twips)
{
    w->resize(toPixels(twips), w->height());
}

constexpr int vbKeyDelete = 46;

} // namespace

void frmMain::Form_Resize()
{
    if (isMinimized() || ResizeHeld)
        return;
    ResizeHeld = true;
    const QWidget *client = centralWidget();
    const MainLayout l = layOutMainWindow(toTwips(client->width()), toTwips(client->height()), wholePixels);

    tabMorvel->setGeometry(0, 0, toPixels(l.tabWidth), toPixels(l.tabHeight));
    for (QCheckBox *check : {chkMessage, chkNym})
        setLeft(check, l.checkLeft);
    for (FileListBox *list : {filMessage, filNymMessage})
        list->setGeometry(toPixels(l.upperList.left), list->y(), toPixels(l.upperList.width),
                          toPixels(l.upperList.height));
    setLeft(lblMB, toTwips(filMessage->x()));
    for (FileListBox *list : {filTemplates, filNym})
        list->resize(toPixels(l.lowerListWidth), toPixels(l.lowerListHeight));
    for (QWidget *w : std::initializer_list<QWidget *>{dirMessage, dirNym, drvMessage, drvNym})
        setWidth(w, toTwips(filTemplates->width()));
    const int buttonTop = toPixels(l.buttonTop), buttonWidth = toPixels(l.buttonWidth);
    cmdDefault->setGeometry(toPixels(l.defaultLeft), buttonTop, buttonWidth, cmdDefault->height());
    cmdOpen->setGeometry(toPixels(l.openLeft), buttonTop, buttonWidth, cmdOpen->height());
    cmdExit->setGeometry(toPixels(l.exitLeft), buttonTop, buttonWidth, cmdExit->height());
    setLeft(lblNymMB, toTwips(filNymMessage->x()));
    barStat->setGeometry(0, toPixels(l.statusTop), client->width(), toPixels(StatusBarHeight));
    barProgress->setGeometry(toPixels(l.progressLeft), toPixels(l.progressTop), toPixels(ProgressWidth),
                             toPixels(ProgressHeight));
    barProgress->raise();
    tabMorvel_Click();
    ResizeHeld = false;
}

void frmMain::tabMorvel_Click()
{
    for (FileListBox *list : {filTemplates, filMessage, filNym, filNymMessage})
        list->Refresh();
    const bool nym = tabMorvel->Tab() == 1;
    for (QWidget *w : std::initializer_list<QWidget *>{chkNym, lblNB, filNymMessage, lblNymMB})
        w->setVisible(nym);
    for (QWidget *w : std::initializer_list<QWidget *>{chkMessage, lblMB})
        w->setVisible(!nym);
}

void frmMain::tabMorvel_DblClick()
{
    tabMorvel_Click();
}

// Tool tips once cleared stay cleared until the next start.
void frmMain::SetToolTips(int on)
{
    if (on != 0)
        return;
    for (QWidget *w : std::initializer_list<QWidget *>{dirMessage, filTemplates, filMessage, cmdDefault, cmdOpen,
                                                        cmdExit, chkMessage, dirNym, filNym, filNymMessage, chkNym})
        w->setToolTip(QString());
}

void frmMain::Form_KeyDown(int keyCode, int shift)
{
    if (keyCode != vbKeyDelete)
        return;
    // Shift wipes, Ctrl takes the whole set; Alt (or anything else) does nothing.
    switch (shift) {
    case 0: mnuDelete_Click(0); break;
    case 1: mnuDelete_Click(2); break;
    case 2: mnuDelete_Click(1); break;
    case 3: mnuDelete_Click(3); break;
    default: break;
    }
}

// The window sees the Delete key before its controls; the list that has the
// focus does not get it after the window acted on it.
void frmMain::previewKeys()
{
    new KeyPreview(this, {}, [this](int &keyCode, int shift) {
        if (keyCode != Qt::Key_Delete)
            return;
        Form_KeyDown(vbKeyDelete, shift);
        if (shift < 4)
            keyCode = 0;
    });
}

bool frmMain::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize && watched == centralWidget())
        Form_Resize();
    return Form<QMainWindow>::eventFilter(watched, event);
}

void frmMain::changeEvent(QEvent *event)
{
    Form<QMainWindow>::changeEvent(event);
    // Restoring or maximising lays the window out again.
    if (event->type() == QEvent::WindowStateChange)
        Form_Resize();
}

} // namespace morvel
