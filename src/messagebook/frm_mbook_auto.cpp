// AUTO hops of the book window: the draw before a run, the list of the
// remailers that would qualify, and the remailer test's chain.
#include "frm_mbook.h"

#include "auto_hops.h"
#include "desktop.h"
#include "dialogs.h"
#include "shared_state.h"

#include <QSignalBlocker>

namespace morvel {

namespace {
// The real entries of a chain list, without its empty last line.
QStringList chainEntries(const QListWidget *list)
{
    QStringList entries;
    for (int i = 0; i + 1 < list->count(); ++i)
        entries.append(list->item(i)->text());
    return entries;
}

// AUTO draws from the remailers of the statistics: none were ever fetched.
const QString NoStatisticsText = QStringLiteral(
    "No remailer statistics have been fetched yet, so there is no remailer to choose from.\r\r"
    "To fetch them, click Stats and then Update in the Stats Book.");
} // namespace

UnitRandom &frmMBook::autoRandom()
{
    static UnitRandom random = systemUnitRandom();
    return random;
}

void frmMBook::ResolveAutoRemailers()
{
    SavedRemailers.clear();
    const bool mix = mixModeOn();
    const QStringList known = mix ? MixNames.mid(0, MixNameCount) : RemailerNames.mid(0, RemailerNameCount);
    const AutoCriteria criteria = AutoCriteria::fromOptions(shared().AutoOpts);
    const QStringList candidates = autoCandidates(known, mix, criteria);

    if (SavedRemailerCount == -2) {
        if (known.isEmpty()) {
            MsgBox(NoStatisticsText, vbOKOnly | vbInformation, QStringLiteral("Show AUTO Remailers"));
            SavedRemailerCount = -1;
            return;
        }
        const QString list = autoListText(candidates);
        if (MsgBox(list + QStringLiteral("\rCopy list to clipboard?"), vbYesNo | vbDefaultButton2 | vbInformation,
                   QStringLiteral("Show AUTO Remailers")) == vbYes) {
            desktop().clearClipboard();
            desktop().setClipboardText(list);
        }
        SavedRemailerCount = -1;
        return;
    }

    const AutoDraw draw = drawAutoHops(chainEntries(lstRemailers), known, candidates, mix, criteria, autoRandom());
    switch (draw.result) {
    case AutoDraw::Result::NoAuto:
        SavedRemailerCount = 0;
        return;
    case AutoDraw::Result::Drawn:
        SavedRemailers = draw.chain;
        SavedRemailerCount = static_cast<int>(draw.chain.size());
        return;
    case AutoDraw::Result::Failed:
        break;
    }
    SavedRemailerCount = -1;
    if (known.isEmpty()) {
        // The criteria are not what is missing: options would not help.
        MsgBox(QStringLiteral("Unable to find a remailer for AUTO number ") + QString::number(draw.failedAuto) +
                   QStringLiteral("\r\r") + NoStatisticsText,
               vbOKOnly | vbCritical, QStringLiteral("Insufficient Remailers"));
        return;
    }
    if (MsgBox(QStringLiteral("Unable to find a remailer for AUTO number ") + QString::number(draw.failedAuto) +
                   QStringLiteral("\r\rYou may need to adjust the criteria in Book|Options|Auto.\r\rOpen options now?"),
               vbYesNo | vbCritical, QStringLiteral("Insufficient Remailers")) == vbYes)
        if (LinkedWindow *options = windowLinks().get(WindowKind::BookOptions))
            options->showOnTab(1);
}

void frmMBook::mnuShowAUTO_Click()
{
    SavedRemailerCount = -2;
    ResolveAutoRemailers();
}

void frmMBook::FillTestChain()
{
    const QSignalBlocker quiet(lstRemailers); // the selection moves with its line
    for (int k = 0; k < RemailerNameCount && k < RemailerNames.size(); ++k)
        lstRemailers->insertItem(0, RemailerNames.at(k));
}

} // namespace morvel
