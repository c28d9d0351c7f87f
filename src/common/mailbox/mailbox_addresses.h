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

// Mail written by a book run into a local folder (Unix mailbox output).
inline const QString BookRunFromAddress = QStringLiteral("book-run@morvel.invalid");

// Mail files imported into a folder.
inline const QString ImportFromAddress = QStringLiteral("mail-import@morvel.invalid");

// Messages and text saved into a folder from the viewer.
inline const QString SavedFromAddress = QStringLiteral("saved-message@morvel.invalid");

// Copies of sent mail kept in a folder. The viewer tells sent copies by the
// first 22 characters of the "From " line, so this address differs from
// every other one within its first 17 characters.
inline const QString SentCopyFromAddress = QStringLiteral("sent-copy@morvel.invalid");

} // namespace morvel
