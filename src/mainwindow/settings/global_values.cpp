// The global settings dialog's values (see global_values.h).
#include "global_values.h"

#include "text_helpers.h"
#include "vb_number.h"

namespace morvel {

namespace {
// Settings(16) holds the font size as a list index in number text, not as the text of a box.
constexpr int FontSizeSetting = 16;
// Source boxes 7 to 15 keep their text as typed, and no trailing slash is stripped from them.
bool isSource(int i)
{
    return i >= 7 && i <= 15;
}
} // namespace

QString globalLoadCaption(const QString &userDataPath)
{
    return QStringLiteral("Global Settings [") + userDataPath.toLower() + u']';
}

QString globalMenuCaption(const QString &userDataPath)
{
    return QStringLiteral("Global Settings  [") + userDataPath + u']';
}

// A stored font size outside 0 to 4, such as 7, shows no selection (-1), while " 2" selects index
// 2, the entry "10"; any nonzero tool-tip value shows as 1.
GlobalControls globalControls(const SharedState &s)
{
    GlobalControls c;
    for (int i = 0; i <= 18; ++i)
        if (i != FontSizeSetting)
            c.text[i] = s.Settings[i];
    const long long size = vbValInt(s.Settings[FontSizeSetting]);
    c.fontSize = size >= 0 && size < FontSizeEntries.size() ? static_cast<int>(size) : -1;
    c.toolTips = s.IntSettings[0] == 0 ? 0 : 1;
    return c;
}

// The defaults are applied after the loop, so an empty wipe command, PGP command or work path
// typed in the dialog is replaced; a font size of -1 is stored as its number text.
void storeGlobalControls(const GlobalControls &c, SharedState &s)
{
    s.UserDataChanged = true;
    for (int i = 0; i <= 18; ++i) {
        if (i == FontSizeSetting) {
            s.Settings[i] = vbStr(c.fontSize);
            continue;
        }
        s.Settings[i] = c.text[i];
        if (!isSource(i) && (i <= SetWorkPath || i == SetMixmasterPath || i == SetQueueFolder))
            s.Settings[i] = StripSlash(s.Settings[i]);
    }
    if (s.Settings[SetWipeCommand].isEmpty())
        s.Settings[SetWipeCommand] = DefaultWipeCommand;
    if (s.Settings[SetPGPCommand].isEmpty())
        s.Settings[SetPGPCommand] = QStringLiteral("pgp +armorlines=0");
    if (s.Settings[SetWorkPath].isEmpty())
        s.Settings[SetWorkPath] = s.ProgramDir;
    s.IntSettings[0] = c.toolTips;
}

} // namespace morvel
