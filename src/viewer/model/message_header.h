// Reading the first lines of a message file into the list fields of its
// record: type, subject, sender, date and size. Sent copies are told by
// their "From " line; acknowledgements from a nym server are relabelled and
// logged to AckSend.txt.
#pragma once

#include "message_record.h"
#include "result.h"

#include <QString>
#include <array>

namespace morvel {

// Rows of the address alias table: the text to look for, the name to show.
using AliasTable = std::array<std::array<QString, 2>, 101>;

struct HeaderScanContext {
    const AliasTable *aliases = nullptr;
    // Where acknowledgement blocks go; empty = nothing is logged.
    QString ackLogPath;
};

// Fills the record from Folder/FileName. A failure leaves the record typed
// "ERR"; its text is for the "Scan Message Error" box.
Result ParseMessageHeader(MessageRecord &record, const QString &folder, const HeaderScanContext &context);

// The name shown for a "From:" header line.
QString senderName(const QString &fromLine, const AliasTable *aliases);

// True for a text file: extension "txt" in any case or a number above 0.
bool isTextFileName(const QString &fileName);

} // namespace morvel
