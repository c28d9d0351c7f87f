// The rich text box over a QTextEdit. The document keeps one character for
// each line break; the text handed out carries CR LF, and positions are
// counted in that text.
#include "rich_text_box.h"

#include "text_codec.h"
#include "text_file.h"
#include "vb_number.h"

#include <QFile>
#include <QKeyEvent>
#include <QTextCursor>
#include <QTextDocument>

namespace morvel {

RichTextBox::RichTextBox(QWidget *parent) : QTextEdit(parent)
{
    // Pasted or dropped rich text is inserted as plain text.
    setAcceptRichText(false);
}

QString RichTextBox::Text() const
{
    // The raw text keeps non-breaking spaces, which the plain text turns into blanks.
    QString t = document()->toRawText();
    // Paragraph and line separators each become one LF, then every LF becomes CR LF. A document
    // with paragraphs "a" and "b" comes out as "a\r\nb".
    t.replace(QChar::ParagraphSeparator, QChar::LineFeed);
    t.replace(QChar::LineSeparator, QChar::LineFeed);
    t.replace(QChar::LineFeed, QStringLiteral("\r\n"));
    return t;
}

void RichTextBox::setText(const QString &text)
{
    QString t = text;
    // CR LF is folded first so it makes one break, and a lone CR also becomes a break.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QChar::CarriageReturn, QChar::LineFeed);
    setPlainText(t);
}

// Adds one for each LF before the position, since Text writes each break as two characters.
// Example: in "ab\ncd", document position 4 gives 5. Out-of-range positions are clamped first.
int RichTextBox::toTextPosition(int documentPosition) const
{
    const QString plain = toPlainText();
    const int p = std::clamp(documentPosition, 0, static_cast<int>(plain.size()));
    return p + static_cast<int>(QStringView(plain).left(p).count(QChar::LineFeed));
}

// Counts two for each LF until it reaches textPosition, so a position between CR and LF rounds
// forward. In "ab\ncd", text positions 3 and 4 both give document 3. Past the end it stops at the
// text's length.
int RichTextBox::toDocumentPosition(int textPosition) const
{
    const QString plain = toPlainText();
    int text = 0;
    int doc = 0;
    while (doc < plain.size() && text < textPosition) {
        text += plain.at(doc) == QChar::LineFeed ? 2 : 1;
        ++doc;
    }
    return doc;
}

int RichTextBox::SelStart() const
{
    return toTextPosition(textCursor().selectionStart());
}

// Negative starts become 0. Any selection collapses to a caret there.
void RichTextBox::setSelStart(int start)
{
    QTextCursor c = textCursor();
    c.setPosition(toDocumentPosition(std::max(0, start)));
    setTextCursor(c);
}

int RichTextBox::SelLength() const
{
    const QTextCursor c = textCursor();
    return toTextPosition(c.selectionEnd()) - toTextPosition(c.selectionStart());
}

// Keeps the selection's lower end, whatever the anchor was, and extends length text characters
// from it. The count goes through text positions, so each break counts as two.
void RichTextBox::setSelLength(int length)
{
    QTextCursor c = textCursor();
    const int start = c.selectionStart();
    const int end = toDocumentPosition(toTextPosition(start) + std::max(0, length));
    c.setPosition(start);
    c.setPosition(end, QTextCursor::KeepAnchor);
    setTextCursor(c);
}

// Merged both into the selection and into the current format, so text typed next at a caret takes
// it too. A size of 0 or less leaves the size as it is.
void RichTextBox::setSelFont(const QString &name, double size, bool bold, bool italic, const QColor &color)
{
    QTextCharFormat f;
    f.setFontFamilies({name});
    if (size > 0)
        f.setFontPointSize(size);
    f.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(italic);
    f.setForeground(color);
    QTextCursor c = textCursor();
    c.mergeCharFormat(f);
    mergeCurrentCharFormat(f);
}

void RichTextBox::setSelFontText(const QString &name, const QString &size, const QString &bold,
                                 const QString &italic, const QString &color)
{
    // A size text below 1 means no size. Only the exact text "True" sets bold or italic, and the
    // colour text is read as a colour number.
    setSelFont(name, vbVal(size) >= 1 ? vbVal(size) : 0, bold == u"True", italic == u"True",
               colorFromNumber(vbValInt(color)));
}

// First clamps a selection that reaches past the end of Text. With a selection and paste unset it
// changes nothing. Otherwise it applies the font, and for a paste restores the selection length
// afterwards.
void RichTextBox::keepFontBeforeKey(bool paste, const QString &name, const QString &size, const QString &bold,
                                    const QString &italic, const QString &color)
{
    const int length = static_cast<int>(Text().size());
    if (SelLength() > length)
        setSelLength(length);
    if (SelStart() + SelLength() > length)
        setSelLength(length - SelStart());
    if (SelLength() != 0 && !paste)
        return;
    const int kept = SelLength();
    setSelFontText(name, size, bold, italic, color);
    if (paste)
        setSelLength(kept);
}

void RichTextBox::setFontName(const QString &name)
{
    QFont f = font();
    f.setFamily(name);
    setFont(f);
}

void RichTextBox::restyleAll(const QString &name, const QString &size, const QString &bold, const QString &italic,
                             const QString &color)
{
    // Selects the whole text, sets the widget font's family and the character format, then leaves
    // a caret at the start.
    setSelStart(0);
    setSelLength(static_cast<int>(Text().size()));
    setFontName(name);
    setSelFontText(name, size, bold, italic, color);
    setSelLength(0);
}

Result RichTextBox::LoadPlainFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return Result::failure(f.errorString());
    // The bytes are decoded by decodeText, and setText folds their line ends.
    setText(decodeText(f.readAll()));
    return Result::ok();
}

Result RichTextBox::SavePlainFile(const QString &path) const
{
    // Saves with CR LF line ends, encoded by encodeText.
    return savePrivateAtomically(path, encodeText(Text()));
}

namespace {
// Navigation keys get their vbKey codes, and letters and digits pass through. Any other key keeps
// only its low 16 bits.
int keyCodeOf(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_PageUp: return vbKeyPageUp;
    case Qt::Key_PageDown: return vbKeyPageDown;
    case Qt::Key_End: return vbKeyEnd;
    case Qt::Key_Home: return vbKeyHome;
    case Qt::Key_Left: return vbKeyLeft;
    case Qt::Key_Up: return vbKeyUp;
    case Qt::Key_Right: return vbKeyRight;
    case Qt::Key_Down: return vbKeyDown;
    default:
        if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
            return qtKey; // letters share their codes
        if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
            return qtKey;
        return qtKey & 0xffff;
    }
}

// Shift counts 1, Control 2 and Alt 4, combined: Shift with Alt gives 5.
int shiftOf(Qt::KeyboardModifiers m)
{
    return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) | (m & Qt::AltModifier ? 4 : 0);
}
} // namespace

void RichTextBox::keyPressEvent(QKeyEvent *event)
{
    if (KeyDown) {
        int code = keyCodeOf(event->key());
        KeyDown(code, shiftOf(event->modifiers()));
        // A code of 0 after the handler runs means the key is accepted and never reaches the
        // editor.
        if (code == 0) {
            event->accept();
            return;
        }
    }
    QTextEdit::keyPressEvent(event);
}

void RichTextBox::mouseReleaseEvent(QMouseEvent *event)
{
    // The handler runs after QTextEdit has handled the release, so it sees the caret and selection
    // the click left.
    QTextEdit::mouseReleaseEvent(event);
    if (Click)
        Click();
}

void RichTextBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    QTextEdit::mouseDoubleClickEvent(event);
    if (DblClick)
        DblClick();
}

} // namespace morvel
