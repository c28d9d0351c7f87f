// The remailer list file remailer.txt that the book windows read: the
// "---Updated " line, one line per Cypherpunk remailer, an empty line, the
// user's own lines from the Add page, and the Mixmaster section.
#pragma once

#include "result.h"
#include "stats_parse.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace morvel {

inline const QString RemailerListName = QStringLiteral("remailer.txt");
inline const QString RemailerBackupName = QStringLiteral("remailer.bak");

struct RemailerList {
    QDate updated;
    QList<RemailerRow> cypherpunk; // the rows of the first Cypherpunk source
    QString addPage;               // the Add page as typed
    std::optional<QList<RemailerRow>> mixmaster; // the first Mixmaster source, when parsed
};

// True when every row has a valid name and address (a source whose rows
// fail cannot update the list).
bool rowsFitTheList(const QList<RemailerRow> &rows);
// True when at least one row's capability text holds "cpunk".
bool hasCypherpunkRemailer(const QList<RemailerRow> &rows);

// The file's bytes, lines ended by CR LF.
QByteArray remailerListBytes(const RemailerList &list);

// Writes the list in the program folder; rotate keeps the old file as
// remailer.bak (a first write in a run), otherwise the file is replaced alone.
Result writeRemailerList(const QString &programDir, const RemailerList &list, bool rotate);

// The Info page's active list: every line up to "---Mixmaster", each cut
// before its first run of three blanks, each followed by CR LF. Empty when
// the file is missing.
QString activeRemailerList(const QString &programDir);

} // namespace morvel
