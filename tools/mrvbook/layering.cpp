#include "layering.h"

namespace mrvbook {

QByteArray encryptedBlock(const QByteArray &armoured)
{
    QByteArray block = "::\nEncrypted: PGP\n\n" + armoured;
    if (!block.endsWith('\n'))
        block += '\n';
    return block;
}

QByteArray hopPlaintext(const QString &routingLine, const QStringList &options, const QByteArray &rest)
{
    QByteArray out = "::\n" + routingLine.toUtf8() + '\n';
    for (const QString &option : options)
        out += option.toUtf8() + '\n';
    return out + '\n' + rest;
}

QByteArray finalPayload(const FinalPart &part)
{
    if (part.headers.isEmpty())
        return part.text;
    QByteArray out = "##\n";
    for (const QString &header : part.headers)
        out += header.toUtf8() + '\n';
    return out + '\n' + part.text;
}

std::optional<QByteArray> layerChain(const std::vector<Hop> &hops, const FinalPart &part, const EncryptToHop &encrypt)
{
    QByteArray inner = finalPayload(part);
    for (size_t k = hops.size(); k-- > 0;) {
        const Hop &hop = hops[k];
        const bool last = k + 1 == hops.size();
        QString routing;
        if (last)
            routing = (part.routingName == u"Anon-To" ? hop.routing : part.routingName) + QStringLiteral(": ") + part.destination;
        else
            routing = hop.routing + QStringLiteral(": ") + hops[k + 1].address;
        const QByteArray plain = hopPlaintext(routing, hop.options, inner);
        const std::optional<QByteArray> sealed = encrypt(plain, hop);
        if (!sealed)
            return std::nullopt;
        inner = encryptedBlock(*sealed);
    }
    return inner;
}

} // namespace mrvbook
