/*
 * Builds and takes apart the entries of a message book's attachment list, and decides whether an
 * attachment may be added. attachmentEntry joins the path with each non-empty Encrypt, Sign and
 * Encode option, each cut at its remark by storedKeyField, and splitAttachmentEntry reads those
 * options back by their key. attachmentEncoding reads the Encode option of a stored entry through
 * GetBookField. attachRefusal and attachRefusalText decide on a refusal and give its wording.
 */
#include "attachment_entry.h"

#include "message_book.h"
#include "shared_state.h"
#include "text_helpers.h"

#include <QStringList>

namespace morvel {

QString storedKeyField(const QString &text)
{
    // "KEY   remark" gives "KEY"; text with no run of three blanks is kept whole.
    const qsizetype blanks = text.indexOf(QStringLiteral("   "));
    return blanks < 0 ? text : text.left(blanks);
}

QString attachmentEncoding(const QString &entry)
{
    const QString encode = GetBookField(entry, QStringLiteral("Encode: ")).trimmed();
    if (encode.isEmpty())
        return QStringLiteral("MIME Auto");
    // A known encoding named in any case comes back spelled as the choice list has it.
    for (const QString &known : encodingChoices())
        if (encode.compare(known, Qt::CaseInsensitive) == 0)
            return known;
    return encode;
}

QString attachmentEntry(const QString &storedPath, const AttachmentFields &fields)
{
    QString entry = storedPath;
    if (!fields.encrypt.isEmpty())
        entry += OptionSeparator + QStringLiteral("Encrypt: ") + storedKeyField(fields.encrypt);
    if (!fields.sign.isEmpty())
        entry += OptionSeparator + QStringLiteral("Sign: ") + storedKeyField(fields.sign);
    if (!fields.encode.isEmpty())
        entry += OptionSeparator + QStringLiteral("Encode: ") + storedKeyField(fields.encode);
    return entry;
}

AttachRefusal attachRefusal(const AttachmentFields &fields)
{
    // Without Sign or Encrypt, any encoding may be added.
    if (fields.sign.isEmpty() && fields.encrypt.isEmpty())
        return AttachRefusal::None;
    // Both comparisons keep case: "pgp armor" and "uuencode" pass.
    if (fields.encode.left(3) == u"PGP")
        return AttachRefusal::PgpEncoding;
    if (fields.encode == u"UUEncode")
        return AttachRefusal::UuEncode;
    return AttachRefusal::None;
}

QString attachRefusalText(AttachRefusal refusal)
{
    switch (refusal) {
    case AttachRefusal::PgpEncoding:
        return QStringLiteral("You cannot encrypt or sign with PGP conventional encryption or armor");
    case AttachRefusal::UuEncode:
        return QStringLiteral("You cannot encrypt or sign a UUEncoded attachment.\r\nUse MIME Auto or None.");
    case AttachRefusal::None:
        break;
    }
    return {};
}

SplitAttachment splitAttachmentEntry(const QString &entry)
{
    SplitAttachment out;
    const QStringList pieces = entry.split(OptionSeparator);
    out.path = pieces.first();
    // Only pieces 1 to 3 are read, so later options are ignored; a piece with an unknown key
    // leaves every field unset.
    for (qsizetype i = 1; i < pieces.size() && i <= 3; ++i) {
        const QString &option = pieces.at(i);
        const qsizetype colon = option.indexOf(QStringLiteral(": "));
        const QString key = colon < 0 ? option : option.left(colon);
        if (key == u"Encrypt")
            out.encrypt = option.mid(9);
        else if (key == u"Sign")
            out.sign = option.mid(6);
        else if (key == u"Encode")
            out.encode = option.mid(8);
    }
    return out;
}

} // namespace morvel
