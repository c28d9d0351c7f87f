// The attachment files that the mail decryptor reports in a decrypted
// message: its own lines beginning "=====Decrypt:" that hold "saved to file "
// and the file's path. The decryptor puts ">" before any line of the
// sender's text that begins so, so only its own lines start with it.
#pragma once

#include <QString>
#include <QStringList>

namespace morvel {

constexpr int MaxAttachments = 10;

// Every path named by a report line, in text order; the first line of the
// text is never one (it is the decryptor's "From " line). Any line end is
// understood; a path runs to the end of its line, without outer blanks.
QStringList readAttachmentReport(const QString &decryptedText);

// The report's paths that may be offered: each must lie directly in the
// attachment folder and, when it exists, resolve (links followed) to a
// regular file there. Each is given as that file's path in the folder
// (links followed). At most MaxAttachments.
QStringList offeredAttachments(const QStringList &reported, const QString &attachFolder);

} // namespace morvel
