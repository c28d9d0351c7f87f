// A page of the statistics window: a multi-line text box that keeps its
// text exactly as set (CR LF line ends, as the page files hold them) and
// shows it with plain line breaks. What the user types comes back with
// CR LF line ends.
#pragma once

#include <QPlainTextEdit>
#include <QString>

namespace morvel {

class StatsPageBox : public QPlainTextEdit {
public:
    explicit StatsPageBox(QWidget *parent = nullptr);

    QString Text() const { return text_; }
    void setText(const QString &text);
    // The place in the shown document of a 0-based place in Text() (each
    // CR LF is one line break there).
    int toDocumentPosition(qsizetype textPosition) const;

private:
    QString text_;
    bool setting_ = false;
};

} // namespace morvel
