// What the nym book window makes of its list sources: the remailer combo's
// items from the lines of the remailer list file, and the key id of a
// chosen account.
#pragma once

#include "list_sources.h"
#include "shared_state.h"

#include <QString>
#include <optional>

namespace morvel {

// A kept line as the remailer combo shows it: the bracketed name with its
// first letter raised, a blank, and what follows the ")".
QString remailerItem(const QString &line);

// The key id of the first registry row holding the account; nullopt when
// none does or its key id is empty.
std::optional<QString> nymKeyId(const Table<QString, 201, 7> &nyms, const QString &account);

} // namespace morvel
