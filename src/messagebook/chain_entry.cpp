// Chain lines of the chain editor.
#include "chain_entry.h"

#include "shared_state.h"

namespace morvel {

QString chainRemailerField(const QString &remailer, bool mix)
{
    // Mix: the text plus 35 blanks, cut to 38, so "ab" stays at 37 characters and longer names
    // become exactly 38. Type-1: always exactly 41, so "remailer1" gets 32 blanks.
    return mix ? (remailer + QString(35, u' ')).left(38) : (remailer + QString(41, u' ')).left(41);
}

QString chainOption(const QString &name, const QString &value, bool *routingMarker)
{
    const QString lower = name.toLower();
    for (const QString &marker : {QStringLiteral("Remix-To"), QStringLiteral("Encrypt-To"), QStringLiteral("Remail-To")})
        if (lower.left(marker.size()) == marker.toLower()) {
            if (routingMarker)
                *routingMarker = true;
            return OptionSeparator + marker;
        }
    if (routingMarker)
        *routingMarker = false;
    if (name.isEmpty() || value.isEmpty())
        return {};
    return OptionSeparator + name + u' ' + value;
}

QString buildChainEntry(HopFields &fields, bool mix)
{
    QString entry = chainRemailerField(fields.remailer, mix);
    for (int slot = 0; slot < 2; ++slot) {
        bool marker = false;
        entry += chainOption(fields.optionName[slot], fields.optionValue[slot], &marker);
        if (marker)
            fields.optionValue[slot].clear();
    }
    return entry;
}

void splitChainEntry(const QString &entry, HopFields &fields)
{
    // Text after a third separator is dropped, because only slots 1 and 2 are read.
    const QStringList parts = entry.split(OptionSeparator);
    fields.remailer = parts.at(0);
    for (int slot = 0; slot < 2; ++slot) {
        const QString option = parts.value(slot + 1);
        // Name and value meet at the first ": "; a name typed without its
        // colon comes back whole, with the colon added and no value.
        const qsizetype value = option.indexOf(QStringLiteral(": "));
        // The colon is always appended. "Latent-Time: +2:00" gives the name "Latent-Time:" and the
        // value "+2:00". "Remix-To" has no ": ", so left(-1) keeps it whole as "Remix-To:" and the
        // value is empty.
        if (!option.isEmpty())
            fields.optionName[slot] = option.left(value) + u':';
        else if (fields.optionName[slot].contains(QStringLiteral("-to"), Qt::CaseInsensitive))
            fields.optionName[slot].clear();
        fields.optionValue[slot] = value < 0 ? QString() : option.mid(value + 2);
    }
}

} // namespace morvel
