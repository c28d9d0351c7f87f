// What the book window's lists are filled from: the remailer list file, the
// shared choice lists, the address book, the nym registry and the mail
// folders under the Inbox.
#pragma once

#include "list_sources.h"
#include "shared_state.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace morvel {

// The Mixmaster names of type2.lis: the first word of each line of two or
// more words, at most 100.
std::optional<QStringList> readMixmasterNames(const QString &path);

// The archive folder choices: the Sent folder and the Inbox, then each
// subfolder of the Inbox (at most 500), each with its remark.
QStringList archiveFolderChoices(const QString &inbox);

} // namespace morvel
