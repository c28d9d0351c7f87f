/*
 * Splits a profile's server field into host and port. A bracketed host may carry ":port"; text
 * with exactly one colon is host:port; any other text is taken whole as the host, so a bare IPv6
 * address keeps defaultPort. valid is set only at the last step, so every early return yields
 * valid false.
 */
#include "server_address.h"

namespace morvel {

ServerAddress parseServerField(const QString &field, quint16 defaultPort)
{
    ServerAddress a;
    a.port = defaultPort;
    const QString s = field.trimmed();
    if (s.isEmpty())
        return a;
    QString portText;
    if (s.startsWith(u'[')) {
        const qsizetype close = s.indexOf(u']');
        if (close < 0)
            return a;
        a.host = s.mid(1, close - 1);
        const QString rest = s.mid(close + 1);
        if (!rest.isEmpty()) {
            if (!rest.startsWith(u':'))
                return a;
            portText = rest.mid(1);
        }
    } else if (s.count(u':') == 1) {
        // "mail:587" gives host "mail" and port text "587".
        a.host = s.section(u':', 0, 0);
        portText = s.section(u':', 1);
    } else {
        a.host = s;
    }
    if (!portText.isEmpty()) {
        bool ok = false;
        const uint port = portText.toUInt(&ok);
        // Port text such as "0", "70000" or "x" makes the field invalid; it does not fall back to
        // defaultPort.
        if (!ok || port == 0 || port > 65535)
            return a;
        a.port = static_cast<quint16>(port);
    }
    a.valid = !a.host.isEmpty() && !a.host.contains(u' ');
    return a;
}

} // namespace morvel
