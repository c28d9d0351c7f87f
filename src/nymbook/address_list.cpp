/*
 * Converts between the address box text and the fixed table, whose entries end at AddressListEnd.
 * Splitting writes that mark after the stored entries, and joining stops at it.
 */
#include "address_list.h"

#include "shared_state.h"

namespace morvel {

AddressSplit splitAddressText(const QString &text)
{
    AddressSplit out;
    const qsizetype n = text.size();
    qsizetype p = 0;
    int i = 0;
    while (p < n && i < MaxAddresses) {
        qsizetype q = p;
        while (q < n && text[q] != QLatin1Char('\n') && text[q] != QLatin1Char('\r'))
            ++q;
        out.list[i++] = text.mid(p, q - p);
        // CR LF is one break. "a\r\r" gives "a" and an empty entry.
        if (q < n && text[q] == QLatin1Char('\r') && q + 1 < n && text[q + 1] == QLatin1Char('\n'))
            q += 2;
        else if (q < n)
            q += 1;
        p = q;
    }
    // Lines were lost only when text is left after the last kept one.
    out.dropped = p < n;
    out.count = i;
    // With 1001 slots and at most 1000 entries, index i stays in range.
    out.list[i] = AddressListEnd;
    return out;
}

QString addressListText(const std::array<QString, 1001> &list)
{
    QString text;
    for (const QString &entry : list) {
        if (entry == AddressListEnd)
            break;
        text += entry;
        text += QLatin1Char('\n');
    }
    return text;
}

} // namespace morvel
