#include "layering.h"

#include <QRandomGenerator>

namespace mrvbook {

namespace {

const QString CutmarksOption = QStringLiteral("Cutmarks:");

// The last hop's options and payload with the padding below its cut mark.
void padLastLayer(const FinalPart &part, QStringList &options, QByteArray &payload)
{
    QString mark;
    for (const QString &option : std::as_const(options))
        if (option.startsWith(CutmarksOption, Qt::CaseInsensitive))
            mark = option.mid(CutmarksOption.size()).trimmed();
    if (mark.isEmpty()) {
        // This is reached when there is no Cutmarks option or only empty ones. Those empty ones
        // are dropped, so the block carries just the one added here.
        options.removeIf([](const QString &o) { return o.startsWith(CutmarksOption, Qt::CaseInsensitive); });
        mark = part.cutmark;
        options << CutmarksOption + u' ' + mark;
    }
    // The mark must sit on its own line for the remailer to cut there.
    if (!payload.isEmpty() && !payload.endsWith('\n'))
        payload += '\n';
    payload += mark.toUtf8() + '\n' + part.garbage;
}

} // namespace

QByteArray randomGarbage(qsizetype size)
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    // The buffer starts as all LF, and index 63, every 64th byte after it and the last byte stay
    // LF. For size 130, that gives lines of 63, 63 and 1 letters.
    QByteArray out(size, '\n');
    QRandomGenerator *random = QRandomGenerator::system();
    for (qsizetype i = 0; i < size; ++i)
        if (i % 64 != 63 && i + 1 < size)
            out[i] = letters[random->bounded(int(sizeof letters) - 1)];
    return out;
}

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
    // k runs from the last hop down to 0. An empty chain skips the loop and returns the bare final
    // payload.
    for (size_t k = hops.size(); k-- > 0;) {
        const Hop &hop = hops[k];
        const bool last = k + 1 == hops.size();
        QString routing;
        if (last)
            routing = (part.routingName == u"Anon-To" ? hop.routing : part.routingName) + QStringLiteral(": ") + part.destination;
        else
            routing = hop.routing + QStringLiteral(": ") + hops[k + 1].address;
        QStringList options = hop.options;
        if (last && !part.garbage.isEmpty())
            padLastLayer(part, options, inner);
        const QByteArray plain = hopPlaintext(routing, options, inner);
        const std::optional<QByteArray> sealed = encrypt(plain, hop);
        // The first failing encryption ends the run, and no partial body is returned.
        if (!sealed)
            return std::nullopt;
        inner = encryptedBlock(*sealed);
    }
    return inner;
}

} // namespace mrvbook
