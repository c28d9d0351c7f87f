// One line of a book's attachment list: the file's path followed by its
// options ("     ;Encrypt: ", "     ;Sign: ", "     ;Encode: "), and the
// rules of the list's Add, Set and selection split that need no window.
#pragma once

#include <QString>
#include <optional>

namespace morvel {

// The attachment fields as the window holds them.
struct AttachmentFields {
    QString path;
    QString encrypt; // key(s) to encrypt the file to
    QString sign;    // key to sign it with
    QString encode;  // the encoding choice
};

// A key or encoding field as stored: its text before the first run of three
// blanks (what follows is a remark).
QString storedKeyField(const QString &text);

// The entry of fields whose path is storedPath.
QString attachmentEntry(const QString &storedPath, const AttachmentFields &fields);

// The encoding a run gives the entry: its Encode option, "MIME Auto" when it
// has none, a known encoding named in another case as that encoding, and an
// unknown one as written (for the run to refuse it by its name).
QString attachmentEncoding(const QString &entry);

// Why an attachment cannot be added; None when it can.
enum class AttachRefusal { None, PgpEncoding, UuEncode };
AttachRefusal attachRefusal(const AttachmentFields &fields);
QString attachRefusalText(AttachRefusal refusal);

// What a selected entry gives back: the path, and each of the first three
// options that it carries (an option left out keeps the field as it is;
// Encrypt and Sign are emptied before they are set).
struct SplitAttachment {
    QString path;
    std::optional<QString> encrypt, sign, encode;
};
SplitAttachment splitAttachmentEntry(const QString &entry);

// The largest number of lines in the list, its empty last line included.
inline constexpr int MaxAttachLines = 100;

} // namespace morvel
