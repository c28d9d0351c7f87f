// The AUTO candidate filter and draw.
#include "auto_hops.h"

#include "shared_state.h"
#include "vb_number.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <cmath>

namespace morvel {

namespace {

// The characters at positions from down to from - length + 1, counted from
// the end of the entry (1 is its last character); a short entry gives what
// it has of them.
QString tailField(const QString &entry, qsizetype from, qsizetype length)
{
    // For a 20-character entry with from 17 and length 5, start is 3, giving indices 3 to 7; when
    // from is larger than the entry, start goes below 0 and fewer characters come back.
    const qsizetype start = entry.size() - from;
    const qsizetype first = std::max<qsizetype>(start, 0);
    const qsizetype end = std::max<qsizetype>(start + length, 0);
    return end > first ? entry.mid(first, end - first) : QString();
}

QChar tailLetter(const QString &entry, qsizetype position)
{
    // Position 1 is the last character; a position beyond the start of the entry reads as a blank.
    return position <= entry.size() ? entry.at(entry.size() - position) : QChar(u' ');
}

// The known-list columns of each mode, counted from the end of an entry.
struct Columns {
    qsizetype latency, uptime, middleman;
};
constexpr Columns TypeOneColumns{17, 11, 7};
constexpr Columns MixColumns{12, 6, 2};

// "HH:MM" as a number that keeps the order of latencies (1:30 is 1.30);
// a malformed field counts as 99:98.
double latencyValue(QString field)
{
    // "01:30" becomes "01.30", read as 1.3; a field shorter than five characters or without a
    // colon at index 2 reads as 99.98 and so exceeds most limits.
    if (field.size() < 5 || field.at(2) != u':')
        field = QStringLiteral("99:98");
    field[2] = u'.';
    return vbVal(field);
}

double maximumLatency(QString text)
{
    // Only the first colon becomes a point, so "2:30" is read as 2.30 and "45" as 45.
    const qsizetype colon = text.indexOf(u':');
    if (colon >= 0)
        text[colon] = u'.';
    return vbVal(text);
}

QString candidateName(const QString &entry)
{
    // A name in parentheses wins: its first word, first letter upper-cased, so "alpha@x (beta
    // rest)" gives "Beta"; otherwise the text before the first blank, or the whole entry when it
    // has none.
    const qsizetype open = entry.indexOf(u'(');
    if (open >= 0) {
        const qsizetype close = entry.indexOf(u')', open + 1);
        const QString inside = entry.mid(open + 1, close < 0 ? -1 : close - open - 1);
        const QString name = inside.left(inside.indexOf(u' ')).trimmed();
        if (!name.isEmpty())
            return name.at(0).toUpper() + name.mid(1);
    }
    return entry.left(entry.indexOf(u' '));
}

QString firstWord(const QString &text)
{
    return text.left(text.indexOf(u' '));
}

} // namespace

AutoCriteria AutoCriteria::fromOptions(const std::array<QString, 7> &o)
{
    return {o[0], o[1], o[2], o[3], o[4], o[5], o[6]};
}

UnitRandom systemUnitRandom()
{
    return [] { return QRandomGenerator::system()->generateDouble(); };
}

bool cutsAtCutmarks(const QString &entry)
{
    return tailLetter(entry, 5) == u'C';
}

bool inRemailerList(const QString &list, const QString &entry)
{
    // The lists are kept with CR LF; a bare line feed or CR ends a line too.
    for (const QString &line : list.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")))) {
        if (line.isEmpty())
            continue;
        // A line with @ must appear somewhere in the entry; any other line must appear in
        // parentheses, so "beta" matches "(beta)" but not "(betamax)".
        const QString wanted = line.contains(u'@') ? line : u'(' + line + u')';
        if (entry.contains(wanted, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

QStringList autoCandidates(const QStringList &known, bool mix, const AutoCriteria &c)
{
    const Columns col = mix ? MixColumns : TypeOneColumns;
    const int listMode = static_cast<int>(vbValInt(c.listMode));
    QStringList candidates;
    for (qsizetype k = 0; k < known.size(); ++k) {
        const QString &e = known.at(k);
        // The first entry of a Mixmaster list is never a candidate.
        bool rejected = mix && k == 0;
        int mode = 0;
        // A listed remailer takes the list mode: modes 1 and 3 skip the uptime test, modes 2 and 3
        // skip the latency test. Mode 4 rejects every remailer not on the list.
        if (!c.specialList.isEmpty() && listMode != 0 && !rejected) {
            const bool listed = inRemailerList(c.specialList, e);
            if (listMode == 4 && !listed)
                rejected = true;
            mode = listed ? listMode : 0;
        }
        if (mode != 1 && mode != 3 && !rejected && !c.minUptime.trimmed().isEmpty())
            rejected = vbVal(c.minUptime) > vbVal(tailField(e, col.uptime, 3));
        if (mode != 2 && mode != 3 && !rejected && !c.maxLatency.trimmed().isEmpty())
            rejected = maximumLatency(c.maxLatency) < latencyValue(tailField(e, col.latency, 5));
        if (!c.neverList.isEmpty() && !rejected)
            rejected = inRemailerList(c.neverList, e);
        // A rejected entry stays as an empty string, so candidates keeps the same indices as
        // known; drawAutoHops relies on this to find each candidate's entry.
        candidates.append(rejected ? QString() : candidateName(e));
    }
    return candidates;
}

QString autoListText(const QStringList &candidates)
{
    QString text;
    for (const QString &name : candidates)
        if (!name.isEmpty())
            text += name + QStringLiteral("\r\n");
    return text;
}

AutoDraw drawAutoHops(const QStringList &chain, const QStringList &known, const QStringList &candidates, bool mix,
                      const AutoCriteria &c, const UnitRandom &random)
{
    // With no minimum distance given, 2 is used; a value given is rounded to the nearest integer.
    const int distance =
        c.minDistance.trimmed().isEmpty() ? 2 : static_cast<int>(std::nearbyint(vbVal(c.minDistance)));
    // The limit tests run only when obeyLimits reads as exactly 1.
    const bool limits = vbVal(c.obeyLimits) == 1;
    const Columns col = mix ? MixColumns : TypeOneColumns;
    const qsizetype last = chain.size() - 1;
    AutoDraw draw;
    draw.chain = chain;
    int autos = 0;
    for (qsizetype i = 0; i < chain.size(); ++i) {
        const QString &hop = chain.at(i);
        if (!hop.startsWith(QStringLiteral("auto"), Qt::CaseInsensitive))
            continue;
        ++autos;
        QStringList pool;
        for (qsizetype k = 0; k < candidates.size() && k < known.size(); ++k) {
            const QString &name = candidates.at(k);
            if (name.isEmpty())
                continue;
            const QString &e = known.at(k);
            if (limits) {
                // The last hop may not be a remailer whose middleman column holds 'D'.
                if (i == last && tailLetter(e, col.middleman) == u'D')
                    continue;
                if (!mix && tailLetter(e, 6) != u'L' && hop.contains(QStringLiteral("Latent-Time"), Qt::CaseInsensitive))
                    continue;
                if (!mix && !cutsAtCutmarks(e) && hop.contains(QStringLiteral("Cutmarks"), Qt::CaseInsensitive))
                    continue;
            }
            bool near = false;
            // A name is left out when it is the first word of any hop within distance on either
            // side, compared with the chain as drawn so far; with distance 2, hop 3 checks hops 1
            // to 5. A distance of 0 turns the test off.
            for (qsizetype j = std::max<qsizetype>(0, i - distance); distance > 0 && j <= std::min(last, i + distance) && !near; ++j)
                near = firstWord(draw.chain.at(j)) == name;
            if (!near)
                pool.append(name);
        }
        // One empty pool fails the whole draw: the chain comes back empty and failedAuto counts
        // auto hops from 1 up to the one that failed.
        if (pool.isEmpty()) {
            draw.result = AutoDraw::Result::Failed;
            draw.chain.clear();
            draw.failedAuto = autos;
            return draw;
        }
        const qsizetype options = hop.indexOf(OptionSeparator);
        // The draw scales a value in [0, 1) by the pool size, and the clamp keeps the index in
        // range even when the value is 1 or more.
        const qsizetype r = std::clamp<qsizetype>(static_cast<qsizetype>(random() * static_cast<double>(pool.size())),
                                                  0, pool.size() - 1);
        // Options after the hop's OptionSeparator stay on the drawn name.
        draw.chain[i] = pool.at(r) + (options < 0 ? QString() : hop.mid(options));
        draw.result = AutoDraw::Result::Drawn;
    }
    // A result still NoAuto after the loop means no hop was auto, and the chain comes back empty.
    if (draw.result == AutoDraw::Result::NoAuto)
        draw.chain.clear();
    return draw;
}

} // namespace morvel
