// The file work behind filing messages: moving a message's two parts into
// another folder as renames (both or neither), copying them under a fresh
// base name.
#pragma once

#include "result.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace morvel {

// True when both folders are on one file system, so that a rename moves.
bool sameFileSystem(const QString &a, const QString &b);

// folder + "/" + a fresh random tag such that no file of that base name
// (any extension) exists in the folder.
QString freshMessageBase(const QString &folder);

// Renames fromBase.ML0 and fromBase.ML1 (those that exist) to toBase.ML0
// and .ML1 with rename(2). When the second rename fails the first is put
// back, so the message stays whole in its folder. A message without files
// moves nothing.
Result moveMessageParts(const QString &fromBase, const QString &toBase);
// Copies the parts that exist.
Result copyMessageParts(const QString &fromBase, const QString &toBase);
// One file renamed with rename(2), which never silently copies.
Result renameFile(const QString &from, const QString &to);

// The rename used by the moves; tests replace it to make one fail.
using RenameCall = std::function<int(const QByteArray &from, const QByteArray &to)>;
void setRenameCall(RenameCall call);

} // namespace morvel
