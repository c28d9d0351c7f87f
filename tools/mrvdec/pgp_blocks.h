// Finding the armoured PGP messages in a mail, and what their first packets
// say about how they were encrypted (to which keys, or with a passphrase).
#pragma once

#include <QByteArray>
#include <QList>

namespace morvel::mrvdec {

struct PgpBlock {
    qsizetype begin = 0; // offset of "-----BEGIN PGP MESSAGE-----" (or SIGNED MESSAGE)
    qsizetype end = 0;   // offset just past the END line and its line end
    bool clearSigned = false; // a clear-signed text, up to "-----END PGP SIGNATURE-----"
};

// Every complete block, in order: armoured messages and clear-signed texts.
// A BEGIN line without its END line is not a block.
QList<PgpBlock> findPgpBlocks(const QByteArray &text);

struct BlockKeys {
    QList<QByteArray> keyIds; // 16 hex digits, upper case, of each key it is encrypted to
    bool conventional = false; // a passphrase opens it
};

// Reads the session-key packets at the start of an armoured block. Nothing
// is known (both empty/false) when the armour cannot be read.
BlockKeys blockKeys(const QByteArray &armoured);

} // namespace morvel::mrvdec
