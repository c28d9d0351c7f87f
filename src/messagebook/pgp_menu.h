// The book window's PGP Clipboard and PGP File menus as one table: each
// entry runs one PGP operation on its source into its target.
#pragma once

#include <QList>
#include <QString>

namespace morvel {

struct PgpMenuEntry {
    QString menu;    // "PGP &Clipboard" or "PGP &File"
    QString submenu; // "&Decrypt", "&Encrypt", ...; "" for an entry of the menu itself
    QString caption;
    int op = 0;      // 0 Decrypt, 1 Encrypt, 2 Sign, 3 Encrypt and Sign, 4 Add Key
    int source = 0;  // 0 the clipboard, 1 a file
    int target = 0;  // 0 the clipboard, 1 an ASCII-armoured file, 2 a binary file
};

// In menu order.
const QList<PgpMenuEntry> &pgpMenuEntries();

} // namespace morvel
