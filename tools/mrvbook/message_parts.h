// What a book's fields become in the mail: the recipients, the headers
// pasted under "##" for the last hop, the headers of a nym message and the
// headers of a mail sent without a chain.
#pragma once

#include "message_book.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace mrvbook {

// The addresses of To, CC and BCC (each may list several, split at ","),
// each checked. Null, with the offending text, when one is no address.
std::optional<QStringList> bookRecipients(const morvel::MessageBook &book, QString *bad);

// A To that names a newsgroup (no "@", dotted words) asks for a post.
bool isNewsgroup(const QString &to);

// A header pair as a line: the name without its trailing ":" , ": ", the
// value; empty when the name is empty.
QString pairLine(const QString &name, const QString &value);

// Subject, the pairs, the extra headers and, with a CC, a "Cc:" line.
QStringList pastedHeaders(const morvel::MessageBook &book);

// A nym message's own headers: From, To, CC, Subject, Nym-Commands, the
// pairs and the extra headers.
QStringList nymHeaders(const morvel::MessageBook &book);

// The header lines of a mail sent without a chain (the names the sender
// maps: To, CC, BCC, Subject; the rest whole).
QStringList directHeaders(const morvel::MessageBook &book);

// The address that takes a nym's mail: "send" and the From address from its
// "@" on; empty when From holds no "@".
QString nymSendAddress(const QString &from);

// Text with its line ends made LF.
QByteArray withLf(const QString &text);

} // namespace mrvbook
