// A rich text box as the composer windows use it: the whole text with CR LF
// line ends, the selection as start and length counted in that text, the
// font of the selection, plain-text load and save, and the click, double
// click and key-down events (key codes as the classic key constants; a
// handler that sets the code to 0 swallows the key).
#pragma once

#include "color_number.h"
#include "result.h"

#include <QColor>
#include <QString>
#include <QTextEdit>
#include <functional>

namespace morvel {

// Key codes of the keys that the composer handlers look at.
enum KeyCode : int {
    vbKeyPageUp = 33,
    vbKeyPageDown = 34,
    vbKeyEnd = 35,
    vbKeyHome = 36,
    vbKeyLeft = 37,
    vbKeyUp = 38,
    vbKeyRight = 39,
    vbKeyDown = 40,
    vbKeyV = 86,
};

class RichTextBox : public QTextEdit {
public:
    explicit RichTextBox(QWidget *parent = nullptr);

    QString Text() const;
    void setText(const QString &text);

    int SelStart() const;
    void setSelStart(int start);
    int SelLength() const;
    void setSelLength(int length);

    // Font of the selection (or of what is typed next when nothing is selected).
    void setSelFont(const QString &name, double size, bool bold, bool italic, const QColor &color);
    // The same from stored option texts, converted here: a size as a number
    // (none below 1 is applied), bold and italic "True" or not, a colour number.
    void setSelFontText(const QString &name, const QString &size, const QString &bold, const QString &italic,
                        const QString &color);
    // Before a key is handled: the selection is clipped to the text; then,
    // with nothing selected or for a paste, the selection's font is set from
    // the option texts (a paste keeps its selection).
    void keepFontBeforeKey(bool paste, const QString &name, const QString &size, const QString &bold,
                           const QString &italic, const QString &color);
    // The control's own font name (what new text starts with).
    void setFontName(const QString &name);
    // Restyles the whole text: all of it selected, the control's font name
    // and the selection's font set, then the selection emptied.
    void restyleAll(const QString &name, const QString &size, const QString &bold, const QString &italic,
                    const QString &color);

    Result LoadPlainFile(const QString &path);
    Result SavePlainFile(const QString &path) const;

    std::function<void()> Click;
    std::function<void()> DblClick;
    std::function<void(int &keyCode, int shift)> KeyDown;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    // Positions in the CR LF text against positions in the document.
    int toTextPosition(int documentPosition) const;
    int toDocumentPosition(int textPosition) const;
};

} // namespace morvel
