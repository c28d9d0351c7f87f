// The recipients that a key field names (the text's Encrypt field): key
// ids and addresses separated by blanks, and user ids in double quotes,
// each of which is one recipient, blanks and all.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace mrvbook {

// The recipients in order, a quoted user id with its quotes; nullopt when
// the field is empty or names something else (a bare word that is neither
// a key id nor an address, a quote left open, a user id with a control
// character or a leading "-").
std::optional<QStringList> encryptRecipients(const QString &field);

// The user id inside a recipient in double quotes, as PGP is to get it;
// nullopt when the recipient is no such quoted user id.
std::optional<QString> quotedUserId(const QString &recipient);

} // namespace mrvbook
