// A nym book with every part filled: every column of block 1, a 50-entry
// chain, a value holding ": ", a greyed switch and most settings on.
#pragma once

#include "nym_book.h"

namespace morvel::test {

NymBook populatedNymBook();
// The date and version the golden files were written with.
inline const QDate GoldenDate(2026, 12, 9);
inline const QString GoldenVersion = QStringLiteral("1.3.6");

} // namespace morvel::test
