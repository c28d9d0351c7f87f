// A label whose text may be longer than the room it has (a path): it takes
// no width of its own from the text and shows the text shortened in the
// middle, with the whole text as its tool tip.
#pragma once

#include <QLabel>

namespace morvel {

class ElidedLabel : public QLabel {
public:
    explicit ElidedLabel(const QString &text, QWidget *parent = nullptr);
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    int minimumTextWidth_ = 0;
};

} // namespace morvel
