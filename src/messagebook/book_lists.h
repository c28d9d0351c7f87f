// What the book window's lists are filled from: the shared choice lists,
// the address book, the nym registry and the mail folders under the Inbox.
#pragma once

#include "list_sources.h"
#include "shared_state.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace morvel {

// The archive folder choices: the Sent folder and the Inbox, then each
// subfolder of the Inbox (at most 500), each with its remark.
QStringList archiveFolderChoices(const QString &inbox);

} // namespace morvel
