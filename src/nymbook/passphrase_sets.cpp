/*
 * Builds the passphrase-set text of a book's active reply blocks from their Encrypt-Key values,
 * and merges a new set with the current and prior set texts. A set starts with a "---block" or
 * "---prior" line, holds one passphrase per CR LF line and, with a header, ends with
 * "---endblock". mergePriorSets asks about each existing set, keeps or drops it, and renames kept
 * sets to prior ones.
 */
#include "passphrase_sets.h"

#include "clock.h"
#include "date_forms.h"
#include "dialogs.h"
#include "vb_number.h"

namespace morvel {

namespace {
const QString CrLf = QStringLiteral("\r\n");
const QString BlockMark = QStringLiteral("---block");
const QString PriorMark = QStringLiteral("---prior");
const QString EndMark = QStringLiteral("---endblock");

// The text from its first CR LF on (whole when there is none).
QString withoutHeader(const QString &set)
{
    const qsizetype at = set.indexOf(CrLf);
    // The header line goes but its CR LF stays, so sets compare by passphrases alone.
    return at < 0 ? set : set.mid(at);
}

// The next set's start at or after from: a "---block", else a "---prior".
qsizetype nextSet(const QString &s, qsizetype from)
{
    const qsizetype block = s.indexOf(BlockMark, from, Qt::CaseInsensitive);
    return block >= 0 ? block : s.indexOf(PriorMark, from, Qt::CaseInsensitive);
}
} // namespace

QString PassphraseSet::statusText() const
{
    return QStringLiteral("%1 passphrases in %2 reply blocks").arg(passphrases).arg(activeBlocks);
}

QString passphraseSetHeader(const QString &account, const QString &bookPath)
{
    // With neither slash kind, slash is -1 and the whole path is used.
    const qsizetype slash = std::max(bookPath.lastIndexOf(QLatin1Char('/')), bookPath.lastIndexOf(QLatin1Char('\\')));
    const QDateTime at = now();
    return QStringLiteral("---block = ") + account.trimmed() + QStringLiteral(" (") + bookPath.mid(slash + 1) +
           QStringLiteral(") ") + mediumDate(at.date()) + QLatin1Char(' ') + shortTime(at.time());
}

PassphraseSet buildPassphraseSet(const BlockFieldTable &fields, const BlockChainTable &chains, bool withHeader,
                                 const QString &header)
{
    PassphraseSet out;
    for (int b = 1; b <= NymBlockCount; ++b) {
        // An active block without any Encrypt-Key still counts in activeBlocks.
        if (vbVal(fields[b][0]) != 1)
            continue;
        ++out.activeBlocks;
        int last = -1;
        // last ends before the first empty entry; -1 when entry 0 is empty.
        while (last + 1 < NymChainLength && !chains[b][last + 1].isEmpty())
            ++last;
        QString p;
        // Entries are read from the last hop back to entry 0, so passphrases appear in reverse
        // chain order; the option matches in any letter case.
        for (int k = last; k >= 0; --k) {
            const QString &line = chains[b][k];
            const qsizetype at = line.indexOf(EncryptKeyOption, 0, Qt::CaseInsensitive);
            if (at < 0)
                continue;
            ++out.passphrases;
            const qsizetype from = at + EncryptKeyOption.size();
            const qsizetype end = line.indexOf(OptionSeparator, from);
            p += line.mid(from, end < 0 ? -1 : end - from) + CrLf;
        }
        if (p.isEmpty())
            continue;
        // Two blocks with keys k1 and k2 give header, k1, ---block, k2, ---endblock, each ending
        // in CR LF; without a header, blocks are parted by an empty line.
        if (withHeader)
            out.text += (out.text.isEmpty() ? header : BlockMark) + CrLf + p;
        else
            out.text += p + CrLf;
    }
    if (withHeader && !out.text.isEmpty())
        out.text += EndMark + CrLf;
    return out;
}

std::optional<MergedSets> mergePriorSets(const QString &current, const QString &prior, const QString &newSet,
                                         const PriorSetQuestions &ask)
{
    QString kept;
    const QString columns[2] = {current, prior};
    for (int c = 0; c < 2; ++c) {
        const QString &s = columns[c];
        // A current text equal to the new set apart from its header is skipped unasked, and none
        // of its sets are kept.
        if (c == 0 && withoutHeader(newSet) == withoutHeader(s))
            continue;
        qsizetype p = nextSet(s, 0);
        while (p >= 0) {
            qsizetype lineEnd = s.indexOf(CrLf, p);
            const QString header = s.mid(p, lineEnd < 0 ? -1 : lineEnd - p);
            const int answer = ask.removeSet(header);
            // Cancel on any question ends the merge with nullopt; vbNo keeps the set, any other
            // answer drops it.
            if (answer == vbCancel)
                return std::nullopt;
            qsizetype e = s.indexOf(EndMark + CrLf, p, Qt::CaseInsensitive);
            if (e < 0) {
                if (ask.endNotFound() == vbCancel)
                    return std::nullopt;
                e = s.size();
            }
            if (answer == vbNo)
                kept += s.mid(p, e - p) + EndMark + CrLf + CrLf;
            // Searching on from the end marker works because "---endblock" does not contain
            // "---block".
            p = nextSet(s, e);
        }
    }
    // Every block marker of a kept set reads "---prior" (same length).
    qsizetype at = 0;
    while ((at = kept.indexOf(BlockMark, at, Qt::CaseInsensitive)) >= 0) {
        kept.replace(at, BlockMark.size(), PriorMark);
        at += PriorMark.size();
    }
    // newSet comes first, the kept sets second.
    return MergedSets{newSet, kept};
}

} // namespace morvel
