// Keys as gpg lists them (its colon format) and the key ring listing in the
// layout of PGP 2.6, which the key picker parses: the "Key ring:" line, the
// column header, one pub line per key, further user ids indented beneath and
// the count line.
#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace morvel::pgp {

struct KeySignature {
    QString keyId;  // 8 hex digits
    QString userId; // the signer's user id as gpg knows it, may be empty
};

struct ListedUserId {
    QString text;
    QList<KeySignature> signatures;
};

struct ListedKey {
    int bits = 0;
    QString keyId;       // the last 8 hex digits, upper case
    QString fingerprint; // the whole primary key fingerprint
    QDate created;       // UTC
    bool revoked = false;
    bool pgp2 = false;   // an old version 3 key, not usable by GnuPG
    QList<ListedUserId> userIds;
};

// Reads "gpg --with-colons --fixed-list-mode --list-keys/--list-sigs" output.
QList<ListedKey> parseColonListing(const QByteArray &colons);

// The PGP 2.6 listing of keys from the ring file ringPath; with signatures
// for -kvv.
QString formatKeyListing(const QString &ringPath, const QList<ListedKey> &keys, bool withSignatures);

} // namespace morvel::pgp
