// Keys of the viewer, moving from message to message, the Edit menu's text
// commands and Find.
#include "frm_viewer.h"

#include "beep.h"
#include "desktop.h"
#include "dialogs.h"
#include "shared_state.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

namespace morvel {

bool frmViewer::eventFilter(QObject *watched, QEvent *event)
{
    // Drag events are checked first and end here when handled.
    if (handleDragEvent(watched, event))
        return true;
    const auto *widget = qobject_cast<QWidget *>(watched);
    if (event->type() == QEvent::KeyPress && widget && widget->window() == this) {
        auto *key = static_cast<QKeyEvent *>(event);
        // The window sees each key once, before the control that has it.
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : this;
        // Form_KeyDown sees the key first, then the text pane's own checks, then Enter on the
        // message list, which shows the current row. Returning true swallows the key.
        if (watched == target) {
            if (Form_KeyDown(key->key(), key->modifiers()))
                return true;
            if (watched == txtMail && (txtMail_KeyDown(key->key(), key->modifiers()) || txtMail_KeyPress(key->text())))
                return true;
            if (watched == lstMail && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
                && lstMail->currentRow() >= 0) {
                lstMail_Click();
                return true;
            }
        }
    }
    // The row before the press is noted for watchFolderClicks, which compares it with the clicked
    // row.
    if (watched == lstDrik->viewport() && event->type() == QEvent::MouseButtonPress)
        drikRowAtPress_ = lstDrik->currentRow();
    if (watched == lstMail->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // The press is swallowed, so a right click opens the Selected Messages submenu at the
        // pointer without changing the selection.
        if (mouse->button() == Qt::RightButton && !lstMail->selectedItems().isEmpty()) {
            // The File menu may have disabled the submenu while nothing was
            // selected; rows are selected now.
            mnuSelected->setEnabled(true);
            mnuSelected->popup(mouse->globalPosition().toPoint());
            return true;
        }
    }
    // The Trash and Delete pictures answer a left click.
    if ((watched == imgTrash || watched == imgDelete) && event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // A release outside the picture does nothing, so dragging off the picture cancels the
        // click.
        if (mouse->button() == Qt::LeftButton && static_cast<QWidget *>(watched)->rect().contains(mouse->position().toPoint())) {
            if (watched == imgTrash)
                imgTrash_click();
            else
                imgDelete_Click();
            return true;
        }
    }
    // These events are passed on after their handler runs; only the status label's double click is
    // swallowed.
    if (watched == txtMail->viewport() && event->type() == QEvent::MouseButtonRelease)
        txtMail_Click();
    if (watched == txtMail->viewport() && event->type() == QEvent::MouseButtonDblClick)
        txtMail_DblClick();
    if (watched == txtMail && event->type() == QEvent::FocusIn)
        txtMail_GotFocus();
    if (watched == lblStat && event->type() == QEvent::MouseButtonRelease)
        lblStat_Click();
    if (watched == lblStat && event->type() == QEvent::MouseButtonDblClick) {
        lblStat_DblClick();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

bool frmViewer::Form_KeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    // Only Ctrl on its own counts; with Shift or Alt added, the key passes on. Ctrl+Delete runs
    // imgDelete_Click, Ctrl+Insert runs imgTrash_click, and Ctrl+Down and Ctrl+Up run
    // imgFlip_Click with 1 and 0.
    if ((modifiers & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier)) != Qt::ControlModifier)
        return false;
    switch (key) {
    case Qt::Key_Delete:
        imgDelete_Click();
        return true;
    case Qt::Key_Insert:
        imgTrash_click();
        return true;
    case Qt::Key_Down:
        imgFlip_Click(1);
        return true;
    case Qt::Key_Up:
        imgFlip_Click(0);
        return true;
    default:
        return false;
    }
}

// Text typed at the caret takes the option font when it differs from the
// default one.
void frmViewer::applyCaretFont()
{
    const SharedState &s = shared();
    txtMail->setSelFontText(s.Options[20], s.Options[21], s.Options[22], s.Options[23], s.Options[24]);
}

void frmViewer::txtMail_Click()
{
    // With nothing selected, the option font is set at the caret so the next typed text uses it.
    if (shared().ViewerFontFlag && txtMail->SelLength() == 0)
        applyCaretFont();
    if (ShownIndex >= 0 && ShownIndex < lstMail->count()) {
        // The shown message's row is the one selected.
        SelectionGuard = true;
        for (int i = 0; i < lstMail->count(); ++i)
            lstMail->item(i)->setSelected(i == ShownIndex);
        SelectionGuard = false;
    }
    txtMail_GotFocus();
}

bool frmViewer::inProtectedHead() const
{
    // The head is never protected while full headers are shown, while no message is shown, or for
    // TXT messages.
    if (chkHeader->isChecked() || ShownIndex < 0 || ShownIndex >= MessageCount())
        return false;
    // The short header and its empty line, as the pane shows them.
    return txtMail->textCursor().position() < paneText(ShortHeader).size() + 1 && message(ShownIndex).MsgType != u"TXT";
}

// Returns true to swallow the key.
bool frmViewer::txtMail_KeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    const SharedState &s = shared();
    if (s.ViewerFontFlag)
        txtMail->keepFontBeforeKey(key == Qt::Key_V, s.Options[20], s.Options[21], s.Options[22], s.Options[23],
                                   s.Options[24]);
    const QTextCursor cursor = txtMail->textCursor();
    const int caret = cursor.position();
    // characterCount includes a final paragraph separator, so 1 is taken off to get the text
    // length.
    const int length = txtMail->document()->characterCount() - 1;
    if (!cursor.hasSelection()) {
        switch (key) {
        case Qt::Key_Up:
        case Qt::Key_Home:
        case Qt::Key_Left:
        case Qt::Key_PageUp:
            // With no selection, Up, Home, Left and PageUp are swallowed at position 0, so the
            // caret never tries to move before the start.
            if (caret == 0)
                return true;
            // Up is also swallowed on the first line within 50 characters: at caret 30 with no
            // newline before it the key stops here, while at caret 60 it passes on.
            if (key == Qt::Key_Up && caret < 50 && !txtMail->toPlainText().left(caret).contains(u'\n'))
                return true;
            break;
        default:
            break;
        }
    }
    switch (key) {
    case Qt::Key_Right:
    case Qt::Key_Down:
    case Qt::Key_End:
    case Qt::Key_PageDown:
        // At the end of the text, Right, Down, End and PageDown are swallowed unless Ctrl is held,
        // whether or not text is selected.
        if (caret >= length && !(modifiers & Qt::ControlModifier))
            return true;
        break;
    default:
        break;
    }
    // Ctrl+V and Ctrl+X, with no Shift or Alt, are swallowed inside the protected head.
    if ((modifiers & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier)) == Qt::ControlModifier
        && (key == Qt::Key_V || key == Qt::Key_X))
        return inProtectedHead();
    return false;
}

bool frmViewer::txtMail_KeyPress(const QString &text)
{
    // Codes up to 26, such as Backspace 8, Enter 13 and the Ctrl+letter codes, are never blocked
    // here. Any other typed character is swallowed inside the protected head.
    if (text.isEmpty() || text.at(0).unicode() <= 26)
        return false;
    return inProtectedHead();
}

void frmViewer::imgFlip_Click(int index)
{
    // Index 0 steps back and 1 steps forward; with nothing shown, the first row is taken. Past
    // either end it beeps: ShownIndex 4 in 5 rows stepping forward gives 5, which is past the last
    // row, 4.
    int n = 0;
    if (ShownIndex != -1)
        n = index == 0 ? ShownIndex - 1 : ShownIndex + 1;
    if (n > lstMail->count() - 1 || n == -1) {
        Beep();
        return;
    }
    ShownIndex = n;
    SelectionGuard = true;
    for (int i = 0; i < lstMail->count(); ++i)
        lstMail->item(i)->setSelected(i == n);
    // Only row n stays selected. The current row moves with NoUpdate so that selection is kept,
    // and lstMail_Click then shows the message.
    const bool current = lstMail->currentRow() == n;
    if (!current)
        lstMail->setCurrentRow(n, QItemSelectionModel::NoUpdate);
    SelectionGuard = false;
    lstMail_Click();
}

void frmViewer::mnuEditArray_Click(int index)
{
    // Focus outside this window falls back to the text pane, and a combo box is served through its
    // line edit.
    QWidget *focus = QApplication::focusWidget();
    if (!focus || focus->window() != this)
        focus = txtMail;
    auto *text = qobject_cast<QTextEdit *>(focus);
    auto *line = qobject_cast<QLineEdit *>(focus);
    if (auto *combo = qobject_cast<QComboBox *>(focus))
        line = combo->lineEdit();
    const auto copy = [&] {
        if (text)
            text->copy();
        else if (line)
            line->copy();
    };
    // index follows the Edit menu: 0 Undo, 1 Copy, 2 Copy Append, 3 Cut, 4 Paste.
    switch (index) {
    case 0:
        if (text)
            text->undo();
        else if (line)
            line->undo();
        break;
    case 1:
        desktop().clearClipboard();
        copy();
        break;
    case 2: {
        const QString before = desktop().clipboardText();
        desktop().clearClipboard();
        copy();
        // Copy Append joins the earlier clipboard text and the new copy, in that order.
        desktop().setClipboardText(before + desktop().clipboardText());
        break;
    }
    case 3:
        // Cut and Paste do nothing while the caret is in the text pane's protected head.
        if (text == txtMail && inProtectedHead())
            break;
        desktop().clearClipboard();
        if (text)
            text->cut();
        else if (line)
            line->cut();
        break;
    case 4:
        if (text == txtMail && inProtectedHead())
            break;
        if (text)
            text->paste();
        else if (line)
            line->paste();
        break;
    default:
        break;
    }
}

void frmViewer::selectFound(qsizetype at, qsizetype length)
{
    txtMail->setFocus();
    // The anchor goes to the match start and the position to its end, so the match is selected
    // with the caret after it.
    QTextCursor cursor = txtMail->textCursor();
    cursor.setPosition(static_cast<int>(at));
    cursor.setPosition(static_cast<int>(at + length), QTextCursor::KeepAnchor);
    txtMail->setTextCursor(cursor);
}

void frmViewer::mnuFind_Click()
{
    const std::optional<QString> answer =
        InputBox(QStringLiteral("Enter search text:"), QStringLiteral("Find Text in Message"), FindText);
    if (!answer || answer->isEmpty())
        return;
    // The search always starts at the beginning of the text and ignores case.
    const qsizetype at = txtMail->toPlainText().indexOf(*answer, 0, Qt::CaseInsensitive);
    if (at < 0) {
        Beep();
        return;
    }
    selectFound(at, answer->size());
    // FindPosition holds the match index plus one, which is where the next search starts: a match
    // at 10 makes Find Next search from 11.
    FindPosition = static_cast<double>(at + 1);
    FindText = *answer;
}

void frmViewer::mnuFindNext_Click()
{
    // Find Next needs an earlier successful Find.
    if (FindPosition <= 0 || FindText.isEmpty()) {
        Beep();
        return;
    }
    const qsizetype at =
        txtMail->toPlainText().indexOf(FindText, static_cast<qsizetype>(FindPosition), Qt::CaseInsensitive);
    if (at < 0) {
        Beep();
        // With no further match, the next Find Next searches from index 1.
        FindPosition = 1;
        return;
    }
    selectFound(at, FindText.size());
    FindPosition = static_cast<double>(at + 1);
}

} // namespace morvel
