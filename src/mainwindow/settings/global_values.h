// The global settings dialog's values: the texts of its boxes (index i
// edits Settings(i); 7 to 15 are the source combo boxes), the font-size
// choice and the tool-tip switch, moved between the shared state and the
// controls as the menu handler does it.
#pragma once

#include "shared_state.h"

#include <array>

namespace morvel {

// The entries of the font-size list.
inline const QStringList FontSizeEntries = {QStringLiteral("8"), QStringLiteral("9"), QStringLiteral("10"),
                                            QStringLiteral("11"), QStringLiteral("12")};

struct GlobalControls {
    std::array<QString, 19> text; // index 16 unused
    int fontSize = -1;            // list index of cboFontSize, -1 none
    int toolTips = 0;             // chkTool
    bool operator==(const GlobalControls &) const = default;
};

// "Global Settings [" and the profile path in lower case "]" (the dialog's
// own caption) and the one the menu handler puts over it.
QString globalLoadCaption(const QString &userDataPath);
QString globalMenuCaption(const QString &userDataPath);

GlobalControls globalControls(const SharedState &s);
// Stores the values after Update: UserDataChanged, one trailing "/" off the
// folders and the Mixmaster path, defaults for an empty wipe command, PGP
// command and work path, the tool-tip switch.
void storeGlobalControls(const GlobalControls &c, SharedState &s);

} // namespace morvel
