// One nym book run (modes n and N): reads the job file and the nym book,
// builds the configuration request to the nym server's config address
// (account, Nym-Commands, public key, reply blocks) and writes it as the
// message book beside the nym book, for the user to run and send. Appends
// the result block; the caller creates the completion marker afterwards.
//
// Choices of this worker: a block with a Prob value gets a line "Prob: "
// and the value before its "::"; with "Enum" in the book's settings each
// block is preceded by "Block: " and its number.
#pragma once

#include "book_run.h"

namespace mrvbook {

// 0 on success; 1 when the result block reports an error; 2 when there was
// no job file to report in.
int runNymBook(const RunInput &input);

} // namespace mrvbook
