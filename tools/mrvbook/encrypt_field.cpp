// Recipients of a key field (see encrypt_field.h).
#include "encrypt_field.h"

#include "chain.h"
#include "pgp/pgp_front_end.h"

namespace mrvbook {

std::optional<QString> quotedUserId(const QString &recipient)
{
    // At least one character must sit between the quotes; `""` alone is too short.
    if (recipient.size() < 3 || !recipient.startsWith(u'"') || !recipient.endsWith(u'"'))
        return std::nullopt;
    const QString id = recipient.mid(1, recipient.size() - 2);
    if (id.startsWith(u'-') || id.trimmed().isEmpty())
        return std::nullopt;
    for (QChar c : id)
        if (c == u'"' || c.category() == QChar::Other_Control)
            return std::nullopt;
    return id;
}

std::optional<QStringList> encryptRecipients(const QString &field)
{
    QStringList recipients;
    qsizetype i = 0;
    const qsizetype n = field.size();
    while (i < n) {
        // Runs of blanks only separate recipients, so leading or repeated blanks make no empty
        // recipient.
        if (field[i] == u' ') {
            ++i;
            continue;
        }
        qsizetype end;
        if (field[i] == u'"') {
            end = field.indexOf(u'"', i + 1);
            if (end < 0)
                return std::nullopt;
            ++end;
        } else {
            end = field.indexOf(u' ', i);
            if (end < 0)
                end = n;
        }
        const QString r = field.mid(i, end - i);
        // Each recipient must pass one of the three checks; one failing recipient rejects the
        // whole field.
        if (!quotedUserId(r) && !morvel::isValidKeyId(r) && !isCheckedAddress(r))
            return std::nullopt;
        recipients << r;
        i = end;
    }
    // A field that is empty or holds only blanks names no recipient.
    if (recipients.isEmpty())
        return std::nullopt;
    return recipients;
}

} // namespace mrvbook
