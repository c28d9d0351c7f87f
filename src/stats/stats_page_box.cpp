// The statistics window's page text box.
#include "stats_page_box.h"

namespace morvel {

StatsPageBox::StatsPageBox(QWidget *parent) : QPlainTextEdit(parent)
{
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // An edit by the user refreshes text_ from the document, turning each line break back into CR
    // LF. setting_ keeps setText's own change from overwriting the exact text it has just stored.
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!setting_)
            text_ = toPlainText().replace(u'\n', QStringLiteral("\r\n"));
    });
}

void StatsPageBox::setText(const QString &text)
{
    text_ = text;
    QString shown = text;
    // Each CR LF becomes one line break first, then any lone CR does, so "a\r\nb\rc" shows three
    // lines.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    setting_ = true;
    setPlainText(shown);
    setting_ = false;
}

int StatsPageBox::toDocumentPosition(qsizetype textPosition) const
{
    const QString before = text_.left(textPosition);
    // Each CR LF before the place counts as one document character; e.g. place 5 in "ab\r\ncd"
    // gives 5 - 1 = 4, the 'd' in both.
    return static_cast<int>(before.size() - before.count(QStringLiteral("\r\n")));
}

} // namespace morvel
