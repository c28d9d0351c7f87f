// One-line and multi-line text boxes (see text_boxes.h).
#include "text_boxes.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QTextCursor>

namespace morvel {

namespace {
const char *const kTypingLimit = "morvelTypingLimit";

QString toLineFeeds(const QString &text)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QChar::CarriageReturn, QChar::LineFeed);
    return t;
}

// Length in the stored form, where a line break is two characters.
int storedLength(const QString &lineFeedText)
{
    return static_cast<int>(lineFeedText.size() + lineFeedText.count(QChar::LineFeed));
}
} // namespace

void setTypingLimit(QLineEdit *box, int limit)
{
    box->setProperty(kTypingLimit, limit);
    box->setMaxLength(std::max(limit, static_cast<int>(box->text().size())));
}

void fillLineBox(QLineEdit *box, const QString &text)
{
    const QVariant limit = box->property(kTypingLimit);
    // A longer stored value stays whole; the limit then is its length.
    box->setMaxLength(std::max(limit.isValid() ? limit.toInt() : 32767, static_cast<int>(text.size())));
    box->setText(text);
}

MultiLineBox::MultiLineBox(QWidget *parent) : QPlainTextEdit(parent)
{
    setLineWrapMode(QPlainTextEdit::NoWrap);
}

QString MultiLineBox::Text() const
{
    QString t = toPlainText();
    t.replace(QChar::ParagraphSeparator, QChar::LineFeed);
    t.replace(QChar::LineSeparator, QChar::LineFeed);
    t.replace(QChar::LineFeed, QStringLiteral("\r\n"));
    return t;
}

void MultiLineBox::setText(const QString &text)
{
    setPlainText(toLineFeeds(text));
}

int MultiLineBox::room() const
{
    if (MaxLength <= 0)
        return std::numeric_limits<int>::max();
    const QTextCursor c = textCursor();
    const int selected = storedLength(c.selectedText().replace(QChar::ParagraphSeparator, QChar::LineFeed));
    return MaxLength - (storedLength(toPlainText()) - selected);
}

void MultiLineBox::keyPressEvent(QKeyEvent *event)
{
    const bool lineBreak = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const bool printable = !event->text().isEmpty() && event->text().at(0).isPrint();
    if ((lineBreak && room() < 2) || (printable && !lineBreak && room() < event->text().size())) {
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void MultiLineBox::insertFromMimeData(const QMimeData *source)
{
    if (!source->hasText())
        return;
    QString t = toLineFeeds(source->text());
    const int space = room();
    if (storedLength(t) > space) {
        // Cut to what fits, never half a line break.
        int used = 0;
        qsizetype n = 0;
        while (n < t.size()) {
            const int w = t.at(n) == QChar::LineFeed ? 2 : 1;
            if (used + w > space)
                break;
            used += w;
            ++n;
        }
        t.truncate(n);
    }
    textCursor().insertText(t);
}

} // namespace morvel
