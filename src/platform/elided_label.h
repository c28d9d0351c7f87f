// A label whose text may be longer than the room it has (a path): it takes
// no width of its own from the text and shows the text shortened in the
// middle, with the whole text as its tool tip. A tail that must stay
// readable (a count after the path) can be kept whole.
#pragma once

#include <QLabel>

namespace morvel {

class ElidedLabel : public QLabel {
public:
    explicit ElidedLabel(const QString &text, QWidget *parent = nullptr);
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;
    // The least width: as wide as this text.
    void setLeastText(const QString &text);
    // From the last occurrence of separator on, the text is shown whole;
    // only the part before it is shortened.
    void setWholeTail(const QString &separator);
    // The text as shown in the room the label has.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    int minimumTextWidth_ = 0;
    QString tailSeparator_;
};

} // namespace morvel
