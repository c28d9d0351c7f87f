// A book's attachments in the mail the worker makes. Each attachment is
// read, signed and/or encrypted to its own keys when its entry asks for it,
// then encoded as its "Encode:" choice says. Only the file's name, never
// its folder, goes into the message.
//
// The encodings:
//   None            the file's bytes follow the text as they are
//   UUEncode        a "begin 644 <name>" block follows the text
//   PGP Armor       the file armoured by PGP, neither encrypted nor signed,
//                   follows the text as a PGP message block
//   PGP Conv        the file encrypted conventionally by PGP and armoured
//                   follows the text; PGP asks for the pass phrase in the
//                   run's window (such runs are windowed)
//   MIME Auto       a MIME part: text/plain when the file is UTF-8 text
//                   without control characters, else application/octet-stream
//   MIME TXT        text/plain       MIME JPG   image/jpeg
//   MIME GIF        image/gif        MIME XXX   application/octet-stream
//   MIME HTM        text/html
//   MIME ALT        text/html, as the alternative to the text: the message
//                   becomes multipart/alternative
//   MIME 8Bit Text  text/plain; charset=UTF-8 sent as 8bit
// Every MIME part but the 8-bit text goes in base64. A message with MIME
// parts is multipart/mixed (or alternative) with the text as its first part;
// its MIME headers go with the other headers of the message.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace mrvbook {

// One entry of "---Attachments".
struct AttachmentChoice {
    QString path;
    QString encrypt; // key ids to encrypt to, blank-separated
    QString sign;    // key to sign with
    QString encode;  // the encoding choice ("MIME Auto" when none is given)
};
// Null for an empty entry.
std::optional<AttachmentChoice> parseAttachmentEntry(const QString &entry);

// An attachment ready for the message: its name and its (sealed) bytes.
struct ReadyAttachment {
    QString fileName;
    QString encode;
    QByteArray bytes;
};

bool isMimeEncoding(const QString &encode);
// Whether the MIME library could be loaded (on the first call).
bool canMakeMimeParts();
// The MIME type of an encoding for these bytes ("text/plain", ...).
QString mimeTypeOf(const QString &encode, const QByteArray &bytes);

// "begin 644 name", the lines, "`" and "end", each ending in LF.
QByteArray uuencode(const QString &fileName, const QByteArray &bytes);

// The message's text with its attachments: the header lines that must go
// with the message (MIME-Version, Content-Type, Content-Transfer-Encoding)
// and the body. With eightBit the text is UTF-8 with its charset declared.
struct ComposedBody {
    QStringList headers;
    QByteArray body;
};
ComposedBody composeBody(const QByteArray &text, bool eightBit, const QList<ReadyAttachment> &attachments);

} // namespace mrvbook
