// The Mixmaster list files.
#include "mix_lists.h"

#include "file_lookup.h"
#include "rotating_save.h"
#include "stats_parse.h"
#include "stats_text.h"

#include <QList>

namespace morvel {

std::optional<QByteArray> extractPreText(const QByteArray &text)
{
    // Lowering the case keeps the length, so indexes found in the copy fit the original, whose
    // case is kept.
    const qsizetype open = text.toLower().indexOf("<pre>");
    if (open < 0)
        return text;
    // The offset of 6 skips the five characters of "<pre>" and one more, usually the line end:
    // "<PRE>\nabc</pre>" gives "abc".
    QByteArray inner = text.mid(open + 6);
    const qsizetype close = inner.toLower().indexOf("</pre>");
    if (close < 0)
        return std::nullopt;
    inner.truncate(close);
    return inner;
}

bool isValidType2List(const QByteArray &text)
{
    int lines = 0;
    // Blank lines are skipped, and each other line is collapsed to single spaces before splitting,
    // so uneven columns still give 5 or 7 fields; text of blank lines only is rejected.
    for (QByteArray line : text.split('\n')) {
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() != 5 && fields.size() != 7)
            return false;
        if (!isValidRemailerName(QString::fromLatin1(fields[0])) ||
            !isValidRemailerAddress(QString::fromLatin1(fields[1])))
            return false;
        const QByteArray &id = fields[2];
        if (id.size() != 32 || !std::all_of(id.begin(), id.end(), [](char c) { return std::isxdigit(uchar(c)); }))
            return false;
        ++lines;
    }
    return lines > 0;
}

bool isValidMixKeyRing(const QByteArray &text)
{
    static const QByteArray begin = "-----Begin Mix Key-----";
    static const QByteArray end = "-----End Mix Key-----";
    qsizetype at = text.indexOf(begin);
    if (at < 0)
        return false;
    // Each Begin must meet an End before the next Begin; "Begin End Begin" without a second End
    // fails. Stray End markers and text after the last End are not checked.
    while (at >= 0) {
        const qsizetype close = text.indexOf(end, at + begin.size());
        const qsizetype next = text.indexOf(begin, at + begin.size());
        if (close < 0 || (next >= 0 && next < close))
            return false;
        at = next;
    }
    return true;
}

Result writeMixFiles(const QString &mixFolder, const QByteArray &list, const QByteArray &ring)
{
    // Both files go in one call, so neither is replaced unless both new copies were written.
    return saveRotating({
        {findNoCase(mixFolder, Type2ListName), findNoCase(mixFolder, Type2BackupName), FixLineEnds(list) + "\r\n"},
        {findNoCase(mixFolder, MixRingName), findNoCase(mixFolder, MixRingBackupName), FixLineEnds(ring) + "\r\n"},
    });
}

} // namespace morvel
