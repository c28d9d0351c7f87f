// Readers of type2.lis and of the Mixmaster statistics of remailer.txt.
#include "mix_remailer_list.h"

namespace morvel {

namespace {

constexpr qsizetype MaxNames = 100;   // RANDOM and 99 remailers
// Caps the choices at 101; once that many are held, the addChoice lambda refuses the next one and
// sets the error text.
constexpr qsizetype MaxChoices = 101;

QString capitalised(const QString &name)
{
    return name.isEmpty() ? name : name.at(0).toUpper() + name.mid(1);
}

// Always returns exactly 11 characters: "Abc" gets 8 blanks, and a 14-letter name is cut to its
// first 11.
QString padded11(const QString &name)
{
    return (name + QString(11, u' ')).left(11);
}

// Always three characters, so it lines up with the three blanks given to RANDOM: "MN" gives " DP",
// "N" gives "  P", and "" gives three blanks.
QString flagsOf(const QString &capabilities)
{
    return QString(capabilities.contains(u'M') ? QStringLiteral(" D") : QStringLiteral("  ")) +
           (capabilities.contains(u'N') ? u'P' : u' ');
}

QString dropLeadingBlanks(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == u' ')
        ++i;
    return text.mid(i);
}

QString upToBlank(const QString &text)
{
    // indexOf gives -1 when there is no blank, and left(-1) keeps the whole text, so a one-word
    // line comes back unchanged.
    return text.left(text.indexOf(u' '));
}

// The short name of a name entry: the text between "(" and the next ")".
QString shortName(const QString &entry, bool wholeWithoutParenthesis)
{
    const qsizetype open = entry.indexOf(u'(');
    // RANDOM has no parenthesis: it is left out of statistics matching (false) but kept as its own
    // choice (true).
    if (open < 0)
        return wholeWithoutParenthesis ? entry : QString();
    const qsizetype close = entry.indexOf(u')', open + 1);
    // Without a closing parenthesis, the short name runs to the end of the entry.
    return entry.mid(open + 1, close < 0 ? -1 : close - open - 1);
}

} // namespace

QList<Type2Remailer> parseType2List(const QStringList &lines)
{
    QList<Type2Remailer> remailers;
    for (const QString &raw : lines) {
        // Stops at 99 remailers, so the name list with RANDOM in front holds at most MaxNames
        // entries.
        if (remailers.size() >= MaxNames - 1)
            break;
        QString line = dropLeadingBlanks(raw);
        while (line.endsWith(u' '))
            line.chop(1); // a word with trailing blanks is still one word
        const QString first = upToBlank(line);
        // upToBlank returns the whole line when it has no blank, so an empty or one-word line is
        // skipped here.
        if (first.isEmpty() || line == first)
            continue;
        Type2Remailer r;
        r.name = first;
        r.address = upToBlank(line.mid(first.size() + 1));
        qsizetype blank = -1;
        // Each single blank is counted, so in "a b c d MN" the fourth blank is at index 7 and the
        // capabilities are "MN". Runs of blanks count blank by blank, and dropLeadingBlanks skips
        // the rest.
        for (int n = 0; n < 4; ++n) {
            blank = line.indexOf(u' ', blank + 1);
            if (blank < 0)
                break;
        }
        // A line with fewer than four blanks keeps its capabilities empty.
        if (blank >= 0)
            r.capabilities = upToBlank(dropLeadingBlanks(line.mid(blank + 1)));
        remailers.append(r);
    }
    return remailers;
}

MixRemailerList mixRemailerList(const QList<Type2Remailer> &remailers, const QStringList *statsFile)
{
    MixRemailerList list;
    if (remailers.isEmpty())
        return list;
    // flags is filled in step with names, so flags.at(k) always belongs to names.at(k); index 0 is
    // RANDOM.
    QStringList flags{QString(3, u' ')};
    list.names.append(QStringLiteral("RANDOM"));
    for (const Type2Remailer &r : remailers) {
        list.names.append(r.address + QStringLiteral(" (") + capitalised(r.name) + u')');
        flags.append(flagsOf(r.capabilities));
    }
    // Without statistics, choices stays empty and statsUpdated and error stay unset.
    if (!statsFile)
        return list;

    const auto addChoice = [&list](const QString &choice) {
        // Returning false makes the caller give back the list as it stands, with the choices
        // gathered so far and the error set.
        if (list.choices.size() >= MaxChoices) {
            list.error = QStringLiteral("Subscript out of range");
            return false;
        }
        list.choices.append(choice);
        return true;
    };
    bool statistics = false;
    for (const QString &line : *statsFile) {
        // Only lines before the "---Mixmaster" line are searched for the update stamp; mid(11)
        // skips the 11 characters of "---Updated ".
        if (!statistics) {
            if (line.startsWith(QStringLiteral("---Updated ")))
                list.statsUpdated = line.mid(11);
            statistics = line == u"---Mixmaster";
            continue;
        }
        if (line.isEmpty())
            continue;
        // The key is the line's first word cut to 11 characters, and the statistics are everything
        // from column 10 on. For a line starting "alpha", the key "alpha" matches "x@y (Alpha)"
        // whatever its case.
        const QString key = upToBlank(line).left(11);
        const QString stats = line.mid(10);
        for (qsizetype k = 0; k < list.names.size(); ++k) {
            const QString name = shortName(list.names.at(k), false);
            if (name.isEmpty() || name.compare(key, Qt::CaseInsensitive) != 0)
                continue;
            if (!addChoice(padded11(name) + stats + flags.at(k)))
                return list;
            // The first matching name takes the statistics, and break stops the search. A remailer
            // listed twice gets a second choice and a second set of statistics.
            list.names[k] += u' ' + stats + flags.at(k);
            break;
        }
    }
    // This second pass adds, in name order, RANDOM and every remailer that no statistics line
    // matched; a name is skipped when the first word of some choice equals it.
    for (qsizetype k = 0; k < list.names.size(); ++k) {
        const QString name = shortName(list.names.at(k), true);
        bool offered = false;
        for (const QString &choice : std::as_const(list.choices))
            offered = offered || upToBlank(choice).compare(name, Qt::CaseInsensitive) == 0;
        if (!offered && !addChoice(padded11(name) + flags.at(k)))
            return list;
    }
    return list;
}

QString typeOneChoice(const QString &line)
{
    const qsizetype open = line.indexOf(u'(');
    if (open < 0)
        return line;
    const qsizetype close = line.indexOf(u')', open + 1);
    const QString name = line.mid(open + 1, close < 0 ? -1 : close - open - 1);
    // "a (abc) rest" gives "Abc" + " " + " rest", so two blanks. Without ")" the result is the
    // name and one blank.
    return capitalised(name) + u' ' + (close < 0 ? QString() : line.mid(close + 1));
}

} // namespace morvel
