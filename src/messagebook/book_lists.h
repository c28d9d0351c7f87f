// What the book window's lists are filled from: the remailer list file, the
// shared choice lists, the address book, the nym registry and the mail
// folders under the Inbox.
#pragma once

#include "shared_state.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace morvel {

// The type-1 part of remailer.txt (up to "---Mixmaster"), at most 100 lines.
struct RemailerListFile {
    QString updated;   // the text after "---Updated "
    QStringList lines; // the remailer lines, empty lines left out
};
// nullopt when the file is missing or cannot be read.
std::optional<RemailerListFile> readRemailerList(const QString &path);

// The Mixmaster names of type2.lis: the first word of each line of two or
// more words, at most 100.
std::optional<QStringList> readMixmasterNames(const QString &path);

// A shared choice list up to its first empty entry.
QStringList choiceList(const std::array<QString, 101> &list);
// The address book up to its end mark, at most 1000 addresses.
QStringList addressBookEntries(const SharedState &s);
// The nym account addresses of the registry, up to the first empty one.
QStringList nymAddresses(const SharedState &s);
// The archive folder choices: the Sent folder and the Inbox, then each
// subfolder of the Inbox (at most 500), each with its remark.
QStringList archiveFolderChoices(const QString &inbox);

} // namespace morvel
