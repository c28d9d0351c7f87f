/*
 * Turns chain entries into checked hops. resolveChain takes each non-blank entry through
 * splitChainEntry, the AUTO check, the address lookup, the address check and the option check. It
 * stops at the first failure and leaves a message. remailerListLine serves both the address lookup
 * and the Cutmarks test: it matches a line by its parenthesised name, or for a hop written as an
 * address, by the address before " (".
 */
#include "chain.h"

#include "auto_hops.h"

#include <QRegularExpression>

namespace mrvbook {

namespace {

// Options are split only at five blanks followed by ";", so a lone ";" inside an option value
// stays part of that option.
const QString OptionSeparator = QStringLiteral("     ;");

QString routingMarker(const QString &option)
{
    // Case and surrounding blanks are ignored, but the canonical spelling is returned, so "
    // remix-to " becomes "Remix-To".
    for (const QString &marker : {QStringLiteral("Remix-To"), QStringLiteral("Encrypt-To"), QStringLiteral("Remail-To")})
        if (option.trimmed().compare(marker, Qt::CaseInsensitive) == 0)
            return marker;
    return {};
}

// "Name: value" with a plain header name; nothing that could end the block.
bool isOptionLine(const QString &option)
{
    // The header name may hold only letters, digits and "-", with at most one blank after the
    // colon. The value may hold no control characters, so no CR or LF can start a new header or
    // end the block early.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9-]+: ?[^\\x00-\\x1f\\x7f]*$"));
    return re.match(option).hasMatch();
}

} // namespace

Hop splitChainEntry(const QString &entry)
{
    Hop hop;
    const QStringList parts = entry.split(OptionSeparator);
    // split always returns at least one part, so parts[0] exists. Only the first blank-separated
    // word names the hop: "alpha x     ;Latent-Time: +2:00" gives name "alpha" and option
    // "Latent-Time: +2:00".
    hop.name = parts[0].trimmed().section(u' ', 0, 0);
    for (int i = 1; i < parts.size(); ++i) {
        const QString option = parts[i].trimmed();
        if (option.isEmpty())
            continue;
        const QString marker = routingMarker(option);
        // A routing marker replaces the default Anon-To instead of joining the options. If several
        // appear, the last one wins.
        if (!marker.isEmpty())
            hop.routing = marker;
        else
            hop.options << option;
    }
    return hop;
}

bool isCheckedAddress(const QString &address)
{
    // The local part may not start with "-" and holds no "@", and the domain holds none either, so
    // there is exactly one "@". The domain must start with a letter or digit.
    static const QRegularExpression re(
        QStringLiteral("^[^\\s\\x00-\\x1f\\x7f<>()\\[\\],;:\"\\\\@-][^\\s\\x00-\\x1f\\x7f<>()\\[\\],;:\"\\\\@]*"
                       "@[A-Za-z0-9][A-Za-z0-9.-]*$"));
    return re.match(address).hasMatch();
}

QString remailerListLine(const QString &hop, const QStringList &remailerList)
{
    const bool byAddress = hop.contains(u'@');
    for (const QString &line : remailerList) {
        const qsizetype open = line.indexOf(u'(');
        // A line without a "(" followed by a ")" is skipped, even when matching by address.
        const qsizetype close = open < 0 ? -1 : line.indexOf(u')', open);
        if (close < 0)
            continue;
        const qsizetype cut = line.indexOf(QStringLiteral(" ("));
        const QString key = byAddress ? (cut < 0 ? line.left(open) : line.left(cut)).trimmed()
                                      : line.mid(open + 1, close - open - 1);
        // The first matching line wins, so later lines with the same name are never seen.
        if (key.compare(hop, Qt::CaseInsensitive) == 0)
            return line;
    }
    return {};
}

QString hopAddress(const QString &hop, const QStringList &remailerList)
{
    if (hop.contains(u'@'))
        return hop;
    const QString line = remailerListLine(hop, remailerList);
    const qsizetype cut = line.indexOf(QStringLiteral(" ("));
    // When no line matched, the line is empty and so is the result, which resolveChain reports as
    // an unknown remailer.
    return (cut < 0 ? line.left(line.indexOf(u'(')) : line.left(cut)).trimmed();
}

bool hopCutsAtCutmarks(const Hop &hop, const QStringList &remailerList)
{
    const QString line = remailerListLine(hop.name, remailerList);
    // A hop that no list line names counts as not cutting.
    return !line.isEmpty() && morvel::cutsAtCutmarks(line);
}

std::optional<std::vector<Hop>> resolveChain(const QStringList &entries, const QStringList &remailerList,
                                             QString *error)
{
    std::vector<Hop> hops;
    // The hop number in each message is the count of accepted hops plus one, so skipped blank
    // entries do not shift it. The error pointer is written on every failure and must not be null.
    for (const QString &entry : entries) {
        if (entry.trimmed().isEmpty())
            continue;
        Hop hop = splitChainEntry(entry);
        if (hop.name.compare(u"AUTO", Qt::CaseInsensitive) == 0) {
            *error = QStringLiteral("An AUTO hop was left in the chain (hop %1).").arg(hops.size() + 1);
            return std::nullopt;
        }
        hop.address = hopAddress(hop.name, remailerList);
        if (hop.address.isEmpty()) {
            *error = QStringLiteral("Unknown remailer \"%1\" (hop %2).").arg(hop.name).arg(hops.size() + 1);
            return std::nullopt;
        }
        // An address written straight into the chain gets the same check as one taken from the
        // list.
        if (!isCheckedAddress(hop.address)) {
            *error = QStringLiteral("Remailer \"%1\" has an unusable address \"%2\".").arg(hop.name, hop.address);
            return std::nullopt;
        }
        for (const QString &option : hop.options)
            if (!isOptionLine(option)) {
                *error = QStringLiteral("Remailer \"%1\" has an option that is no header line: %2")
                             .arg(hop.name, option);
                return std::nullopt;
            }
        hops.push_back(hop);
    }
    return hops;
}

} // namespace mrvbook
