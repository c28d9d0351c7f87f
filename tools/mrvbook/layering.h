// The Type I layering of a message through a chain, from the last hop back.
// Hop k's plaintext is "::", its routing line, its own options, an empty
// line and then either the final part (last hop) or "::", "Encrypted: PGP",
// an empty line and hop k+1's plaintext encrypted to hop k+1. The mail to
// the first hop carries hop 1's plaintext wrapped the same way. Encryption
// is handed in, so the layering itself is pure. Lines end in LF.
#pragma once

#include "chain.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace mrvbook {

// Encrypts a plaintext, armoured, to a hop's key; null on failure (the
// callee keeps the reason).
using EncryptToHop = std::function<std::optional<QByteArray>(const QByteArray &plain, const Hop &hop)>;

// What the last hop delivers.
struct FinalPart {
    QString routingName = QStringLiteral("Anon-To"); // or Anon-Post-To for a post
    QString destination;  // recipients joined by ", ", or the newsgroup
    QStringList headers;  // pasted under "##" (none: no "##" block)
    QByteArray text;      // the text as it is to arrive (signed or encrypted already)
    // Padding for the last hop's layer: it follows a line holding only the
    // cut mark, and the last hop's block gets "Cutmarks: <mark>", so the
    // last remailer cuts it off. The hop's own Cutmarks option, when it has
    // one, gives the mark instead.
    QByteArray garbage;
    QString cutmark;
};

// Lines of random letters and digits, each ending in LF, size bytes in all.
QByteArray randomGarbage(qsizetype size);

// "::", "Encrypted: PGP", an empty line and the armoured block.
QByteArray encryptedBlock(const QByteArray &armoured);

// The plaintext of one hop around what follows its block.
QByteArray hopPlaintext(const QString &routingLine, const QStringList &options, const QByteArray &rest);

// The part under the last hop's block: "##", the headers, an empty line and
// the text; just the text when there are no headers.
QByteArray finalPayload(const FinalPart &part);

// The body of the mail to the first hop. Null when an encryption failed.
std::optional<QByteArray> layerChain(const std::vector<Hop> &hops, const FinalPart &part, const EncryptToHop &encrypt);

} // namespace mrvbook
