// The made-up sender addresses of the "From " lines that open mailbox
// entries. Each marks where an entry came from, so they must stay distinct
// from each other and from any real address.
#pragma once

#include <QString>

namespace morvel {

// Mail fetched from a POP3 server into the Inbox.
inline const QString RetrievalFromAddress = QStringLiteral("pop3-retrieval@morvel.invalid");

// The mail decryptor's decrypted messages; a message number follows it.
inline const QString DecryptorFromAddress = QStringLiteral("mail-decryptor@morvel.invalid");

} // namespace morvel
