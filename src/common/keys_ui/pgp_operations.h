// The user's direct PGP operations: decrypt, encrypt, sign, encrypt and
// sign, add and certify keys on the clipboard or on files; copying a key to
// the clipboard and deleting a key from a ring. Each is one PGP run in a DOS
// session, whose results are read back from files in the work folder.
#pragma once

#include <QString>

namespace morvel {

// op: 0 Decrypt, 1 Encrypt, 2 Sign, 3 Encrypt and Sign, 4 Add Key,
// 5 Certify Key; source: 0 clipboard, 1 file; target (ops 0-3): 0 clipboard,
// 1 ASCII file, 2 binary file.
void RunPGPOperation(int op, int source, int target);
// Extracts a key (its armoured text) or deletes it (empty result). keyRef is
// a key id, optionally followed by " (" ring ")".
QString RunKeyCommand(const QString &keyRef, bool remove);
// 0: copy a chosen key to the clipboard; 1: delete a chosen key. False
// when the user chose no key (nothing was done).
bool KeyAction(int op);

// The work files of the front end.
QString pgpInputFile();  // the clipboard text handed to PGP
QString pgpOutputFile(); // PGP's output bound for the clipboard
QString pgpKeyFile();    // an extracted key

} // namespace morvel
