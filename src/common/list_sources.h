// What the book windows' lists are filled from: the remailer list file, the
// shared choice lists, the address book and the nym registry.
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
// nullopt when the file is missing or cannot be read; error then says why.
std::optional<RemailerListFile> readRemailerList(const QString &path, QString *error = nullptr);

// A shared choice list up to its first empty entry.
QStringList choiceList(const std::array<QString, 101> &list);
// The address book up to its end mark, at most 1000 addresses.
QStringList addressBookEntries(const SharedState &s);
// The nym account addresses of the registry, up to the first empty one.
QStringList nymAddresses(const SharedState &s);

} // namespace morvel
