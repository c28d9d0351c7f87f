// Least forms of the commands around a run that are built elsewhere: the
// remailer test's chain, the AUTO hops, line splitting and the
// replay book. Each does the part a run relies on.
#include "frm_mbook.h"

#include "dialogs.h"
#include "shared_state.h"

#include <QRandomGenerator>

namespace morvel {

namespace {
// The chain name of a known remailer: the word in its parentheses, else its
// first word.
QString candidateName(const QString &known)
{
    const qsizetype open = known.indexOf(u'(');
    if (open >= 0) {
        const qsizetype close = known.indexOf(u')', open + 1);
        QString name = known.mid(open + 1, close < 0 ? -1 : close - open - 1).section(u' ', 0, 0).trimmed();
        if (!name.isEmpty())
            return name[0].toUpper() + name.mid(1);
    }
    return known.section(u' ', 0, 0);
}
} // namespace

void frmMBook::FillTestChain()
{
    for (int k = 0; k < RemailerNameCount && k < RemailerNames.size(); ++k)
        lstRemailers->insertItem(0, RemailerNames.at(k));
}

// Draws each AUTO hop at random from the known remailers, never reusing one
// within two places; the statistics criteria of the book options are not
// applied yet.
void frmMBook::ResolveAutoRemailers()
{
    SavedRemailers.clear();
    const bool mix = mixModeOn();
    const QStringList &known = mix ? MixNames : RemailerNames;
    const int knownCount = mix ? MixNameCount : RemailerNameCount;
    QStringList chain;
    for (int i = 0; i < lstRemailers->count(); ++i)
        if (!lstRemailers->item(i)->text().isEmpty() || i + 1 < lstRemailers->count())
            chain.append(lstRemailers->item(i)->text());
    SavedRemailers = chain;
    SavedRemailerCount = 0;
    int drawn = 0;
    for (int i = 0; i < chain.size(); ++i) {
        if (!chain.at(i).startsWith(QStringLiteral("auto"), Qt::CaseInsensitive))
            continue;
        QStringList pool;
        for (int k = mix ? 1 : 0; k < knownCount && k < known.size(); ++k) {
            const QString name = candidateName(known.at(k));
            bool near = false;
            for (int j = 0; j < chain.size(); ++j)
                near = near || (j != i && std::abs(j - i) <= 2 && SavedRemailers.at(j).section(u' ', 0, 0) == name);
            if (!near)
                pool.append(name);
        }
        if (pool.isEmpty()) {
            MsgBox(QStringLiteral("Unable to find a remailer for AUTO number ") + QString::number(drawn + 1) +
                       QStringLiteral("\r\rYou may need to adjust the criteria in Book|Options|Auto.\r\rOpen options now?"),
                   vbYesNo | vbCritical, QStringLiteral("Insufficient Remailers"));
            SavedRemailerCount = -1;
            SavedRemailers.clear();
            return;
        }
        const qsizetype options = chain.at(i).indexOf(OptionSeparator);
        SavedRemailers[i] = pool.at(QRandomGenerator::global()->bounded(static_cast<int>(pool.size()))) +
                            (options < 0 ? QString() : chain.at(i).mid(options));
        ++drawn;
    }
    if (drawn == 0)
        SavedRemailers.clear();
    else
        SavedRemailerCount = static_cast<int>(chain.size());
}

void frmMBook::mnuSplitLines_Click()
{
    // Splitting long lines belongs to the text tools; until they exist the
    // text goes to the worker as typed.
}

void frmMBook::PrepareReplayBook()
{
    barStat->showMessage(QStringLiteral("Making the replay book is not available yet."));
}

} // namespace morvel
