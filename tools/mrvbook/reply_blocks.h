// Reply blocks of a nym configuration request, built from a nym book's
// blocks: from the last remailer outwards, each remailer's layer encrypted
// to its key, and the nym-server hop in the clear around them. Encryption
// is handed in, so the building itself is pure.
#pragma once

#include "layering.h"
#include "nym_book.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace mrvbook {

// One hop of a reply block: its routing header ("Request-Remailing-To",
// or "Remix-To", "Remail-To", "Encrypt-To" when an Hd option names it) and
// its option lines (Latent-Time, Encrypt-Key, the Hd pieces).
struct ReplyHop {
    QString name;
    QString address;
    QString routing = QStringLiteral("Request-Remailing-To");
    QStringList options;
};

// The parts of a chain entry; the address is not looked up. Null, with the
// reason, when an option is no header line.
std::optional<ReplyHop> splitReplyEntry(const QString &entry, QString *error);

// A header line the block can carry: "Name: value" on one line.
bool isHeaderLine(const QString &line);

// A failure, naming the block and hop (0 the nym-server hop).
struct ReplyBlockError {
    QString message;
    QString what; // what failed: the unknown name, or PGP's words
};

// The reply block of book block number block, or the failure.
std::optional<QByteArray> buildReplyBlock(const morvel::NymBook &book, int block, const QStringList &remailerList,
                                          const EncryptToHop &encrypt, ReplyBlockError *error);

} // namespace mrvbook
