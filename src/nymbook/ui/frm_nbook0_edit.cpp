// The Edit menu's text commands, which hand a keystroke to the focused
// control, and the reply-block clipboard (row 0 of the block arrays).
#include "frm_nbook0.h"

#include "key_preview.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace morvel {

void frmNBook0::sendKeyToFocus(int key)
{
    // Through the application like a typed key, so the key preview sees it;
    // the control undoes, copies, cuts or pastes through the clipboard.
    const QChar code(ushort(key - Qt::Key_A + 1));
    QKeyEvent press(QEvent::KeyPress, key, Qt::ControlModifier, QString(code));
    QCoreApplication::sendEvent(focusTarget(this), &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::ControlModifier, QString(code));
    QCoreApplication::sendEvent(focusTarget(this), &release);
}

void frmNBook0::mnuUndo_Click()
{
    sendKeyToFocus(Qt::Key_Z);
}

void frmNBook0::mnuCopy_Click()
{
    sendKeyToFocus(Qt::Key_C);
}

void frmNBook0::mnuCut_Click()
{
    sendKeyToFocus(Qt::Key_X);
}

void frmNBook0::mnuPaste_Click()
{
    sendKeyToFocus(Qt::Key_V);
}

void frmNBook0::mnuCopyBlock_Click()
{
    StoreReplyBlock();
    copyBlockRow(doc_, CurrentBlock, 0);
}

void frmNBook0::mnuPasteBlock_Click()
{
    copyBlockRow(doc_, 0, CurrentBlock);
    ShowReplyBlock();
}

} // namespace morvel
