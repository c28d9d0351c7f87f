// AUTO hops of a remailer chain: which known remailers qualify under the
// user's AUTO criteria, and the draw of one remailer for each AUTO entry.
// The random source is handed in, so a draw can be repeated.
#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <functional>

namespace morvel {

// The AUTO criteria of the book options, as the user wrote them.
struct AutoCriteria {
    QString minUptime = {};   // per cent; blank: no uptime test
    QString maxLatency = {};  // "HH:MM"; blank: no latency test
    QString minDistance = {}; // blank: 2
    QString obeyLimits = {};  // "1": the middleman, Latent-Time and Cutmarks letters count
    QString listMode = {};    // 0 no effect, 1 ignore uptime, 2 ignore latency, 3 both, 4 only these
    QString neverList = {};   // one remailer a line
    QString specialList = {}; // the list that listMode applies to

    static AutoCriteria fromOptions(const std::array<QString, 7> &autoOpts);
};

// A number drawn uniformly from [0, 1).
using UnitRandom = std::function<double()>;
// The operating system's random source.
UnitRandom systemUnitRandom();

// True when a type-1 known-list entry (a remailer.txt line) shows the
// option letter "C": the remailer cuts its message at a Cutmarks line.
bool cutsAtCutmarks(const QString &entry);

// True when one line of a remailer list names the known entry: a line with
// "@" anywhere in it, one without "@" between parentheses; case is ignored.
bool inRemailerList(const QString &list, const QString &entry);

// For each known entry, the name it is drawn under, or "" when the
// criteria reject it. Mix-mode entry 0 is the reserved RANDOM entry.
QStringList autoCandidates(const QStringList &known, bool mix, const AutoCriteria &criteria);

// The candidate names, each followed by CR LF, for the list-only mode.
QString autoListText(const QStringList &candidates);

struct AutoDraw {
    enum class Result { NoAuto, Drawn, Failed };
    Result result = Result::NoAuto;
    QStringList chain; // the chain with its AUTO entries replaced (Drawn only)
    int failedAuto = 0; // 1-based number of the AUTO entry that found no remailer
};

// Draws a remailer for each chain entry that begins with "auto" (any case),
// keeping the entry's options; a remailer is never drawn again within the
// minimum distance of a place that holds it.
AutoDraw drawAutoHops(const QStringList &chain, const QStringList &known, const QStringList &candidates, bool mix,
                      const AutoCriteria &criteria, const UnitRandom &random);

} // namespace morvel
