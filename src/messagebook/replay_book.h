// The replay book that a run with "Create Replay File" leads to: the run's
// output beside the book (<base>.asc) becomes the only attachment of a new
// book <base>.bk_, sent unencoded to the nym server's send address (or to
// the first To), with an empty chain. The base is the book's file name
// without the text from its last dot.
#pragma once

#include <QString>
#include <optional>

namespace morvel {

// <folder>/<base>.asc: what the worker leaves for the replay book.
QString replayOutputPath(const QString &bookPath);
// <folder>/<base cut to eight characters>.bk_
QString replayBookPath(const QString &bookPath);
// The replay book's one attachment: the run output, sent as it is.
QString replayAttachmentEntry(const QString &bookPath);
// "send" + From from its first "@" when From is set; the first To when it
// is not. Null when no replay book can be made: a From without "@", or
// neither From nor To.
std::optional<QString> replayRecipient(const QString &from, const QString &to);

} // namespace morvel
