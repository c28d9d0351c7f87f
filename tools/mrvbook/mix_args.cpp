/*
 * Builds the mixmaster argument list from a chain and splits the packet file mixmaster writes into
 * one mail per packet. Hop names are checked against a fixed pattern before they reach the
 * argument vector.
 */
#include "mix_args.h"

#include <QRegularExpression>

namespace mrvbook {

std::optional<QStringList> mixmasterArgs(const MixRequest &request, QString *error)
{
    // A letter, digit, "_", "." or "@" first, then those or "-", so no name can start like an
    // option.
    static const QRegularExpression name(QStringLiteral("^[A-Za-z0-9_.@][A-Za-z0-9_.@-]*$"));
    if (request.hops.isEmpty()) {
        *error = QStringLiteral("A Mixmaster book needs a chain.");
        return std::nullopt;
    }
    QStringList chain;
    for (const QString &hop : request.hops) {
        if (hop.compare(u"RANDOM", Qt::CaseInsensitive) == 0) {
            chain << QStringLiteral("*");
            continue;
        }
        if (!name.match(hop).hasMatch()) {
            *error = QStringLiteral("The Mixmaster remailer name \"%1\" cannot be used.").arg(hop);
            return std::nullopt;
        }
        chain << hop;
    }
    if (!request.packetFile.startsWith(u'/')) {
        *error = QStringLiteral("The work path is not a full path.");
        return std::nullopt;
    }
    // Hops alpha and random with 2 copies and /w/p.tmp give -l alpha,* -c 2 -o /w/p.tmp.
    return QStringList{QStringLiteral("-l"), chain.join(u','), QStringLiteral("-c"), QString::number(request.copies),
                       QStringLiteral("-o"), request.packetFile};
}

int mixCopies(const QString &chains)
{
    bool ok = false;
    const int n = chains.trimmed().toInt(&ok);
    // " 5 " gives 5; "0", "100" and "x" give 1.
    return ok && n >= 1 && n <= 99 ? n : 1;
}

QList<MixPacket> splitPackets(const QByteArray &file)
{
    QList<MixPacket> packets;
    const QList<QByteArray> lines = QByteArray(file).replace("\r\n", "\n").split('\n');
    bool inHeaders = false;
    for (const QByteArray &line : lines) {
        // Inside headers a "To: " line is only a header. Lines "To: a@x", "X: y", "", "AAAA", "",
        // "To: b@y", "", "BBBB" give a@x with body "AAAA\n" and b@y with body "BBBB\n"; lines
        // before the first "To: " are dropped.
        if (line.startsWith("To: ") && (packets.isEmpty() || !inHeaders)) {
            // A new mail starts only at a "To: " line after an empty line or
            // at the top; the packet bodies are base64 and hold no such line.
            if (packets.isEmpty() || packets.last().body.endsWith("\n\n") || packets.last().body.isEmpty()) {
                packets.append({QString::fromUtf8(line.mid(4)).trimmed(), {}});
                inHeaders = true;
                continue;
            }
        }
        if (packets.isEmpty())
            continue;
        if (inHeaders) {
            if (line.isEmpty())
                inHeaders = false;
            continue;
        }
        packets.last().body += line + '\n';
    }
    // Trailing blank lines collapse to a single line end.
    for (MixPacket &p : packets)
        while (p.body.endsWith("\n\n"))
            p.body.chop(1);
    return packets;
}

} // namespace mrvbook
