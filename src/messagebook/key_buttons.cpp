// The key buttons' choices (see key_buttons.h).
#include "key_buttons.h"

namespace morvel {

QString addresseeKey(const QString &to)
{
    QString a = to;
    const qsizetype open = a.indexOf(u'<');
    if (open >= 0) {
        const qsizetype close = a.indexOf(u'>', open + 1);
        a = close < 0 ? a.mid(open + 1) : a.mid(open + 1, close - open - 1);
    }
    // A key with a blank is quoted so that it stays one name. A text that already holds a double
    // quote is left unquoted, with only its commas turned to blanks.
    if (a.contains(u' ') && !a.contains(u'"'))
        return u'"' + a + u'"';
    return a.replace(u',', u' ');
}

QString encryptPressValue(int index, const QString &addressee, const std::array<QString, 2> &boxes)
{
    switch (index) {
    case 0:
        // An empty addressee, or one the message box already holds, gives "", so the press opens
        // the key list.
        return addressee.isEmpty() || boxes[0] == addressee ? QString() : addressee;
    case 1:
        // For the attachment, the message box's key is offered first, unless the attachment box
        // already holds that key.
        if (!boxes[0].isEmpty())
            return boxes[0] != boxes[1] ? boxes[0] : QString();
        return addressee != boxes[1] ? addressee : QString();
    default:
        return {};
    }
}

QString signCandidate(const QString &from, const NymRows &nyms)
{
    if (from.isEmpty())
        return {};
    for (const auto &row : nyms) {
        // The search stops at the first row with an empty column 0, so rows after a blank row are
        // never matched.
        if (row[0].isEmpty())
            break;
        if (row[0] == from)
            return row[2].isEmpty() ? from : row[2];
    }
    return from;
}

QString signPressValue(int index, const QString &candidate, const std::array<QString, 2> &boxes)
{
    // Index 1 compares the candidate with the attachment's sign box; every other index compares it
    // with the message's box.
    const QString own = boxes[index == 1 ? 1 : 0] == candidate ? QString() : candidate;
    if (index != 1)
        return own;
    // This follows the same rule as the Encrypt press: a filled message box wins over the
    // candidate for the attachment.
    if (!boxes[0].isEmpty())
        return boxes[0] != boxes[1] ? boxes[0] : QString();
    return own;
}

} // namespace morvel
