// What fills the nym book window's lists: the remailer list file, the
// address book, the nym registry and the Latent-Time choices; the key id of
// a chosen account; and the commands that other windows send to it.
#pragma once

#include "result.h"
#include "shared_state.h"

#include <QChar>
#include <QString>
#include <QStringList>
#include <optional>

namespace morvel {

constexpr int RemailerLinesMax = 100;

// The kept lines of remailer.txt (up to "---Mixmaster", at most 100) and
// the date of its "---Updated " line.
struct RemailerList {
    QStringList lines;
    QString date;
};

// Reads the remailer list file into list. A missing file is no error and
// keeps the lines read before; a failed read reports why and keeps list.
Result loadRemailerListFile(const QString &path, RemailerList &list);
// A kept line as the remailer combo shows it: the bracketed name with its
// first letter raised, a blank, and what follows the ")".
QString remailerItem(const QString &line);

// The address book up to its end mark, at most 1000 entries.
QStringList addressItems(const std::array<QString, 1001> &addresses);
// The registry's account addresses up to the first empty one.
QStringList nymAccountItems(const Table<QString, 201, 7> &nyms);
// A list of MsgLists up to its first empty entry.
QStringList msgListItems(const std::array<QString, 101> &list);
// The key id of the first registry row holding the account; nullopt when
// none does or its key id is empty.
std::optional<QString> nymKeyId(const Table<QString, 201, 7> &nyms, const QString &account);

// A command written into a receiving control: the part marker, a letter and
// the control's own text. nullopt when the text holds no marker.
struct ChannelCommand {
    QChar letter;
    QString argument;
};
std::optional<ChannelCommand> parseChannelCommand(const QString &text);

} // namespace morvel
