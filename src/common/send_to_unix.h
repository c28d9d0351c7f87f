// Unix mailbox output: the mail of a book run is delivered not over SMTP
// but into a local folder that a Unix mail system picks up, one new file in
// mailbox form for each part of the mail.
#pragma once

#include <QString>

namespace morvel {

// MailFile is the base path B of the book worker's files (B.BK0 headers,
// B.BK1 or B.1, B.2, ... bodies), UnixDir the folder, FromAddress the
// sender for the "From: " line. Returns "" when every part that exists was
// written, else the error text. Each file appears whole or not at all.
QString SendToUnix(const QString &mailFile, const QString &unixDir, const QString &fromAddress);

} // namespace morvel
