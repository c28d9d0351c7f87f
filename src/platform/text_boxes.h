// Text boxes as the settings dialogs use them. A box's maximum length only
// limits what the user types: filling a box from a stored value never cuts
// it. Multi-line boxes hand their text out with CR LF line breaks, as the
// program keeps it, and take any line break (CR LF, a lone CR or LF) in.
#pragma once

#include <QLineEdit>
#include <QPlainTextEdit>

namespace morvel {

// The typing limit of a one-line box.
void setTypingLimit(QLineEdit *box, int limit);
// Puts text into the box whole, whatever its typing limit.
void fillLineBox(QLineEdit *box, const QString &text);

class MultiLineBox : public QPlainTextEdit {
public:
    explicit MultiLineBox(QWidget *parent = nullptr);

    QString Text() const;
    void setText(const QString &text);

    // Typing and pasting stop at this many characters (line breaks count
    // two); 0 is no limit.
    int MaxLength = 0;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    // Characters that may still be added in place of the selection.
    int room() const;
};

} // namespace morvel
