// The book options dialog's values: the list boxes (CR LF text), the option
// switches and quoting choice, the working font, the quote character, the
// signature, the nym book options and the AUTO criteria, moved between the
// shared state and the controls with the dialog's rules.
#pragma once

#include "shared_state.h"

#include <array>

namespace morvel {

// The entries of the AUTO list's mode box.
inline const QStringList AutoModeEntries = {
    QStringLiteral("The following list has no effect:"),
    QStringLiteral("Ignore Uptime% of the following remailers:"),
    QStringLiteral("Ignore Latency of the following remailers:"),
    QStringLiteral("Ignore Uptime% and Latency of the following remailers:"),
    QStringLiteral("Limit selection to only the following remailers:"),
};

// Font name, size, bold, italic, colour number, as the options keep them.
using FontTexts = std::array<QString, 5>;

struct BookOptionControls {
    std::array<QString, 11> msgList;  // rows 0 to 10
    std::array<QString, 7> workList;  // rows 20 to 26
    std::array<int, 13> chkMsg{};     // index 7 unused
    int quote = -1;                   // the chosen optQuote, -1 none
    FontTexts font;
    QString quoteChar, signature;
    std::array<QString, 3> nymOpts;
    std::array<QString, 3> autoText;
    int chkAuto = 0;
    int autoMode = -1; // cboAuto's list index
    std::array<QString, 2> remList;
    bool operator==(const BookOptionControls &) const = default;
};

BookOptionControls bookOptionControls(const SharedState &s);

// A list row as the box shows it: each entry up to the first empty one,
// each ended by CR LF.
QString listText(const std::array<QString, 101> &row);
// The box's text back into the row: lines (a last one without a line
// break too) fill entries 0 to 99, empty lines are skipped, and an empty
// entry ends the list.
void storeListText(const QString &text, std::array<QString, 101> &row);

// The label of the working font: name, size, " Bold", " Italic", and
// " Color: " with the colour number in hexadecimal when it is not 0.
QString fontLabel(const FontTexts &font);
// "Default Font": Arial 10 in the window text colour.
FontTexts defaultFontTexts();
// The quote character box keeps exactly one character.
QString quoteCharacter(const QString &typed);

// A remailer list may hold no blank and no "(".
bool remailerListValid(const QString &text);
// Uptime outside 0 to 100 becomes "100"; a negative distance its absolute value.
void boundAutoTexts(std::array<QString, 3> &autoText);

// Stores everything after Update's checks and sets UserDataChanged.
void storeBookOptionControls(const BookOptionControls &c, SharedState &s);

} // namespace morvel
