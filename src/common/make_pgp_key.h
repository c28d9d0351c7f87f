// Create PGP Key: an interactive key generation by the PGP program in a
// visible DOS window, from the nym book window and the registry window.
#pragma once

#include "dos_session.h"

namespace morvel {

// The session it runs: "MRVWin.pif P" + tag + the PGP command + " -kg".
DOSSessionRequest makePGPKeyRequest();
// Runs it; asks Retry/Cancel while another session holds the lock, reports a
// failed start, and always leaves the lock as it found it or free.
DOSSessionOutcome MakePGPKey();

} // namespace morvel
