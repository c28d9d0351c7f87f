// Parsing gpg's colon listing and writing the PGP 2.6 key ring listing.
#include "key_listing.h"
#include "pgp_text.h"

namespace morvel::pgp {

namespace {

// gpg escapes colons and control characters in user ids as \xHH.
std::string unescapeColonField(const std::string &field)
{
    // Copies the field one character at a time, replacing a backslash, 'x' and two hex digits with
    // the byte they give; an escape whose digits do not parse is copied unchanged. The result is
    // passed through validUtf8 before it is returned.
    std::string out;
    out.reserve(field.size());
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] == 'x') {
            if (const std::optional<long long> v = toInteger(field.substr(i + 2, 2), 16)) {
                out += char(*v);
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return validUtf8(out);
}

// Upper-cases what lastEight keeps of the long key id, which gives the 8-digit form that
// ListedKey::keyId and KeySignature::keyId hold.
std::string shortId(const std::string &longId)
{
    return asciiUpper(lastEight(longId));
}

// A record with fewer fields than asked for reads the missing ones as empty, so a short line
// cannot index past the end.
std::string field(const std::vector<std::string> &f, size_t i)
{
    return i < f.size() ? f[i] : std::string();
}

// The line without the ASCII blanks and line ends at either end.
std::string strippedLine(const std::string &line)
{
    const char *blanks = " \t\n\v\f\r";
    const size_t begin = line.find_first_not_of(blanks);
    if (begin == std::string::npos)
        return {};
    // For example, " pub:r:...\r" becomes "pub:r:...". Removing the carriage return lets CRLF
    // output split into the same fields.
    return line.substr(begin, line.find_last_not_of(blanks) - begin + 1);
}

} // namespace

std::vector<ListedKey> parseColonListing(const std::string &colons)
{
    std::vector<ListedKey> keys;
    // Signature lines count only while this is set. A "sub" line clears it, so subkey binding
    // signatures never reach a user id.
    bool inPrimary = false; // between "pub" and its first "sub"
    // Only the first "fpr" after a "pub" is taken. A subkey's fpr line comes after "sub", which
    // clears this flag.
    bool wantFingerprint = false;
    for (const std::string &line : split(colons, '\n')) {
        const std::vector<std::string> f = split(strippedLine(line), ':');
        const std::string type = field(f, 0);
        // Fields used: 1 validity ("r" is revoked), 2 key length, 4 long key id, 5 creation time
        // and 9 user id.
        if (type == "pub") {
            ListedKey k;
            k.bits = toInt(field(f, 2));
            k.keyId = shortId(field(f, 4));
            k.created = dayOfTimeField(field(f, 5));
            k.revoked = field(f, 1) == "r";
            // Algorithm 1 with a version 3 key shows as a 16-digit id only
            // through its fingerprint length (32 hex digits).
            keys.push_back(k);
            inPrimary = true;
            wantFingerprint = true;
        } else if (type == "fpr" && wantFingerprint && !keys.empty()) {
            keys.back().fingerprint = field(f, 9);
            // A 32-digit fingerprint is 16 bytes, the size of a version 3 fingerprint; version 4
            // fingerprints have 40 digits.
            keys.back().pgp2 = keys.back().fingerprint.size() == 32;
            wantFingerprint = false;
        } else if (type == "uid" && !keys.empty()) {
            keys.back().userIds.push_back({unescapeColonField(field(f, 9)), {}});
        } else if (type == "sub") {
            inPrimary = false;
            wantFingerprint = false;
        } else if (type == "sig" && inPrimary && !keys.empty() && !keys.back().userIds.empty()) {
            keys.back().userIds.back().signatures.push_back({shortId(field(f, 4)), unescapeColonField(field(f, 9))});
        }
    }
    return keys;
}

std::string formatKeyListing(const std::string &ringPath, const std::vector<ListedKey> &keys, bool withSignatures)
{
    const std::string indent(30, ' ');
    std::string out = "Key ring: '" + ringPath + "'\n";
    out += "Type bits/keyID    Date       User ID\n";
    for (const ListedKey &k : keys) {
        const std::string head = "pub " + padded(k.bits, 5) + "/" + k.keyId + " " + dayText(k.created) + " ";
        std::vector<std::string> ids;
        if (k.revoked)
            ids.push_back("*** KEY REVOKED ***");
        for (const ListedUserId &u : k.userIds)
            ids.push_back(u.text);
        // A key with no user ids and no revocation still gets its pub line, with an empty user id
        // column.
        if (ids.empty())
            ids.emplace_back();
        for (size_t i = 0; i < ids.size(); ++i) {
            out += (i == 0 ? head : indent) + ids[i] + '\n';
            // The revocation banner takes the first line, so later lines are shifted by one. For a
            // revoked key with ids A and B, the lines are banner (u=-1, no signatures), A (u=0)
            // and B (u=1). The placeholder line of a key without ids has u=0, which the size check
            // below rejects.
            const long long u = k.revoked ? (long long)i - 1 : (long long)i;
            if (withSignatures && u >= 0 && u < (long long)k.userIds.size()) {
                for (const KeySignature &s : k.userIds[size_t(u)].signatures)
                    out += "sig       " + s.keyId + "             " + s.userId + "\n";
            }
        }
    }
    // Picks the singular form for exactly one key; zero keys gives "0 matching keys found.".
    out += keys.size() == 1 ? std::string("1 matching key found.\n")
                            : std::to_string(keys.size()) + " matching keys found.\n";
    return out;
}

} // namespace morvel::pgp
