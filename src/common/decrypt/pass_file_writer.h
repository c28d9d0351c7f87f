// The PassFile that hands a decryption request to the mail decryptor: the
// folders and switches of the retrieval options, the list of mail files and
// every nym's passphrases, one item a line.
#pragma once

#include "shared_state.h"

#include <QByteArray>

namespace morvel {

// The PassFile's bytes for the request in the shared state (source, resolved
// target, folder, moved input list). diagnostic: the decrypt menu's
// "Diagnostic Mode" check mark. A single-line value that holds a line break
// is written as its first line only, so a value can never add a line.
QByteArray passFileBytes(const SharedState &s, bool diagnostic);

} // namespace morvel
