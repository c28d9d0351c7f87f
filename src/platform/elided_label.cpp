/*
 * Paints a label's text shortened in the middle to fit its current width, while its size hints
 * take their width only from a chosen text, so a long text never widens the layout. shownText
 * computes the shortening; painting and the tool-tip check both call it, so they agree on whether
 * the text was cut.
 */
#include "elided_label.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>
#include <algorithm>

namespace morvel {

ElidedLabel::ElidedLabel(const QString &text, QWidget *parent) : QLabel(text, parent)
{
    // As wide as its first text (the bare caption), never wider from a later one.
    minimumTextWidth_ = fontMetrics().horizontalAdvance(text);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

QSize ElidedLabel::minimumSizeHint() const
{
    QSize s = QLabel::minimumSizeHint();
    // Only the width is replaced; the height still comes from QLabel.
    s.setWidth(minimumTextWidth_ + contentsMargins().left() + contentsMargins().right());
    return s;
}

QSize ElidedLabel::sizeHint() const
{
    return minimumSizeHint();
}

void ElidedLabel::setLeastText(const QString &text)
{
    minimumTextWidth_ = fontMetrics().horizontalAdvance(text);
    updateGeometry();
}

void ElidedLabel::setWholeTail(const QString &separator)
{
    tailSeparator_ = separator;
    update();
}

QString ElidedLabel::shownText() const
{
    const int room = contentsRect().width();
    const QString whole = text();
    const int cut = tailSeparator_.isEmpty() ? -1 : whole.lastIndexOf(tailSeparator_);
    if (cut < 0)
        return fontMetrics().elidedText(whole, Qt::ElideMiddle, room);
    const QString tail = whole.mid(cut);
    // The tail keeps its full width and the head gets what is left, never below zero: in 200
    // pixels with a 60-pixel tail, the head is shortened to fit 140.
    const int headRoom = std::max(0, room - fontMetrics().horizontalAdvance(tail));
    return fontMetrics().elidedText(whole.left(cut), Qt::ElideMiddle, headRoom) + tail;
}

void ElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect(), int(alignment()), palette(), isEnabled(), shownText(),
                          foregroundRole());
}

bool ElidedLabel::event(QEvent *event)
{
    // The whole text where it does not fit.
    if (event->type() == QEvent::ToolTip && shownText() != text())
        setToolTip(text());
    else if (event->type() == QEvent::ToolTip)
        setToolTip(QString());
    return QLabel::event(event);
}

} // namespace morvel
