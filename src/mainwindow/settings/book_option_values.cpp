// The book options dialog's values (see book_option_values.h).
#include "book_option_values.h"

#include "vb_number.h"

#include <cmath>

namespace morvel {

namespace {
// Line break between list entries in a box's text; storeListText steps past it with p = q + 2,
// which assumes its length of two.
const QString CrLf = QStringLiteral("\r\n");
// Rows 20 to 26 of MsgLists back the seven B-list work boxes, so workList[k] is row 20 + k in both
// directions.
constexpr int FirstWorkRow = 20;
} // namespace

// An empty entry 0 gives an empty text. A row with no empty entry shows all 101 entries.
QString listText(const std::array<QString, 101> &row)
{
    QString text;
    for (const QString &entry : row) {
        if (entry.isEmpty())
            break;
        text += entry + CrLf;
    }
    return text;
}

// Example: "a\r\n\r\nb" stores "a" at 0, skips the empty line, stores "b" at 1 (j becomes 2,
// break), then clears entry 2. Entries past j are not cleared, but listText never reads beyond the
// empty one.
void storeListText(const QString &text, std::array<QString, 101> &row)
{
    int j = 0;
    qsizetype p = 0;
    // j < 100 caps j at 100, so the row[j] written at the end stays within the 101 entries.
    while (p < text.size() && j < 100) {
        const qsizetype q = text.indexOf(CrLf, p);
        if (q < 0) {
            row[j++] = text.mid(p);
            break;
        }
        row[j] = text.mid(p, q - p);
        p = q + 2;
        if (!row[j].isEmpty())
            ++j;
    }
    // This empty entry is the end marker that listText stops at.
    row[j].clear();
}

QString fontLabel(const FontTexts &font)
{
    // font[0] is the name and font[1] the size, joined by one blank.
    QString label = font[0] + u' ' + font[1];
    if (font[2] == u"True")
        label += QStringLiteral(" Bold");
    if (font[3] == u"True")
        label += QStringLiteral(" Italic");
    // vbValInt parses the colour; 0 gets no colour part. The default "-2147483640" is non-zero: as
    // quint32 it is 2147483656, shown as "80000008".
    const long long colour = vbValInt(font[4]);
    if (colour != 0)
        label += QStringLiteral(" Color: ") +
                 QString::number(static_cast<quint32>(colour), 16).toUpper();
    return label;
}

FontTexts defaultFontTexts()
{
    return {QStringLiteral("Arial"), QStringLiteral("10"), QStringLiteral("False"), QStringLiteral("False"),
            QStringLiteral("-2147483640")};
}

QString quoteCharacter(const QString &typed)
{
    // Only the first character is kept. An empty box gives ">", so clearing the box puts ">" back
    // at once.
    const QString one = typed.left(1);
    return one.isEmpty() ? QStringLiteral(">") : one;
}

bool remailerListValid(const QString &text)
{
    return !text.contains(u' ') && !text.contains(u'(');
}

void boundAutoTexts(std::array<QString, 3> &autoText)
{
    // A negative or over-100 uptime becomes "100". For example, 150 or -5 both store "100".
    // Latency (text 1) is never checked.
    const double uptime = vbVal(autoText[0]);
    if (uptime < 0 || uptime > 100)
        autoText[0] = QStringLiteral("100");
    // A distance of -3 is stored as vbStr(3). Zero and positive values are left as typed.
    const double distance = vbVal(autoText[2]);
    if (distance < 0)
        autoText[2] = vbStr(std::fabs(distance));
}

BookOptionControls bookOptionControls(const SharedState &s)
{
    BookOptionControls c;
    // The A and B list boxes 0 to 10 read MsgLists rows 0 to 10 directly.
    for (int i = 0; i <= 10; ++i)
        c.msgList[i] = listText(s.MsgLists[i]);
    for (int k = 0; k <= 6; ++k)
        c.workList[k] = listText(s.MsgLists[FirstWorkRow + k]);
    // Options 0 to 12 fill the check boxes, except index 7, which holds the quoting choice.
    for (int i = 0; i <= 12; ++i) {
        if (i == 7) {
            const long long q = vbValInt(s.Options[7]);
            // Any stored quote outside 0 to 2 becomes -1, so no quote button gets checked.
            c.quote = q >= 0 && q <= 2 ? static_cast<int>(q) : -1;
        } else {
            const long long v = vbValInt(s.Options[i]);
            // Only 0 (clear) and 2 (greyed) pass as they are; any other value, for example 5,
            // shows as checked (1).
            c.chkMsg[i] = v == 0 || v == 2 ? static_cast<int>(v) : 1;
        }
    }
    for (int i = 0; i < 5; ++i)
        c.font[i] = s.Options[20 + i];
    // The quote box's own rule runs when it is filled.
    c.quoteChar = quoteCharacter(s.Options[25]);
    c.signature = s.Options[50];
    for (int i = 0; i < 3; ++i) {
        c.nymOpts[i] = s.NymOptions[i];
        c.autoText[i] = s.AutoOpts[i];
    }
    const long long autoCheck = vbValInt(s.AutoOpts[3]);
    c.chkAuto = autoCheck == 0 || autoCheck == 2 ? static_cast<int>(autoCheck) : 1;
    const long long mode = vbValInt(s.AutoOpts[4]);
    // A mode outside the box's entries becomes -1, which leaves the box with no selection.
    c.autoMode = mode >= 0 && mode < AutoModeEntries.size() ? static_cast<int>(mode) : -1;
    c.remList = {s.AutoOpts[5], s.AutoOpts[6]};
    return c;
}

// The reverse of bookOptionControls, writing the same slots of SharedState.
void storeBookOptionControls(const BookOptionControls &c, SharedState &s)
{
    for (int i = 0; i < 3; ++i)
        s.AutoOpts[i] = c.autoText[i];
    s.AutoOpts[3] = vbStr(c.chkAuto);
    s.AutoOpts[4] = vbStr(c.autoMode);
    s.AutoOpts[5] = c.remList[0];
    s.AutoOpts[6] = c.remList[1];
    s.UserDataChanged = true;
    for (int i = 0; i <= 10; ++i)
        storeListText(c.msgList[i], s.MsgLists[i]);
    for (int k = 0; k <= 6; ++k)
        storeListText(c.workList[k], s.MsgLists[FirstWorkRow + k]);
    for (int i = 0; i <= 12; ++i) {
        // Options[7] is written only when a quote button is chosen; with -1 the stored value stays
        // as it was.
        if (i == 7) {
            if (c.quote >= 0)
                s.Options[7] = QString::number(c.quote);
        } else {
            // c.chkMsg[7] is skipped here, so its unused value never reaches Options[7].
            s.Options[i] = vbStr(c.chkMsg[i]);
        }
    }
    for (int i = 0; i < 5; ++i)
        s.Options[20 + i] = c.font[i];
    s.Options[25] = c.quoteChar;
    s.Options[50] = c.signature;
    for (int i = 0; i < 3; ++i)
        s.NymOptions[i] = c.nymOpts[i];
}

} // namespace morvel
