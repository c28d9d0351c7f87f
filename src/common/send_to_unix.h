// Unix mailbox output: the mail of a book run is delivered not over SMTP
// but into a local folder that a Unix mail system picks up, one new file in
// mailbox form for each part of the mail.
#pragma once

#include "new_message_name.h"

#include <QString>

namespace morvel {

// The names of new files in a Unix mail folder: "MRV" and five random
// characters, new to the folder as a base name. One set serves every
// delivery of a pass into that folder.
NewMessageNames unixMailboxNames(const QString &unixDir);

// MailFile is the base path B of the book worker's files (B.BK0 headers,
// B.BK1 or B.1, B.2, ... bodies), UnixDir the folder, FromAddress the
// sender for the "From: " line. Returns "" when every part that exists was
// written, else the error text. Each file appears whole or not at all.
// names: the folder's name set of the pass (unixMailboxNames of the folder
// without its trailing "/"); without one the call makes its own.
QString SendToUnix(const QString &mailFile, const QString &unixDir, const QString &fromAddress,
                   NewMessageNames *names = nullptr);

} // namespace morvel
