// Keys as gpg lists them (its colon format) and the key ring listing in the
// layout of PGP 2.6, which the key picker parses: the "Key ring:" line, the
// column header, one pub line per key, further user ids indented beneath and
// the count line.
#pragma once

#include "pgp_dates.h"

#include <string>
#include <vector>

namespace morvel::pgp {

struct KeySignature {
    std::string keyId;  // 8 hex digits
    std::string userId; // the signer's user id as gpg knows it, may be empty
};

struct ListedUserId {
    std::string text;
    std::vector<KeySignature> signatures;
};

struct ListedKey {
    int bits = 0;
    std::string keyId;       // the last 8 hex digits, upper case
    std::string fingerprint; // the whole primary key fingerprint
    Day created;             // UTC
    bool revoked = false;
    bool pgp2 = false;       // an old version 3 key, not usable by GnuPG
    std::vector<ListedUserId> userIds;
};

// Reads "gpg --with-colons --fixed-list-mode --list-keys/--list-sigs" output.
std::vector<ListedKey> parseColonListing(const std::string &colons);

// The PGP 2.6 listing of keys from the ring file ringPath; with signatures
// for -kvv.
std::string formatKeyListing(const std::string &ringPath, const std::vector<ListedKey> &keys, bool withSignatures);

} // namespace morvel::pgp
