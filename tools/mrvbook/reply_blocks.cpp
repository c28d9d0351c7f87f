/*
 * Builds the reply block of one nym-book block as nested text layers. splitReplyEntry turns each
 * chain entry into a hop with a name, a routing header and option header lines. buildReplyBlock
 * first parses every entry and looks up the address of each hop after hop 0 in the remailer list.
 * It then checks the final header and any pasted headers, and wraps the layers from the last hop
 * outwards. Each layer except hop 0's goes through the encrypt callback and encryptedBlock before
 * it becomes the body of the next layer. Every failure fills the caller's ReplyBlockError and
 * returns null.
 */
#include "reply_blocks.h"

#include "chain.h"
#include "reply_block_editor.h"

#include <QRegularExpression>

namespace mrvbook {

using morvel::NymBook;

namespace {

// An entry is split at five blanks followed by a semicolon; the first part holds the hop name. For
// example, "alpha     ;Latent-Time: +2:00" gives "alpha" and "Latent-Time: +2:00".
const QString OptionSeparator = QStringLiteral("     ;");

// Returns the marker in its canonical spelling when the whole piece equals it, ignoring case
// ("remix-to" gives "Remix-To"). It returns empty otherwise, so "Remix-To: x" is not a routing
// marker.
QString routingName(const QString &piece)
{
    for (const QString &marker : {QStringLiteral("Remix-To"), QStringLiteral("Remail-To"), QStringLiteral("Encrypt-To")})
        if (piece.compare(marker, Qt::CaseInsensitive) == 0)
            return marker;
    return {};
}

// "Anon-To:" and an address as one header line.
QString headerWithValue(const QString &name, const QString &value)
{
    // One trailing colon is dropped, so "Anon-To:" and "Anon-To" both give "Anon-To: value".
    QString n = name.trimmed();
    if (n.endsWith(u':'))
        n.chop(1);
    return n + QStringLiteral(": ") + value.trimmed();
}

// Layers use a bare LF after each line, not CRLF.
QByteArray lf(const QString &line)
{
    return line.toUtf8() + '\n';
}

} // namespace

bool isHeaderLine(const QString &line)
{
    // The name is letters, digits and hyphens, followed by a colon, at most one space, and a value
    // with no control characters (tab, CR and LF included). An empty value such as "X-Foo:" still
    // matches.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9-]+: ?[^\\x00-\\x1f\\x7f]*$"));
    return re.match(line).hasMatch();
}

std::optional<ReplyHop> splitReplyEntry(const QString &entry, QString *error)
{
    ReplyHop hop;
    // split always returns at least one part, so parts[0] exists even for an empty entry. The name
    // is the first word of that part.
    const QStringList parts = entry.split(OptionSeparator);
    hop.name = parts[0].trimmed().section(u' ', 0, 0);
    for (int i = 1; i < parts.size(); ++i) {
        const QString option = parts[i];
        if (option.trimmed().isEmpty())
            continue;
        QStringList pieces;
        // These two options are kept whole. Every other option is split at " ::" into several
        // pieces, and the match is made against the untrimmed option.
        if (option.startsWith(QStringLiteral("Latent-Time: ")) || option.startsWith(QStringLiteral("Encrypt-Key: ")))
            pieces << option.trimmed();
        else
            pieces = option.split(QStringLiteral(" ::"));
        for (const QString &p : pieces) {
            const QString piece = p.trimmed();
            if (piece.isEmpty())
                continue;
            // A routing marker replaces the default routing, and the last one seen wins. Any other
            // piece must be a header line.
            if (const QString routing = routingName(piece); !routing.isEmpty()) {
                hop.routing = routing;
            } else if (isHeaderLine(piece)) {
                hop.options << piece;
            } else {
                *error = QStringLiteral("the option \"%1\" is no header line").arg(piece);
                return std::nullopt;
            }
        }
    }
    return hop;
}

std::optional<QByteArray> buildReplyBlock(const NymBook &book, int block, const QStringList &remailerList,
                                          const EncryptToHop &encrypt, ReplyBlockError *error)
{
    // block must be a valid index into BlockFields.
    const auto &fields = book.BlockFields[block];
    const QStringList chain = morvel::blockChain(book, block);
    // Fills both fields of *error, so error must be non-null. Hop numbers count from 0, the
    // nym-server hop.
    auto fail = [&](int hop, const QString &message, const QString &what) -> std::optional<QByteArray> {
        error->message = QStringLiteral("Reply block %1, hop %2: %3").arg(block).arg(hop).arg(message);
        error->what = what;
        return std::nullopt;
    };

    std::vector<ReplyHop> hops;
    for (int j = 0; j < chain.size(); ++j) {
        QString why;
        std::optional<ReplyHop> hop = splitReplyEntry(chain[j], &why);
        if (!hop)
            return fail(j, QStringLiteral("the entry cannot be used."), why);
        // Hop 0 is the nym server's, so its address is never looked up. Later hops must resolve
        // through hopAddress and pass isCheckedAddress.
        if (j > 0) {
            hop->address = hopAddress(hop->name, remailerList);
            if (hop->address.isEmpty())
                return fail(j, QStringLiteral("unknown remailer \"%1\".").arg(hop->name),
                            QStringLiteral("unknown remailer ") + hop->name);
            if (!isCheckedAddress(hop->address))
                return fail(j, QStringLiteral("remailer \"%1\" has an unusable address.").arg(hop->name),
                            hop->address);
        }
        hops.push_back(*hop);
    }
    // With an empty chain, a lone nym-server hop with no address becomes both the first and the
    // last hop, so the final header stays in the clear.
    if (hops.empty())
        hops.push_back(ReplyHop{morvel::NymServerName, {}, QStringLiteral("Request-Remailing-To"), {}});

    // The final header and the pasted headers under "##".
    const QString finalLine = headerWithValue(fields[morvel::ColToHead], fields[morvel::ColTo]);
    // Header failures are reported against the last hop, whose layer carries them.
    if (!isHeaderLine(finalLine))
        return fail(int(hops.size()) - 1, QStringLiteral("the final header is no header line."), finalLine);
    QStringList pasted;
    // Two name/value pairs are taken, each only when both halves are non-empty. After them come
    // two raw lines, used as they stand.
    for (int i = 0; i < 2; ++i) {
        const QString name = fields[morvel::ColXHead0 + i].trimmed();
        const QString value = fields[morvel::ColXHeadVal0 + i].trimmed();
        if (!name.isEmpty() && !value.isEmpty())
            pasted << headerWithValue(name, value);
    }
    for (int i = 0; i < 2; ++i)
        if (const QString line = fields[morvel::ColXXHead0 + i].trimmed(); !line.isEmpty())
            pasted << line;
    for (const QString &line : pasted)
        if (!isHeaderLine(line))
            return fail(int(hops.size()) - 1, QStringLiteral("an extra header is no header line."), line);
    QByteArray finalPart;
    if (!pasted.isEmpty()) {
        // The "##" part is added only when at least one pasted header exists.
        finalPart = "##\n";
        for (const QString &line : pasted)
            finalPart += lf(line);
    }

    // From the last hop outwards; hop 0 (the nym server's) stays in the clear.
    QByteArray inner;
    // The counter runs from size-1 down to 0; testing k-- > 0 stops the unsigned count before it
    // wraps below zero.
    for (size_t k = hops.size(); k-- > 0;) {
        const ReplyHop &hop = hops[k];
        const bool last = k + 1 == hops.size();
        // The last hop carries the final header. Every other hop carries its routing header with
        // the next hop's address; hops[k + 1] exists because k is not the last index. With hops
        // nym, A and B, B's layer holds the final header, A's holds "Request-Remailing-To: <B's
        // address>", and hop 0's points at A.
        QByteArray plain = "::\n" + lf(last ? finalLine : hop.routing + QStringLiteral(": ") + hops[k + 1].address);
        for (const QString &option : hop.options)
            plain += lf(option);
        // The empty line ends the layer's headers; what follows is the body, either the sealed
        // inner layer or the "##" part.
        plain += '\n';
        plain += last ? finalPart : inner;
        // Hop 0 is never encrypted; its plain layer is the whole result.
        if (k == 0) {
            inner = plain;
            break;
        }
        const Hop target{hop.name, hop.address, {}, {}};
        const std::optional<QByteArray> sealed = encrypt(plain, target);
        // A refusal from the encrypt callback names the remailer and leaves what empty.
        if (!sealed)
            return fail(int(k), QStringLiteral("PGP could not encrypt to remailer %1 <%2> (is its key on the key ring?)")
                                    .arg(hop.name, hop.address),
                        QString());
        // The wrapped, sealed bytes become the body of the next outer layer.
        inner = encryptedBlock(*sealed);
    }
    return inner;
}

} // namespace mrvbook
