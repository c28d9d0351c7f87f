// The remailer choices of the chain editor: the Mixmaster list of the Mix
// mode and the fill of the remailer field for the current mode.
#include "frm_mbook.h"

#include "dialogs.h"
#include "file_lookup.h"
#include "hourglass.h"
#include "mix_remailer_list.h"
#include "shared_state.h"
#include "text_file.h"

#include <QFileInfo>

namespace morvel {

namespace {
void mixmasterError(const QString &folder, const QString &why)
{
    MsgBox(QStringLiteral("An error occurred loading Mixmaster (") + folder + QStringLiteral(").\r\n") + why, vbCritical,
           QStringLiteral("Mixmaster Error"));
}
} // namespace

// The return is 255 when the Mixmaster path is unset or type2.lis is missing. In that case both
// counts are set to zero and the old lists stay, so readers that go by the counts see nothing.
// Every other path returns 0, including read errors, which are reported in a message box.
int frmMBook::LoadRemailerList()
{
    const SharedState &s = shared();
    const QString folder = s.Settings[SetMixmasterPath];
    const auto notFound = [this](const QString &text) {
        MsgBox(text, vbCritical, QStringLiteral("File Not Found"));
        MixNameCount = 0;
        MixChoiceCount = 0;
        return 255;
    };
    if (folder.isEmpty())
        return notFound(QStringLiteral("You must specify the path to Mixmaster in Global Settings."));
    // The list file is looked up through findNoCase in the Mixmaster folder.
    const QString listPath = findNoCase(folder, QStringLiteral("type2.lis"));
    if (!QFileInfo(listPath).isFile())
        return notFound(QStringLiteral("Mixmaster file ") + folder + QStringLiteral("/type2.lis was not found."));

    // All old data is dropped before reading, so a failed read leaves empty lists.
    StatsUpdated.clear();
    MixNames.clear();
    MixChoices.clear();
    MixNameCount = 0;
    MixChoiceCount = 0;
    QString why;
    const std::optional<QStringList> lines = readTextLines(listPath, &why);
    if (!lines) {
        mixmasterError(folder, why);
        return 0;
    }
    const QList<Type2Remailer> remailers = parseType2List(*lines);
    const QString statsPath = findNoCase(s.ProgramDir, QStringLiteral("remailer.txt"));
    std::optional<QStringList> stats;
    // Statistics are read only when some remailers were parsed and remailer.txt exists in the
    // program folder. A failed statistics read is reported, and the list is still built without
    // statistics.
    if (!remailers.isEmpty() && QFileInfo::exists(statsPath)) {
        stats = readTextLines(statsPath, &why);
        if (!stats)
            mixmasterError(folder, why);
    }
    const MixRemailerList list = mixRemailerList(remailers, stats ? &*stats : nullptr);
    // An error from building the list is reported, but its names and choices are still taken.
    if (!list.error.isEmpty())
        mixmasterError(folder, list.error);
    MixNames = list.names;
    MixNameCount = static_cast<int>(MixNames.size());
    MixChoices = list.choices;
    MixChoiceCount = static_cast<int>(MixChoices.size());
    StatsUpdated = list.statsUpdated;
    return 0;
}

void frmMBook::FillChainOptions()
{
    const Hourglass busy;
    const bool mix = mixModeOn();
    // AUTO always comes first, followed by the current mode's choices cut to their counts. In
    // type-1 mode each remailer name is first passed through typeOneChoice.
    QStringList choices{QStringLiteral("AUTO")};
    if (mix)
        choices += MixChoices.mid(0, MixChoiceCount);
    else
        for (const QString &line : RemailerNames.mid(0, RemailerNameCount))
            choices.append(typeOneChoice(line));
    {
        // The list is refilled with signals blocked, so clearing it starts no handler.
        const QSignalBlocker quiet(cboRemailer);
        cboRemailer->clear();
        cboRemailer->addItems(choices);
    }
    resetHopFields();
    showModeFields(mix);
    UpdateTabMarkers();
}

} // namespace morvel
