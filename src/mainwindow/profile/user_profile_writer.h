// Writes the user profile file from the shared state and the main window's
// part, section by section in the order the reader knows.
#pragma once

#include "profile_sections.h"
#include "result.h"
#include "shared_state.h"

#include <QByteArray>
#include <QDate>
#include <QString>

namespace morvel {

// Entries that are never kept: lists 22 and 23 of the book options and the
// second nym-book option are emptied before every write.
void clearUnsavedEntries(SharedState &s);

// The whole file, CR LF line ends, UTF-8.
QByteArray formatUserProfile(const SharedState &s, const std::array<qint32, 4> &mainWindowRect, const QDate &created);

// Clears the unsaved entries and writes the file to a temporary name that
// is renamed over path; on failure the old file is untouched.
Result writeUserProfile(const QString &path, SharedState &s, const std::array<qint32, 4> &mainWindowRect);

} // namespace morvel
