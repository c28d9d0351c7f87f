// Bringing one nym's entries in DEC.INI up to date from the nym registry:
// find DEC.INI, decrypt it through a DOS session when it is kept encrypted
// (dec.pgp), rewrite it, encrypt it back and wipe every plain copy.
#pragma once

namespace morvel {

// nymIndex is the registry row (0 to 200). Reports to the user by boxes.
void ExportDECINI(int nymIndex);

} // namespace morvel
