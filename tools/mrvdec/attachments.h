// Decoding MIME and uuencoded attachments out of decrypted text: each file
// is saved into the attachment folder under a name taken from the mail, and
// the text gets a "=====Decrypt:" line that says where it went.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace morvel::mrvdec {

// The path inside attachDir where an attachment named rawName (as the mail
// gives it) is saved: any folder part is stripped, and a name that would
// still leave the folder, or has no usable characters, is refused (empty).
QString attachmentPath(const QString &attachDir, const QString &rawName);

struct DecodeResult {
    QByteArray text;     // the text with each saved attachment replaced by its report line
    QStringList saved;   // full paths of the files written
    QStringList errors;  // attachments that could not be saved
};

// The sender's text with ">" put before each line that begins like the
// decryptor's own report lines ("=====Decrypt:"), so that a reader of the
// output can tell the two apart.
QByteArray quoteReportLookalikes(const QByteArray &text);

// The report line for a saved file.
QByteArray reportLine(const QString &what, const QString &path);

// MIME: a text whose header section makes it a multipart message, or a
// single non-text part, has its parts laid out as text: text parts decoded,
// other parts and parts with a file name saved. Other texts are returned as
// they are.
DecodeResult decodeMime(const QByteArray &text, const QString &attachDir);

// uuencoded files ("begin <mode> <name>" ... "end").
DecodeResult decodeUue(const QByteArray &text, const QString &attachDir);

// path with "_<number>" before its extension (after the last dot); number 0
// is path itself.
QString numberedName(const QString &path, int number);

// Writes one attachment file, 0600, as a new file: never over an existing
// file and never through a link. When path is taken, the first free
// numberedName is used. written is the path actually written. Empty on
// success, else the reason.
QString saveAttachment(const QString &path, const QByteArray &data, QString &written);

} // namespace morvel::mrvdec
