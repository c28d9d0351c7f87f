// The mail queue as the queue window holds it: one row per queued message
// (filled from the header files in the queue folder, never removed until the
// queue is cleared), the queue log, and the row a send pass is handling.
// The window shows row i on list line i; the sender writes its states and
// remarks into the rows.
#pragma once

#include "result.h"

#include <QString>
#include <array>

namespace morvel {

struct QueueRow {
    QString file;    // the header file's name, <name>.bk0; empty once sent or deleted
    QString created; // the creation date from the header file's "Created " line
    QString book;    // the book path, the line after "---Book"
    QString to;      // the whole "To: " header line
    QString remark;  // the line after "---Sent", then the sender's result or error
    QString state;   // one of the states below
};

namespace QueueState {
inline const QString Queued = QStringLiteral("Queued ");
inline const QString Sending = QStringLiteral("Sending");
inline const QString Sent = QStringLiteral("---Sent---");
inline const QString Error = QStringLiteral("Error");
inline const QString Deleted = QStringLiteral("Deleted ");
} // namespace QueueState

class MailQueue {
public:
    static constexpr int MaxRows = 1000;
    static constexpr int LogLimit = 20000;

    QString folder;        // the queue folder
    int SendingRow = -1;   // -1 while no pass runs
    int QueueCount = 0;    // rows 0 to QueueCount - 1 are filled
    QString QueueLog;      // lines end in CR LF
    bool UnixMode = false; // the pass writes into a local folder

    QueueRow &row(int i) { return table_[static_cast<size_t>(i)]; }
    const QueueRow &row(int i) const { return table_[static_cast<size_t>(i)]; }
    // The path of a row's message without extension.
    QString messageBase(int i) const;

    // Adds a row for each header file in the folder that no row holds yet,
    // while fewer than 1000 rows are filled; oldCount is the count before.
    // A failure (a header file that cannot be read, or that ends right after
    // "---Book") ends the refresh; the rows read so far stay.
    Result refresh(int &oldCount);
    // Empties every row.
    void clear();

    // The list text of a row.
    QString entryText(int i) const;
    // The details of a row: its summary lines, and while its file is queued
    // the header lines of its "---Headers" sections. Lines end in CR LF.
    Result details(int i, QString &text) const;

    // Keeps only the last 20000 characters of the log.
    void cutLog();
    // Whether any row up to limit still holds a message.
    bool anythingToSend() const;

private:
    std::array<QueueRow, MaxRows + 1> table_{};
};

} // namespace morvel
