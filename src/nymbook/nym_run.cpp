// The nym run's job file and its rules (see nym_run.h).
#include "nym_run.h"

#include "text_file.h"

namespace morvel {

namespace {
// The option letters stand after the padded name, the history (12), the
// latency (5) and the uptime (3), each behind a blank; the class letter is
// the sixth of them.
constexpr int NamePad = 10;
// 1 + 12 + 1 + 5 + 1 + 3 + 1 + 5 = 29 characters from the end of the padded name to the class
// letter.
constexpr int ClassOffset = 1 + 12 + 1 + 5 + 1 + 3 + 1 + 5;

QString chainName(const QString &entry)
{
    // The first blank-separated word of the trimmed entry, so "  alpha x" gives "alpha".
    return entry.trimmed().section(u' ', 0, 0);
}
} // namespace

QStringList nymRunJobLines(const RunJob &job)
{
    QStringList lines = runJobLines(job);
    // Indexes the twelfth line directly, so runJobLines must give at least twelve lines.
    lines[11].clear();
    return lines;
}

Result writeNymRunJob(const QString &path, const RunJob &job)
{
    CrLfWriter out;
    out.lines(nymRunJobLines(job));
    return savePrivateAtomically(path, out.bytes());
}

QString nymWorkPath(const QString &nymWorkPathOption, const QString &workPathSetting, const QString &programDir)
{
    if (!nymWorkPathOption.isEmpty())
        return nymWorkPathOption;
    if (!workPathSetting.isEmpty())
        return workPathSetting;
    return programDir;
}

QString nymTempPrefix(const QString &tag)
{
    // A shorter tag is taken whole: "AB" gives "NAB", "ABCDEFG" gives "NABCD".
    return u'N' + tag.left(4);
}

QString remixClass(const QStringList &remailerLines, const QString &name)
{
    QString found;
    // Every line is scanned with no early exit, so the last matching line decides.
    for (const QString &line : remailerLines) {
        const qsizetype open = line.indexOf(u'(');
        const qsizetype close = open < 0 ? -1 : line.indexOf(u')', open);
        if (close < 0)
            continue;
        const QString listed = line.mid(open + 1, close - open - 1);
        if (listed.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        // Names shorter than ten are padded to ten: "abc" with ")" at index 10 puts the letter at
        // 11 + 7 + 29 = 47.
        const qsizetype at = close + 1 + std::max<qsizetype>(0, NamePad - listed.size()) + ClassOffset;
        // A line too short for that place, or a blank there, gives an empty class.
        const QChar c = at < line.size() ? line.at(at) : QChar(u' ');
        found = c == u' ' ? QString() : QString(c);
    }
    return found;
}

RemixFindings checkRemix(const QStringList &chainEntries, const QStringList &remailerLines)
{
    RemixFindings f;
    auto entry = [&](int j) { return j < chainEntries.size() ? chainEntries.at(j) : QString(); };
    auto isOneOf = [](const QString &c, const char *letters) {
        return !c.isEmpty() && QByteArray(letters).contains(c.at(0).toLatin1());
    };
    // Entry 0, the nym-server hop, is not checked; j stops at 48 so j + 1 stays within the 50
    // entries.
    for (int j = 1; j <= 48 && !entry(j).isEmpty(); ++j) {
        const QString a = remixClass(remailerLines, chainName(entry(j)));
        if (entry(j).contains(QStringLiteral("remix-to"), Qt::CaseInsensitive) && a != u"X")
            f.remixToWithoutX.append(chainName(entry(j)));
        // The last hop needs class M, R or X; a hop followed by another needs R or X, its
        // successor M, R or X. So R then M passes, M then M fails, and a missing class fails.
        if (entry(j + 1).isEmpty()) {
            if (!isOneOf(a, "MRX"))
                f.compliant = false;
            break;
        }
        const QString b = remixClass(remailerLines, chainName(entry(j + 1)));
        if (a.isEmpty() || b.isEmpty())
            f.compliant = false;
        else if (!isOneOf(a, "RX") || !isOneOf(b, "MRX"))
            f.compliant = false;
    }
    // compliant only ever turns false, and failures do not stop the loop, so every Remix-To hop is
    // still listed.
    return f;
}

} // namespace morvel
