#include "elided_label.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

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
    s.setWidth(minimumTextWidth_ + contentsMargins().left() + contentsMargins().right());
    return s;
}

QSize ElidedLabel::sizeHint() const
{
    return minimumSizeHint();
}

void ElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect room = contentsRect();
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideMiddle, room.width());
    style()->drawItemText(&painter, room, int(alignment()), palette(), isEnabled(), shown, foregroundRole());
}

bool ElidedLabel::event(QEvent *event)
{
    // The whole text where it does not fit.
    if (event->type() == QEvent::ToolTip && fontMetrics().horizontalAdvance(text()) > contentsRect().width())
        setToolTip(text());
    else if (event->type() == QEvent::ToolTip)
        setToolTip(QString());
    return QLabel::event(event);
}

} // namespace morvel
