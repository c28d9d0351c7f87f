// One row of the message list: fixed columns in a fixed-width font, so the
// date column always starts at character 61.
#pragma once

#include "message_record.h"

#include <QString>

namespace morvel {

// Three characters: blanks for 0 bytes, "1" below 1 KB, whole kilobytes
// below 1,024,000 bytes, "+++" from there on.
QString sizeColumn(double size);

// Builds the row of a record. Stores back what the row shows: the flag
// padded to two characters, and for a text file its subject and a cleared
// unread mark.
QString FormatListRow(MessageRecord &record);

} // namespace morvel
