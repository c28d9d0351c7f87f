// The book window's text commands: text put in at the caret, Paste As
// Quote, Split Lines, the edit commands on the focused box, Paste
// Signature, Select All, Clear All Text and Clear Book. Text goes into the
// box directly, so the clipboard keeps whatever it held.
#include "frm_mbook.h"

#include "desktop.h"
#include "dialogs.h"
#include "hourglass.h"
#include "quoting.h"
#include "shared_state.h"
#include "vb_number.h"

#include <QApplication>
#include <QTextCursor>

namespace morvel {

namespace {
// Brings text to the line ends a Qt document uses: withCrLf turns its line ends into CR LF, then
// each CR LF becomes one line feed.
QString documentText(const QString &crLfText)
{
    return withCrLf(crLfText).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// What a text widget has selected, with line feeds for line ends.
QString selectionOf(QWidget *w)
{
    // A line edit has no line breaks, so its selection needs no conversion.
    if (auto *line = qobject_cast<QLineEdit *>(w))
        return line->selectedText();
    QString text;
    if (auto *plain = qobject_cast<QPlainTextEdit *>(w))
        text = plain->textCursor().selectedText();
    else if (auto *rich = qobject_cast<QTextEdit *>(w))
        text = rich->textCursor().selectedText();
    // QTextCursor::selectedText marks line breaks with Unicode paragraph and line separators; both
    // become line feeds here, so the clipboard gets ordinary lines.
    text.replace(QChar::ParagraphSeparator, u'\n');
    text.replace(QChar::LineSeparator, u'\n');
    return text;
}

// A line edit's del() removes its selection. The text cursors are copies, but they act on the
// widget's own document, so the text really goes.
void removeSelection(QWidget *w)
{
    if (auto *line = qobject_cast<QLineEdit *>(w))
        line->del();
    else if (auto *plain = qobject_cast<QPlainTextEdit *>(w))
        plain->textCursor().removeSelectedText();
    else if (auto *rich = qobject_cast<QTextEdit *>(w))
        rich->textCursor().removeSelectedText();
}

// A line edit gets the text unchanged; a plain text box first gets documentText's line feeds. Any
// other widget is left as it is.
void insertInto(QWidget *w, const QString &text)
{
    if (auto *line = qobject_cast<QLineEdit *>(w))
        line->insert(text);
    else if (auto *plain = qobject_cast<QPlainTextEdit *>(w))
        plain->insertPlainText(documentText(text));
}
} // namespace

// On the headers tab (index 2) the text goes in at the headers box's caret as it stands. On the
// message box the selection is removed first and the cursor set back, so applyMessageFont sees a
// bare caret. The cursor is then fetched again, so the insert uses the box's cursor as it is after
// applyMessageFont. Setting it back leaves the caret after the inserted text.
void frmMBook::insertAtCaret(const QString &text)
{
    FocusTextBox();
    if (selectedTab() == 2) {
        txtHeaders->insertPlainText(documentText(text));
        return;
    }
    QTextCursor c = txtMessage->textCursor();
    c.removeSelectedText();
    txtMessage->setTextCursor(c);
    applyMessageFont(false);
    c = txtMessage->textCursor();
    c.insertText(documentText(text));
    txtMessage->setTextCursor(c);
}

// The focused widget counts only if it is a text widget inside this window. Otherwise, for example
// when focus sits on a button or in another window, the box of the current tab is used.
QWidget *frmMBook::editTarget() const
{
    QWidget *focused = QApplication::focusWidget();
    if (focused && isAncestorOf(focused) &&
        (qobject_cast<QLineEdit *>(focused) || qobject_cast<QPlainTextEdit *>(focused) ||
         qobject_cast<QTextEdit *>(focused)))
        return focused;
    if (selectedTab() == 2)
        return txtHeaders;
    return txtMessage;
}

void frmMBook::pasteAsQuote(const QString &text)
{
    // A clipboard that is still empty after the CR LF conversion does nothing, and no hourglass is
    // shown.
    const QString clip = withCrLf(text);
    if (clip.isEmpty())
        return;
    Hourglass busy;
    insertAtCaret(quoteText(clip, shared().Options[25]));
}

void frmMBook::mnuPasteQuote_Click()
{
    pasteAsQuote(desktop().clipboardText());
}

void frmMBook::mnuSplitLines_Click()
{
    const QString text = txtMessage->Text();
    if (text.isEmpty())
        return;
    // The whole message text is replaced by its split form, so any selection in the box is lost.
    txtMessage->setText(splitLongLines(text));
}

void frmMBook::mnuEditArray_Click(int index)
{
    QWidget *w = editTarget();
    Desktop &clip = desktop();
    switch (index) {
    case 0: // Undo
        if (auto *line = qobject_cast<QLineEdit *>(w))
            line->undo();
        else if (auto *plain = qobject_cast<QPlainTextEdit *>(w))
            plain->undo();
        else if (auto *rich = qobject_cast<QTextEdit *>(w))
            rich->undo();
        break;
    case 1:   // Copy
    case 3: { // Cut
        const QString selected = selectionOf(w);
        if (selected.isEmpty())
            break;
        // The clipboard is cleared before the new text is set, so no older clipboard format stays
        // next to the text.
        clip.clearClipboard();
        clip.setClipboardText(selected);
        if (index == 3)
            removeSelection(w);
        break;
    }
    case 2: { // Copy Append: the old text, then the selection
        const QString selected = selectionOf(w);
        if (selected.isEmpty())
            break;
        // The old text is read before clearing, or it would be lost. With "abc" on the clipboard
        // and "def" selected, the clipboard ends up as "abcdef", with no separator between them.
        const QString old = clip.clipboardText();
        clip.clearClipboard();
        clip.setClipboardText(old + selected);
        break;
    }
    case 4: // Paste
        // The message and header boxes go through insertAtCaret, so they get its line end
        // conversion, and the message box also gets its font step. Any other text widget goes
        // through insertInto.
        if (w == txtMessage || w == txtHeaders)
            insertAtCaret(clip.clipboardText());
        else
            insertInto(w, clip.clipboardText());
        break;
    default:
        break;
    }
}

void frmMBook::mnuPasteSig_Click()
{
    // The signature is inserted like a paste, and it replaces any selection in the message box.
    insertAtCaret(shared().Options[50]);
}

void frmMBook::mnuSelectAll_Click()
{
    if (selectedTab() == 2) {
        txtHeaders->setFocus();
        txtHeaders->selectAll();
    } else {
        txtMessage->setFocus();
        // The message box is selected by its own start and length, over the full length of its
        // Text().
        txtMessage->setSelStart(0);
        txtMessage->setSelLength(static_cast<int>(txtMessage->Text().size()));
    }
    FocusTextBox();
}

void frmMBook::mnuClearText_Click()
{
    // A confirmation is asked only when this option's value is 1; Cancel leaves the text alone.
    if (vbValInt(shared().Options[6]) == 1 &&
        MsgBox(QStringLiteral("Clear All Text?"), vbOKCancel | vbQuestion, QStringLiteral("Confirm Clear")) == vbCancel)
        return;
    txtMessage->setText(QString());
    FocusTextBox();
}

void frmMBook::cmdClearBook_Click()
{
    mnuClear_Click();
}

void frmMBook::mnuDefaultSet_Click()
{
    cmdWorkDefault_Click();
}

void frmMBook::mnuClear_Click()
{
    // Same rule as Clear All Text, but under a different option.
    if (vbValInt(shared().Options[5]) == 1 &&
        MsgBox(QStringLiteral("Clear book?"), vbOKCancel | vbQuestion, QStringLiteral("Confirm Clear")) == vbCancel)
        return;
    ClearBook(); // each list keeps its one selected empty entry
}

} // namespace morvel
