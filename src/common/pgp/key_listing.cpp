// Reading PGP's key ring listing and the key picker's text rules.
#include "key_listing.h"

#include <QFileInfo>

namespace morvel {

namespace {
// The o-umlaut of the German tag as the Windows code page reads it, and the
// DOS code page's o-umlaut (byte 148) as it reads as Windows-1252 or Latin-1.
bool isGermanTagLetter(QChar c)
{
    return c == QChar(0x00F6) || c == QChar(0x201D) || c == QChar(0x0094);
}

// Drops the text up to the first blank, then the blanks that follow.
QString dropWord(const QString &text)
{
    const qsizetype blank = text.indexOf(u' ');
    if (blank < 0)
        return {};
    qsizetype i = blank;
    while (i < text.size() && text.at(i) == u' ')
        ++i;
    return text.mid(i);
}
} // namespace

bool isKeyLine(const QString &line)
{
    const QString head = line.left(3).toLower();
    if (head == u"pub" || head == u"sec" || head == u"prv")
        return true;
    return head.size() == 3 && isGermanTagLetter(head.at(0)) && head.mid(1) == u"ff";
}

QString quotedRingName(const QString &line)
{
    const qsizetype quote = line.indexOf(u'\'');
    if (quote <= 0 || quote == line.size() - 1)
        return {};
    const qsizetype end = line.indexOf(u'\'', quote + 1);
    return end < 0 ? line.mid(quote + 1) : line.mid(quote + 1, end - quote - 1);
}

KeyListing parseKeyListing(const QStringList &lines)
{
    KeyListing listing;
    for (const QString &line : lines) {
        if (listing.keyLines.size() >= kMaxKeyLines)
            break;
        if (listing.ringName.isEmpty())
            listing.ringName = quotedRingName(line);
        if (isKeyLine(line))
            listing.keyLines.append(line);
    }
    return listing;
}

QString settledRingName(const QString &parsedName, int keyCount)
{
    QString name = parsedName;
    if (name.isEmpty())
        name = NoAutoRing;
    else if (!QFileInfo::exists(name))
        name.clear();
    if (keyCount == 0)
        name = NoAutoRing;
    return name;
}

int userIdColumn(const QString &firstLine)
{
    QString rest = firstLine;
    for (int i = 0; i < 3; ++i)
        rest = dropWord(rest);
    return static_cast<int>(firstLine.size() - rest.size());
}

QString keyIdOfLine(const QString &line)
{
    const qsizetype slash = line.indexOf(u'/');
    if (slash < 0)
        return {};
    const qsizetype blank = line.indexOf(u' ', slash + 1);
    return blank < 0 ? line.mid(slash + 1) : line.mid(slash + 1, blank - slash - 1);
}

QString pickTextFor(const QStringList &selectedLines, int column)
{
    QString ids;
    QString uids;
    for (const QString &line : selectedLines) {
        if (line.contains(u'/'))
            ids += QStringLiteral("0x") + keyIdOfLine(line) + u' ';
        uids += u'"' + line.mid(column) + QStringLiteral("\" ");
    }
    if (ids.isEmpty())
        return uids.trimmed();
    return (ids + QStringLiteral("  ") + uids).trimmed();
}

QString keysLabel(const QString &ringName, int count)
{
    const QString ring = ringName == NoAutoRing ? QStringLiteral("???") : ringName;
    return QStringLiteral("Keyring: ") + ring + QStringLiteral("  ") + u' ' + QString::number(count) +
           QStringLiteral(" keys found.");
}

QString ringFromKeysLabel(const QString &label)
{
    static const QString marker = QStringLiteral("Keyring: ");
    const qsizetype at = label.indexOf(marker);
    if (at < 0)
        return {};
    QString ring = label.mid(at + marker.size());
    const qsizetype blanks = ring.indexOf(QStringLiteral("   "));
    if (blanks >= 0)
        ring = ring.left(blanks);
    return ring == u"???" ? QString() : ring;
}

QString pickDefaultKey(const QString &defaultKey)
{
    const qsizetype open = defaultKey.indexOf(u'<');
    if (open < 0)
        return defaultKey;
    const qsizetype close = defaultKey.indexOf(u'>', open + 1);
    return close < 0 ? defaultKey.mid(open + 1) : defaultKey.mid(open + 1, close - open - 1);
}

QString textBeforeThreeBlanks(const QString &text)
{
    const qsizetype at = text.indexOf(QStringLiteral("   "));
    return at < 0 ? text : text.left(at);
}

QString firstWord(const QString &text)
{
    const qsizetype at = text.indexOf(u' ');
    return at < 0 ? text : text.left(at);
}

bool joinsHistory(const QStringList &history, const QString &text)
{
    if (history.size() >= 40 || text.isEmpty())
        return false;
    const QString word = firstWord(text);
    for (const QString &entry : history)
        if (entry.contains(word, Qt::CaseSensitive))
            return false;
    return true;
}

ListingUse listingUseOnShow(const QString &ringName, int keyLineCount,
                            const std::optional<QDateTime> &ringModified, const QDateTime &keyListDate)
{
    if (ringName == NoAutoRing)
        return ListingUse::Stored;
    if (ringName.isEmpty() || keyLineCount <= 0)
        return ListingUse::ReadDefaultRing;
    // The stored date keeps whole seconds, as the user data file does.
    if (ringModified && keyListDate.isValid() &&
        ringModified->toSecsSinceEpoch() == keyListDate.toSecsSinceEpoch())
        return ListingUse::Stored;
    return ListingUse::ReadDefaultRing;
}

} // namespace morvel
